#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_bindings.h"

// The player's preferences: sound, window and keys. The game's own tuning is not among them.
struct Settings {
    static constexpr int64_t VOLUME_STEP = 10;
    static constexpr int64_t MAX_VOLUME = 100;
    static constexpr double MIN_WINDOW_SCALE = 0.25;
    static constexpr double MAX_WINDOW_SCALE = 4.0;

    int64_t music_volume = MAX_VOLUME;  // percent of the tracks' own loudness
    bool muted = false;
    bool fullscreen = false;
    double window_scale = 1.0;  // the window's first size, in views of 1152 x 608
    // Scale the view by whole numbers only, rather than filling the window.
    bool integer_scaling = false;
    ConfiguredKeys keys;  // the actions the file binds; the rest keep their defaults
};

struct SettingsRead {
    Settings settings;
    // "line N: ..." for each line whose setting keeps its default.
    std::vector<std::string> problems;
    // Not a settings file at all: every setting is the default. `damage` says where.
    bool damaged = false;
    std::string damage;
};

// One "name = value" a line; lines whose first non-blank is '#' are comments. A line of
// another form, or bytes that are no text, make the file damaged.
SettingsRead parse_settings(std::string_view text);

// `text` with the setting's lines given the new value (a missing one is appended); every
// other line, comments and unknown names included, stays as it was.
std::string with_setting(std::string_view text, std::string_view name, std::string_view value);

// A fresh file: every setting at its default, each explained; the key lines commented out.
std::string settings_template(const std::vector<std::pair<Action, std::string>>& default_keys);

std::string_view yes_no(bool value);

// The settings file in its folder. Read once; written only when the player changes a setting,
// atomically as saves are. Without a folder nothing is read or written.
class SettingsFile {
  public:
    static constexpr const char* FILE_NAME = "settings.ini";
    // Where a damaged file goes when a change replaces it.
    static constexpr const char* BACKUP_NAME = "settings.ini.bak";
    // Larger files are not settings files.
    static constexpr size_t MAX_BYTES = 64 * 1024;

    explicit SettingsFile(std::string folder,
                          std::vector<std::pair<Action, std::string>> default_keys = {});

    // A missing file gives the defaults; an unreadable one counts as damaged.
    SettingsRead load();
    // Writes the file with this setting changed; false with `error` set when it cannot. A
    // damaged file is first renamed to BACKUP_NAME.
    bool remember(std::string_view name, std::string_view value, std::string& error);

    const std::string& folder() const { return _folder; }
    std::string path() const;

  private:
    std::string _folder;
    std::vector<std::pair<Action, std::string>> _default_keys;
    std::string _text;
    bool _damaged = false;
};
