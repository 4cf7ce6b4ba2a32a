#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_bindings.h"
#include "platform/settings.h"

// Key names in the settings file are SDL's ("Keypad Enter", "Left Shift"), in any case;
// "Comma" names the comma key, since commas separate the names.
std::optional<int32_t> key_from_setting_name(const std::string& name);
std::string key_setting_name(SDL_Keycode key);

// Each bindable action with its default keys, as a settings line lists them.
std::vector<std::pair<Action, std::string>> default_key_lines();

struct Prefs {
    Settings settings;
    std::vector<KeyBinding> bindings;
};

// Reads the file and logs what is wrong with it: a damaged file in one line, then every line
// whose setting keeps its default.
Prefs load_prefs(SettingsFile& file);
