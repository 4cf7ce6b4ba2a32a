#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
