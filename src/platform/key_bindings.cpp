/*
 * Holds the default key and pad tables, and works out which keys hold which action once settings
 * lines are applied. The lookups read the tables directly, so an edit there also changes the names
 * they give. resolve_bindings first picks keys for each action on its own, then settles keys that
 * two actions claim, and last joins the choices into one table. A refused line puts only its own
 * action back on the passed defaults and adds a message to problems.
 */
#include "platform/key_bindings.h"

#include <algorithm>

namespace {

bool is_straight(Action action) {
    return action == Action::UI_UP || action == Action::UI_DOWN || action == Action::UI_LEFT ||
           action == Action::UI_RIGHT;
}

std::string line_prefix(const BindingLine& line) {
    return "line " + std::to_string(line.line) + ": ";
}

// The keys one action has so far. names is either empty or as long as keys, so an index into one
// fits the other.
struct Choice {
    std::vector<KeyBinding> keys;
    std::vector<std::string> names;     // beside keys, for configured actions
    const BindingLine* line = nullptr;  // null: the defaults
};

}  // namespace

// The table is static, so the returned span stays valid for the whole run.
std::span<const DefaultKey> default_keys() {
    // Space stays unbound: the game reads it as a key.
    static constexpr DefaultKey KEYS[] = {
        {"Up", Action::UI_UP, true},
        {"Keypad 8", Action::UI_UP},
        {"K", Action::UI_UP},
        {"Down", Action::UI_DOWN, true},
        {"Keypad 2", Action::UI_DOWN},
        {"J", Action::UI_DOWN},
        {"Left", Action::UI_LEFT, true},
        {"Keypad 4", Action::UI_LEFT},
        {"H", Action::UI_LEFT},
        {"Right", Action::UI_RIGHT, true},
        {"Keypad 6", Action::UI_RIGHT},
        {"L", Action::UI_RIGHT},
        {"Keypad 7", Action::UI_UP_LEFT},
        {"Y", Action::UI_UP_LEFT},
        {"Keypad 9", Action::UI_UP_RIGHT},
        {"U", Action::UI_UP_RIGHT},
        {"Keypad 1", Action::UI_DOWN_LEFT},
        {"B", Action::UI_DOWN_LEFT},
        {"Keypad 3", Action::UI_DOWN_RIGHT},
        {"N", Action::UI_DOWN_RIGHT},
        {"Return", Action::UI_ACTION},
        {"Keypad Enter", Action::UI_ACTION},
        {"E", Action::UI_ACTION},
        {"F", Action::UI_FLEE},
        {"S", Action::UI_SPELLS},
        {"Escape", Action::UI_PAUSE},
        {"M", Action::UI_MUTE},
        {"-", Action::UI_VOLUME_DOWN},
        {"Keypad -", Action::UI_VOLUME_DOWN},
        {"=", Action::UI_VOLUME_UP},
        {"Keypad +", Action::UI_VOLUME_UP},
        {"P", Action::UI_LOG},
    };
    return KEYS;
}

std::span<const DefaultPadButton> default_pad_buttons() {
    static constexpr DefaultPadButton BUTTONS[] = {
        {PadButton::DPAD_UP, Action::UI_UP},
        {PadButton::DPAD_DOWN, Action::UI_DOWN},
        {PadButton::DPAD_LEFT, Action::UI_LEFT},
        {PadButton::DPAD_RIGHT, Action::UI_RIGHT},
        {PadButton::A, Action::UI_ACTION},
        {PadButton::B, Action::UI_FLEE, true},
        {PadButton::Y, Action::UI_SPELLS},
        {PadButton::START, Action::UI_PAUSE},
        {PadButton::LEFT_SHOULDER, Action::UI_VOLUME_DOWN},
        {PadButton::RIGHT_SHOULDER, Action::UI_VOLUME_UP},
        {PadButton::BACK, Action::UI_LOG},
    };
    return BUTTONS;
}

// The pointer leads into the static table, so callers may keep it. X has no entry and gives
// nullptr.
const DefaultPadButton* pad_binding(PadButton button) {
    for (const DefaultPadButton& entry : default_pad_buttons()) {
        if (entry.button == button)
            return &entry;
    }
    return nullptr;
}

const std::vector<std::string>& default_key_names(Action action) {
    // Built once, on the first call. The extra slot makes an action whose value is ACTION_COUNT a
    // valid index with its own list.
    static const std::array<std::vector<std::string>, ACTION_COUNT + 1> NAMES = [] {
        std::array<std::vector<std::string>, ACTION_COUNT + 1> names;
        for (const DefaultKey& key : default_keys())
            names[static_cast<size_t>(key.action)].emplace_back(key.name);
        return names;
    }();
    return NAMES[static_cast<size_t>(action)];
}

