#include "platform/sdl/replay_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/file_data_dir.h"
#include "platform/sdl/script_words.h"

namespace {

// Unlinks every file in the folder open as `fd` (the game writes only files there).
void empty_folder(int fd) {
    const int listed = ::dup(fd);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The process id an owner file holds; none when it holds no sound one.
std::optional<pid_t> owner_pid(int fd) {
    char text[32];
    const ssize_t size = ::pread(fd, text, sizeof text - 1, 0);
    if (size <= 0)
        return std::nullopt;
    std::string_view digits = trim(std::string_view(text, size_t(size)));
    long pid = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Whether the folder `name` in `root_fd` is an abandoned replay's, and if so removes it.
bool remove_if_abandoned(int root_fd, const char* name) {
    // Not followed if a link: only a real folder is looked into.
    const int fd = ::openat(root_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat folder;
    // Ours, as mkdtemp made it: no one else could have put files in it.
    if (::fstat(fd, &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
        (folder.st_mode & 077) == 0) {
        const int owner =
            ::openat(fd, ReplayFolder::OWNER_FILE, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat file;
        if (owner >= 0 && ::fstat(owner, &file) == 0 && S_ISREG(file.st_mode) &&
            file.st_uid == ::geteuid()) {
            std::optional<pid_t> pid = owner_pid(owner);
            // Gone by its id, and its lock free: a process in another pid namespace (another
            // container on the same /tmp) may carry an id this one does not see, but not the lock.
            const bool gone = pid && *pid != ::getpid() && ::kill(*pid, 0) != 0 && errno == ESRCH;
            if (gone && ::flock(owner, LOCK_EX | LOCK_NB) == 0) {
                empty_folder(fd);
                removed = ::unlinkat(root_fd, name, AT_REMOVEDIR) == 0;
            }
        }
        if (owner >= 0)
            ::close(owner);
    }
    ::close(fd);
    return removed;
}

}  // namespace

std::string ReplayFolder::temporary_root() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

int ReplayFolder::remove_abandoned(const std::string& root) {
    const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0)
        return 0;
    int removed = 0;
    const int listed = ::dup(root_fd);
    if (DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name(entry->d_name);
            if (name.size() == PREFIX.size() + 6 && name.substr(0, PREFIX.size()) == PREFIX &&
                remove_if_abandoned(root_fd, entry->d_name))
                ++removed;
        }
        ::closedir(dir);
    } else if (listed >= 0) {
        ::close(listed);
    }
    ::close(root_fd);
    return removed;
}

ReplayFolder::~ReplayFolder() {
    if (!_temporary)
        return;
    // Only the files the game writes live here (saves, backups, their temporary files), and
    // the owner file, whose lock goes with it.
    const int fd = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        empty_folder(fd);
        ::close(fd);
    }
    if (_owner >= 0)
        ::close(_owner);
    ::rmdir(_path.c_str());
}

bool ReplayFolder::prepare(const std::string& named,
                           const std::vector<std::optional<std::string>>& saves,
                           std::string& error) {
    const std::string root = temporary_root();
    remove_abandoned(root);
    if (named.empty()) {
        std::string pattern = root + "/" + std::string(PREFIX) + "XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a folder to replay in: " + std::string(std::strerror(errno));
            return false;
        }
        _path = pattern;
        _temporary = true;
        // Locked before the id is written: a folder whose owner file is empty is never
        // taken for abandoned.
        const std::string owner = _path + "/" + OWNER_FILE;
        _owner = ::open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (_owner < 0 || ::flock(_owner, LOCK_EX) != 0 ||
            ::write(_owner, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
            error = "cannot mark the folder to replay in as this replay's: " +
                    std::string(std::strerror(errno));
            return false;
        }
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
        for (const std::string& name : {DataDir::save_name(index), DataDir::backup_name(index)}) {
            if (!_temporary && folder.exists(name)) {
                error = "the data folder " + named + " holds a game (" + name +
                        "); a replay plays in a folder without one";
                return false;
            }
        }
        if (!saves[slot])
            continue;
        std::string why;
        if (!folder.write_atomic(DataDir::save_name(index), *saves[slot], why)) {
            error = "cannot write the recorded save into " + _path + " (" + why + ")";
            return false;
        }
    }
    return true;
}

std::string shown_folder_name(std::string_view folder) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(folder.size());
    size_t at = 0;
    while (at < folder.size()) {
        uint32_t code = 0;
        size_t length = utf8_character(folder.substr(at), code);
        if (length == 0) {
            // As the state dump writes a byte of no UTF-8 character: a run and its replay dump
            // such a folder alike.
            shown.append("\xEF\xBF\xBD");
            ++at;
            continue;
        }
        const bool harmful = code < 0x20 || (code >= 0x7F && code < 0xA0) || code == '$' ||
                             code == '`' || code == '!' || code == '%' || code == '"' ||
                             code == '\'' || code == '\\' || code == 0x061C || code == 0x200E ||
                             code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
                             (code >= 0x2066 && code <= 0x2069);
        if (!harmful) {
            shown.append(folder.substr(at, length));
        } else {
            for (size_t i = 0; i < length; ++i) {
                const auto byte = static_cast<unsigned char>(folder[at + i]);
                shown.push_back('%');
                shown.push_back(HEX[byte >> 4]);
                shown.push_back(HEX[byte & 0xF]);
            }
        }
        at += length;
    }
    return shown;
}
