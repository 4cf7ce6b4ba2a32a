#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

// A key (by the back end's key code) and the action it holds. Keys of the four straight
// directions that combine make the diagonal when two at right angles are held.
struct KeyBinding {
    int32_t key = 0;
    Action action = Action::NONE;
    bool is_arrow = false;
};

// The key names a settings line gives one action, as written there.
struct BindingLine {
    int64_t line = 0;
    std::vector<std::string> names;
};
using ConfiguredKeys = std::array<std::optional<BindingLine>, ACTION_COUNT>;

// A key the game reads on its own: it may be bound to `allowed` only (NONE: to nothing).
struct ReservedKey {
    int32_t key = 0;
    Action allowed = Action::NONE;
    const char* use = "";  // what the game keeps it for, for the report
};

// One default key: its name as the settings file writes it ("Up", "Keypad 8", "K", "-"),
// the action it holds, and whether it combines as the arrow keys do. Every back end derives
// its own key codes from these names, so the desktop and the page bind the same keys.
struct DefaultKey {
    std::string_view name;
    Action action = Action::NONE;
    bool is_arrow = false;
};
// The game's one table of default keys, in binding order.
std::span<const DefaultKey> default_keys();

// A gamepad button by its place on the common layout, numbered as the browser's standard
// gamepad numbers its buttons.
enum class PadButton {
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    LEFT_SHOULDER = 4,
    RIGHT_SHOULDER = 5,
    BACK = 8,
    START = 9,
    DPAD_UP = 12,
    DPAD_DOWN = 13,
    DPAD_LEFT = 14,
    DPAD_RIGHT = 15,
};
inline constexpr int PAD_BUTTON_SLOTS = 16;

// One pad button and the action it holds. The d-pad's four combine as the arrow keys do; the
// way back (B) also sends Escape naming its action, so a menu closes and a fight flees.
struct DefaultPadButton {
    PadButton button;
    Action action = Action::NONE;
    bool is_back = false;
};
// The game's one table of pad buttons.
std::span<const DefaultPadButton> default_pad_buttons();
// The entry of `button` in that table; nullptr for a button the game does not read.
const DefaultPadButton* pad_binding(PadButton button);

// The default keys of an action by the names the back end gives them ("Up", "Keypad 8", "K"),
// in binding order: what the written instructions describe.
const std::vector<std::string>& default_key_names(Action action);

using KeyLookup = std::function<std::optional<int32_t>(const std::string& name)>;

// The defaults with the configured actions' keys put in. A line with an unknown or reserved
// key name, or whose key another action holds as well, is reported ("line N: ...")
// and its action keeps its default keys; of two lines that bind one key, the later one gives
// way. Configured keys of the straight directions combine like the arrow keys.
std::vector<KeyBinding> resolve_bindings(const std::vector<KeyBinding>& defaults,
                                         const ConfiguredKeys& configured, const KeyLookup& lookup,
                                         const std::vector<ReservedKey>& reserved,
                                         std::vector<std::string>& problems);
