#include "platform/web/web_input.h"

namespace {

// Stick travel that counts as a direction (half way, as on the desktop).
constexpr double STICK_DEAD_ZONE = 0.49;

struct NamedBinding {
    std::string_view name;
    KeyBinding binding;  // its key: a number of the name's own, from 1
};

// The desktop's table by DOM names. S, Space and Escape stay unbound: the game reads them.
constexpr NamedBinding BINDINGS[] = {
    {"ArrowUp", {1, Action::UI_UP, true}},
    {"ArrowDown", {2, Action::UI_DOWN, true}},
    {"ArrowLeft", {3, Action::UI_LEFT, true}},
    {"ArrowRight", {4, Action::UI_RIGHT, true}},
    {"Numpad8", {5, Action::UI_UP, false}},
    {"Numpad2", {6, Action::UI_DOWN, false}},
    {"Numpad4", {7, Action::UI_LEFT, false}},
    {"Numpad6", {8, Action::UI_RIGHT, false}},
    {"Numpad7", {9, Action::UI_UP_LEFT, false}},
    {"Numpad9", {10, Action::UI_UP_RIGHT, false}},
    {"Numpad1", {11, Action::UI_DOWN_LEFT, false}},
    {"Numpad3", {12, Action::UI_DOWN_RIGHT, false}},
    {"k", {13, Action::UI_UP, false}},
    {"j", {14, Action::UI_DOWN, false}},
    {"h", {15, Action::UI_LEFT, false}},
    {"l", {16, Action::UI_RIGHT, false}},
    {"y", {17, Action::UI_UP_LEFT, false}},
    {"u", {18, Action::UI_UP_RIGHT, false}},
    {"b", {19, Action::UI_DOWN_LEFT, false}},
    {"n", {20, Action::UI_DOWN_RIGHT, false}},
    {"Enter", {21, Action::UI_ACTION, false}},
    {"NumpadEnter", {22, Action::UI_ACTION, false}},
    {"e", {23, Action::UI_ACTION, false}},
    {"p", {24, Action::UI_LOG, false}},
};
// The key number of a name bound to nothing: no binding holds it.
constexpr int32_t UNBOUND = 0;

const KeyBinding* binding_of(std::string_view name) {
    for (const NamedBinding& named : BINDINGS) {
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

// F11 and Alt+Enter switch full screen (the page does that); they hold nothing.
void WebInput::key_down(std::string_view name, bool repeat, bool alt) {
    const KeyBinding* binding = nullptr;
    if (name != "F11" && !(alt && (name == "Enter" || name == "NumpadEnter")))
        binding = binding_of(name);
    _core.key_down(binding, repeat, InputEvent::key_down(key_of(name), repeat));
}

void WebInput::key_up(std::string_view name) {
    const KeyBinding* binding = binding_of(name);
    _core.key_up(binding ? binding->key : UNBOUND, InputEvent::key_up(key_of(name)));
}

void WebInput::pad_button(int button, bool down) {
    _core.begin_stroke();
    switch (static_cast<PadButton>(button)) {
        case PadButton::DPAD_UP:
            _core.dpad(UP_BIT, down);
            break;
        case PadButton::DPAD_DOWN:
            _core.dpad(DOWN_BIT, down);
            break;
        case PadButton::DPAD_LEFT:
            _core.dpad(LEFT_BIT, down);
            break;
        case PadButton::DPAD_RIGHT:
            _core.dpad(RIGHT_BIT, down);
            break;
        case PadButton::A:
            _core.pad_hold(static_cast<unsigned>(PadButton::A), Action::UI_ACTION, down);
            break;
        case PadButton::B:  // flee
            _core.emit(down ? InputEvent::key_down(Key::F) : InputEvent::key_up(Key::F));
            break;
        case PadButton::BACK:  // the message log
            _core.pad_hold(static_cast<unsigned>(PadButton::BACK), Action::UI_LOG, down);
            break;
        case PadButton::START:
            _core.emit(down ? InputEvent::key_down(Key::ESCAPE) : InputEvent::key_up(Key::ESCAPE));
            break;
    }
}

void WebInput::pad_stick(double x, double y) {
    _core.begin_stroke();
    _core.stick(stick_directions(x, y, STICK_DEAD_ZONE));
}
