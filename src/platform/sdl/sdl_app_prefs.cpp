// The player's preferences on the SDL back end: the music level and the key bindings.
#include <algorithm>

#include "platform/log.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_settings.h"

void SdlApp::_apply_prefs() {
    if (!_options.key_bindings.empty())
        _translator.set_key_bindings(_options.key_bindings);
    set_music_level(_options.music);
}

void SdlApp::set_music_level(const MusicLevel& level) {
    MusicLevel next{std::clamp(level.volume, int64_t{0}, Settings::MAX_VOLUME), level.muted};
    const MusicLevel before = _music_level;
    _music_level = next;
    if (_music) {
        _music->set_level(next.muted ? 0.0
                                     : static_cast<double>(next.volume) /
                                           static_cast<double>(Settings::MAX_VOLUME));
    }
    // Only what the player changed is written; a flag's value (--mute) stays out of the file.
    if (next.volume != before.volume)
        _remember("music_volume", std::to_string(next.volume));
    if (next.muted != before.muted)
        _remember("muted", yes_no(next.muted));
}

void SdlApp::_remember(std::string_view name, std::string_view value) {
    // The options' own level, set at start, is no change of the player's.
    if (!_options.settings || !_screen)
        return;
    std::string error;
    if (!_options.settings->remember(name, value, error))
        log_error("settings: " + error);
}

std::vector<std::string> SdlApp::key_names(Action action) const {
    std::vector<std::string> names;
    for (const KeyBinding& binding : _translator.key_bindings()) {
        if (binding.action == action)
            names.emplace_back(SDL_GetKeyName(binding.key));
    }
    return names;
}
