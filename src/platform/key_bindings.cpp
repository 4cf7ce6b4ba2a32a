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

struct Choice {
    std::vector<KeyBinding> keys;
    std::vector<std::string> names;     // beside keys, for configured actions
    const BindingLine* line = nullptr;  // null: the defaults
};

}  // namespace

const std::vector<std::string>& default_key_names(Action action) {
    static const std::array<std::vector<std::string>, ACTION_COUNT + 1> NAMES{{
        {"Up", "Keypad 8", "K"},
        {"Down", "Keypad 2", "J"},
        {"Left", "Keypad 4", "H"},
        {"Right", "Keypad 6", "L"},
        {"Keypad 7", "Y"},
        {"Keypad 9", "U"},
        {"Keypad 1", "B"},
        {"Keypad 3", "N"},
        {"Return", "Keypad Enter", "E"},
        {"F"},
        {"S"},
        {"Escape"},
        {"M"},
        {"-", "Keypad -"},
        {"=", "Keypad +"},
        {"P"},
        {},  // NONE
    }};
    return NAMES[static_cast<size_t>(action)];
}

std::vector<KeyBinding> resolve_bindings(const std::vector<KeyBinding>& defaults,
                                         const ConfiguredKeys& configured, const KeyLookup& lookup,
                                         const std::vector<ReservedKey>& reserved,
                                         std::vector<std::string>& problems) {
    std::array<Choice, ACTION_COUNT> choices;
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
        use_defaults(i);
        if (!configured[i])
            continue;
        const BindingLine& line = *configured[i];
        const auto action = static_cast<Action>(i);
        const std::string what(action_name(action));
        Choice choice;
        choice.line = &line;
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
            if (kept != reserved.end() && kept->allowed != action) {
                problems.push_back(line_prefix(line) + name + " is kept for " + kept->use +
                                   "; keeping the defaults of " + what);
                sound = false;
                break;
            }
            bool twice = std::any_of(choice.keys.begin(), choice.keys.end(),
                                     [&](const KeyBinding& b) { return b.key == *key; });
            if (!twice) {
                choice.keys.push_back({*key, action, is_straight(action)});
                choice.names.push_back(name);
            }
        }
        if (sound)
            choices[i] = std::move(choice);
    }

    // Each round gives one configured action back its defaults, so this ends.
    for (;;) {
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
        use_defaults(loser);
    }

    std::vector<KeyBinding> table;
    for (const Choice& choice : choices)
        table.insert(table.end(), choice.keys.begin(), choice.keys.end());
    return table;
}
