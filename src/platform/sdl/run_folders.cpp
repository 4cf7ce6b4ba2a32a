#include "platform/sdl/run_folders.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/file_data_dir.h"
#include "platform/log.h"

namespace {

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where SDL puts the user's data folder, for when it cannot make the folder itself.
std::string default_data_folder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/mirethul";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mirethul";
    return "";
}

}  // namespace

// What a folder given by --assets lacks of the game's files; nothing when it holds them. Single
// images may be missing (the game draws on without them), but not the whole tree or the font.
std::optional<std::string> missing_game_files(const std::string& root) {
    if (!is_folder(root + "/assets"))
        return std::string("assets/");
    if (!is_file(root + "/fonts/alagard.ttf"))
        return std::string("fonts/alagard.ttf");
    return std::nullopt;
}

// The given folder, else the build or install tree beside the executable, else the installed
// tree, else the source tree.
std::string asset_root(const std::string& given, const std::string& installed,
                       const std::string& source) {
    if (!given.empty())
        return given;
    if (char* base = SDL_GetBasePath()) {
        std::string beside(base);
        SDL_free(base);
        while (beside.size() > 1 && beside.back() == '/')
            beside.pop_back();
        if (is_folder(beside + "/assets"))
            return beside;
        // An installed binary lives in <prefix>/bin, its data in <prefix>/share/mirethul.
        std::string share = beside + "/../share/mirethul";
        if (is_folder(share + "/assets"))
            return share;
    }
    if (is_folder(installed + "/assets"))
        return installed;
    return source;
}

// Where saves live; empty when there is no place at all. A folder that cannot be created, or a
// file in its place, does not stop the game: it runs, and each save reports its failure.
std::string data_folder(const std::string& given) {
    std::string folder = given;
    if (folder.empty()) {
        if (const char* env = std::getenv("MIRETHUL_DATA_DIR"); env && *env)
            folder = env;
    }
    if (folder.empty()) {
        // An empty XDG_DATA_HOME means unset; SDL would otherwise put the folder at the root.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && !*xdg)
            ::unsetenv("XDG_DATA_HOME");
        if (char* pref = SDL_GetPrefPath("", "mirethul")) {
            folder = pref;
            SDL_free(pref);
        } else {
            folder = default_data_folder();
        }
    }
    if (folder.empty())
        log_error(
            "no data folder (neither HOME nor XDG_DATA_HOME is set); the game cannot be saved");
    else if (!FileDataDir::ensure_folder(folder))
        log_error("cannot create the data folder " + folder + "; the game cannot be saved");
    return folder;
}

// The settings folder: the flag's, else none for runs that tests and scripts drive (so they
// never depend on the player's file), else the XDG config folder.
std::string settings_folder(const std::optional<std::string>& given, bool scripted) {
    if (given)
        return *given;
    if (scripted)
        return {};
    // XDG asks for an absolute path; anything else counts as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/mirethul";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/mirethul";
    return {};
}
