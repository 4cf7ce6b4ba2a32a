#include "platform/web/web_input.h"

namespace {

// Stick travel that counts as a direction (half way, as on the desktop).
constexpr double STICK_DEAD_ZONE = 0.49;

struct NamedBinding {
    std::string name;
    KeyBinding binding;  // its key: its place in the default table, from 1
};

// The default table by DOM names.
const std::vector<NamedBinding>& bindings() {
    static const std::vector<NamedBinding> BINDINGS = [] {
        std::vector<NamedBinding> out;
        int32_t number = 0;
        for (const DefaultKey& key : default_keys())
            out.push_back({dom_key_name(key.name), {++number, key.action, key.is_arrow}});
        return out;
    }();
    return BINDINGS;
}
// The key number of a name bound to nothing: no binding holds it.
constexpr int32_t UNBOUND = 0;

const KeyBinding* binding_of(std::string_view name) {
    if (name.empty())
        return nullptr;
    for (const NamedBinding& named : bindings()) {
        if (named.name == name)
            return &named.binding;
    }
    return nullptr;
}

struct NamedKey {
    std::string_view name;
    Key key;
};
constexpr NamedKey KEYS[] = {
    {"Escape", Key::ESCAPE},
    {"s", Key::S},
    {"Space", Key::SPACE},
    {"Enter", Key::ENTER},
    {"NumpadEnter", Key::KP_ENTER},
    {"y", Key::Y},
    {"n", Key::N},
    {"f", Key::F},
    {"e", Key::E},
    {"F11", Key::F11},
    {"PageUp", Key::PAGE_UP},
    {"PageDown", Key::PAGE_DOWN},
    {"Home", Key::HOME},
    {"End", Key::END},
    // Never a key press of their own.
    {"Shift", Key::MODIFIER},
    {"Control", Key::MODIFIER},
    {"Alt", Key::MODIFIER},
    {"AltGraph", Key::MODIFIER},
    {"Meta", Key::MODIFIER},
    {"OS", Key::MODIFIER},
    {"CapsLock", Key::MODIFIER},
    {"NumLock", Key::MODIFIER},
    {"ScrollLock", Key::MODIFIER},
};

Key key_of(std::string_view name) {
    for (const NamedKey& named : KEYS) {
        if (named.name == name)
            return named.key;
    }
    return Key::OTHER;
}

}  // namespace

std::string dom_key_name(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        return std::string(1, (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
    }
    struct Named {
        std::string_view name;
        std::string_view dom;
    };
    static constexpr Named NAMED[] = {
        {"Up", "ArrowUp"},
        {"Down", "ArrowDown"},
        {"Left", "ArrowLeft"},
        {"Right", "ArrowRight"},
        {"Return", "Enter"},
        {"Escape", "Escape"},
        {"Keypad Enter", "NumpadEnter"},
        {"Keypad -", "NumpadSubtract"},
        {"Keypad +", "NumpadAdd"},
    };
    for (const Named& named : NAMED) {
        if (named.name == name)
            return std::string(named.dom);
    }
    constexpr std::string_view KEYPAD = "Keypad ";
    if (name.size() == KEYPAD.size() + 1 && name.substr(0, KEYPAD.size()) == KEYPAD &&
        name.back() >= '0' && name.back() <= '9')
        return "Numpad" + std::string(1, name.back());
    return "";
}

namespace {

// S and F are read as keys of their own (spells, flee) only while an action is bound to
// them, as on the desktop.
Key key_read(std::string_view name, Action bound) {
    const Key read = key_of(name);
    if ((read == Key::S || read == Key::F) && bound == Action::NONE)
        return Key::OTHER;
    return read;
}

}  // namespace

// The key event names the action its key is bound to; F11 and Alt+Enter switch full screen
// (the page does that) and hold nothing.
void WebInput::key_down(std::string_view name, bool repeat, bool alt) {
    const KeyBinding* binding = nullptr;
    if (name != "F11" && !(alt && (name == "Enter" || name == "NumpadEnter")))
        binding = binding_of(name);
    _core.set_pad_in_use(false);
    const Action bound = binding ? binding->action : Action::NONE;
    _core.key_down(binding, repeat, InputEvent::key_down(key_read(name, bound), repeat, bound));
}

void WebInput::key_up(std::string_view name) {
    const KeyBinding* binding = binding_of(name);
    const Action bound = binding ? binding->action : Action::NONE;
    _core.key_up(binding ? binding->key : UNBOUND,
                 InputEvent::key_up(key_read(name, bound), bound));
}

void WebInput::pad_button(int button, bool down) {
    if (button < 0 || button >= PAD_BUTTON_SLOTS) {
        _core.begin_stroke();
        _core.set_pad_in_use(true);
        return;
    }
    _core.pad_button(static_cast<PadButton>(button), down);
}

void WebInput::pad_stick(double x, double y) {
    _core.begin_stroke();
    _core.stick(stick_directions(x, y, STICK_DEAD_ZONE));
}
