/*
 * Converts actions to their text names and back through one table; NONE's "" is not in it, so ""
 * converts back to nullopt.
 */
#include "platform/input.h"

namespace {
// Indexed by the Action value, so the order must stay that of the enum.
constexpr std::array<std::string_view, ACTION_COUNT> ACTION_NAMES{
    "ui_up",        "ui_down",        "ui_left",      "ui_right", "ui_up_left", "ui_up_right",
    "ui_down_left", "ui_down_right",  "ui_action",    "ui_flee",  "ui_spells",  "ui_pause",
    "ui_mute",      "ui_volume_down", "ui_volume_up", "ui_log"};
}

std::string_view action_name(Action action) {
    if (action == Action::NONE)
        return "";
    return ACTION_NAMES[static_cast<size_t>(action)];
}

std::optional<Action> action_from_name(std::string_view name) {
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (ACTION_NAMES[i] == name)
            return static_cast<Action>(i);
    }
    return std::nullopt;
}
