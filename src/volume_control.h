#pragma once

#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/input.h"

// The music keys, wherever they are pressed: "ui_mute" switches the music off and on,
// "ui_volume_down" and "ui_volume_up" step its volume (auto-repeats step on). Returns the
// answer to show the player when the event was one of them, none for any other event.
std::optional<std::string> apply_volume_input(Host& host, const InputEvent& event);
