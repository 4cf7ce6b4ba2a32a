#include "platform/sdl/replay_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_data_dir.h"

ReplayFolder::~ReplayFolder() {
    if (!_temporary)
        return;
    // Only the files the game writes live here (saves, backups, their temporary files).
    if (DIR* dir = ::opendir(_path.c_str())) {
        const int fd = ::dirfd(dir);
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                ::unlinkat(fd, entry->d_name, 0);
        }
        ::closedir(dir);
    }
    ::rmdir(_path.c_str());
}

bool ReplayFolder::prepare(const std::string& named,
                           const std::vector<std::optional<std::string>>& saves,
                           std::string& error) {
    if (named.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/mirethul-replay-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a folder to replay in: " + std::string(std::strerror(errno));
            return false;
        }
        _path = pattern;
        _temporary = true;
    } else {
        if (!FileDataDir::ensure_folder(named)) {
            error = "cannot create the data folder " + named;
            return false;
        }
        _path = named;
    }
    FileDataDir folder(_path);
    for (size_t slot = 0; slot < saves.size(); ++slot) {
        const auto index = static_cast<int64_t>(slot);
        for (const std::string& name : {SaveFiles::name(index), SaveFiles::backup(index)}) {
            if (!_temporary && folder.exists(name)) {
                error = "the data folder " + named + " holds a game (" + name +
                        "); a replay plays in a folder without one";
                return false;
            }
        }
        if (!saves[slot])
            continue;
        std::string why;
        if (!folder.write_atomic(SaveFiles::name(index), *saves[slot], why)) {
            error = "cannot write the recorded save into " + _path + " (" + why + ")";
            return false;
        }
    }
    return true;
}