std::vector<KeyBinding> resolve_bindings(const std::vector<KeyBinding>& defaults,
                                         const ConfiguredKeys& configured, const KeyLookup& lookup,
                                         const std::vector<ReservedKey>& reserved,
                                         std::vector<std::string>& problems) {
    std::array<Choice, ACTION_COUNT> choices;
    // Clearing line matters as much as the keys: it marks the action as no longer configured, and
    // the clash loop below relies on that to end.
    auto use_defaults = [&](size_t index) {
        choices[index].keys.clear();
        choices[index].names.clear();
        choices[index].line = nullptr;
        for (const KeyBinding& binding : defaults) {
            if (static_cast<size_t>(binding.action) == index)
                choices[index].keys.push_back(binding);
        }
    };
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        // Defaults go in first, so a line refused further down needs no undoing: its half-built
        // choice is simply dropped.
        use_defaults(i);
        if (!configured[i])
            continue;
        const BindingLine& line = *configured[i];
        const auto action = static_cast<Action>(i);
        const std::string what(action_name(action));
        Choice choice;
        // Points into configured, which outlives this call, so nothing is copied.
        choice.line = &line;
        // A line without names is refused, so settings cannot unbind an action by leaving its line
        // empty.
        bool sound = !line.names.empty();
        if (!sound)
            problems.push_back(line_prefix(line) + what + " names no key; keeping its defaults");
        for (const std::string& name : line.names) {
            if (!sound)
                break;
            std::optional<int32_t> key = lookup(name);
            if (!key) {
                problems.push_back(line_prefix(line) + "unknown key name '" + name + "' for " +
                                   what + "; keeping its defaults");
                sound = false;
                break;
            }
            auto kept = std::find_if(reserved.begin(), reserved.end(),
                                     [&](const ReservedKey& r) { return r.key == *key; });
            // A reserved key passes only for its allowed action. One refused name drops the whole
            // line, even when the other names are good.
            if (kept != reserved.end() && kept->allowed != action) {
                problems.push_back(line_prefix(line) + name + " is kept for " + kept->use +
                                   "; keeping the defaults of " + what);
                sound = false;
                break;
            }
            // Two names may look up to one key code, so codes are compared, not names. A repeat is
            // skipped without a report.
            bool twice = std::any_of(choice.keys.begin(), choice.keys.end(),
                                     [&](const KeyBinding& b) { return b.key == *key; });
            if (!twice) {
                // Configured straight directions always combine: K for UI_UP is not an arrow in
                // the default table but becomes one when a line names it.
                choice.keys.push_back({*key, action, is_straight(action)});
                choice.names.push_back(name);
            }
        }
        if (sound)
            choices[i] = std::move(choice);
    }

    // Each round gives one configured action back its defaults, so this ends.
    for (;;) {
        // ACTION_COUNT means no clash found yet. Both outer loops test it, because the break below
        // leaves only the innermost one.
        size_t loser = ACTION_COUNT;
        std::string key_name;
        std::string other;
        for (size_t i = 0; i < ACTION_COUNT && loser == ACTION_COUNT; ++i) {
            for (size_t j = i + 1; j < ACTION_COUNT && loser == ACTION_COUNT; ++j) {
                for (size_t k = 0; k < choices[i].keys.size(); ++k) {
                    const int32_t key = choices[i].keys[k].key;
                    auto clash = std::find_if(choices[j].keys.begin(), choices[j].keys.end(),
                                              [&](const KeyBinding& b) { return b.key == key; });
                    if (clash == choices[j].keys.end())
                        continue;
                    const BindingLine* a = choices[i].line;
                    const BindingLine* b = choices[j].line;
                    size_t pick = !a ? j : !b ? i : (a->line > b->line ? i : j);
                    loser = pick;
                    other = std::string(action_name(static_cast<Action>(pick == i ? j : i)));
                    const Choice& named = choices[pick];
                    size_t at =
                        pick == i ? k : static_cast<size_t>(clash - choices[j].keys.begin());
                    // The name comes from the loser's own line, so the message quotes what was
                    // written there. Defaulted choices carry no names, hence the fallback.
                    key_name = at < named.names.size() ? named.names[at] : std::string("a key");
                    break;
                }
            }
        }
        // Two defaults never clash; should they, there is no line to blame.
        if (loser == ACTION_COUNT || !choices[loser].line)
            break;
        problems.push_back(line_prefix(*choices[loser].line) + key_name + " is bound to " + other +
                           " as well; keeping the defaults of " +
                           std::string(action_name(static_cast<Action>(loser))));
        // The returned defaults can clash in turn, so the search starts over. With the default
        // table, E for UI_FLEE loses to UI_ACTION and brings back F; a line giving F to UI_LOG
        // then loses in the next round.
        use_defaults(loser);
    }

    std::vector<KeyBinding> table;
    // The result is grouped by action value, with each action's keys in the order chosen.
    for (const Choice& choice : choices)
        table.insert(table.end(), choice.keys.begin(), choice.keys.end());
    return table;
}
