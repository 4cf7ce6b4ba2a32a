#include "volume_control.h"

#include <algorithm>

#include "platform/settings.h"

std::optional<std::string> apply_volume_input(Host& host, const InputEvent& event) {
    if (event.type != InputType::ACTION_PRESS)
        return std::nullopt;
    const bool mute = event.action == Action::UI_MUTE;
    const bool down = event.action == Action::UI_VOLUME_DOWN;
    const bool up = event.action == Action::UI_VOLUME_UP;
    if (!mute && !down && !up)
        return std::nullopt;
    Host::MusicLevel level = host.music_level();
    if (mute) {
        // Holding the key does not flicker the music on and off.
        if (event.repeat)
            return std::string(level.muted ? "Music off" : "Music on");
        level.muted = !level.muted;
    } else {
        const int64_t step = up ? Settings::VOLUME_STEP : -Settings::VOLUME_STEP;
        level.volume = std::clamp(level.volume + step, int64_t{0}, Settings::MAX_VOLUME);
        // Turning the music up or down is asking to hear it.
        level.muted = false;
    }
    host.set_music_level(level);
    if (level.muted)
        return std::string("Music off");
    return "Music volume " + std::to_string(level.volume) + "%";
}
