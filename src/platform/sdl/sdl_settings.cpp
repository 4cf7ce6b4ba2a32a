/*
 * Converts between SDL key codes and the names used in settings, lists the default keys, and loads
 * the preferences. load_prefs() takes the settings as read, has the key bindings resolved from the
 * defaults and the file's keys with key_from_setting_name() as the name lookup, and logs the
 * problems found.
 */
#include "platform/sdl/sdl_settings.h"

#include <strings.h>

#include "platform/log.h"
#include "platform/sdl/input_translator.h"

std::optional<int32_t> key_from_setting_name(const std::string& name) {
    if (::strcasecmp(name.c_str(), "Comma") == 0)
        return SDLK_COMMA;
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN)
        return std::nullopt;
    return key;
}

std::string key_setting_name(SDL_Keycode key) {
    if (key == SDLK_COMMA)
        return "Comma";
    return SDL_GetKeyName(key);
}

std::vector<std::pair<Action, std::string>> default_key_lines() {
    std::vector<std::pair<Action, std::string>> lines;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        const auto action = static_cast<Action>(i);
        std::string names;
        // Searching all bindings per action puts the lines in the enum's order, while names keep
        // the bindings' order: the comma key followed by Left gives "Comma, Left". An action
        // without a default key gets no line.
        for (const KeyBinding& binding : default_key_bindings()) {
            if (binding.action != action)
                continue;
            if (!names.empty())
                names += ", ";
            names += key_setting_name(binding.key);
        }
        if (!names.empty())
            lines.emplace_back(action, names);
    }
    return lines;
}

Prefs load_prefs(SettingsFile& file) {
    SettingsRead read = file.load();
    const std::string where = "settings: " + file.path();
    if (read.damaged)
        log_error(where + " is damaged (" + read.damage + "); using the defaults");
    Prefs prefs;
    prefs.settings = read.settings;
    prefs.bindings = resolve_bindings(default_key_bindings(), read.settings.keys,
                                      key_from_setting_name, reserved_keys(), read.problems);
    for (const std::string& problem : read.problems)
        log_error(where + " " + problem);
    return prefs;
}
