#include "platform/web/web_input.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t UP = 1;
constexpr uint8_t DOWN = 2;
constexpr uint8_t LEFT = 4;
constexpr uint8_t RIGHT = 8;
// Stick travel that counts as a direction (half way, as on the desktop).
constexpr double STICK_DEAD_ZONE = 0.49;

struct Binding {
    std::string_view name;
    Action action;
    uint8_t arrow;  // the direction bit of an arrow key (they combine), else 0
};

// The desktop's table by DOM names. S, Space and Escape stay unbound: the game reads them.
constexpr Binding BINDINGS[] = {
    {"ArrowUp", Action::UI_UP, UP},
    {"ArrowDown", Action::UI_DOWN, DOWN},
    {"ArrowLeft", Action::UI_LEFT, LEFT},
    {"ArrowRight", Action::UI_RIGHT, RIGHT},
    {"Numpad8", Action::UI_UP, 0},
    {"Numpad2", Action::UI_DOWN, 0},
    {"Numpad4", Action::UI_LEFT, 0},
    {"Numpad6", Action::UI_RIGHT, 0},
    {"Numpad7", Action::UI_UP_LEFT, 0},
    {"Numpad9", Action::UI_UP_RIGHT, 0},
    {"Numpad1", Action::UI_DOWN_LEFT, 0},
    {"Numpad3", Action::UI_DOWN_RIGHT, 0},
    {"k", Action::UI_UP, 0},
    {"j", Action::UI_DOWN, 0},
    {"h", Action::UI_LEFT, 0},
    {"l", Action::UI_RIGHT, 0},
    {"y", Action::UI_UP_LEFT, 0},
    {"u", Action::UI_UP_RIGHT, 0},
    {"b", Action::UI_DOWN_LEFT, 0},
    {"n", Action::UI_DOWN_RIGHT, 0},
    {"Enter", Action::UI_ACTION, 0},
    {"NumpadEnter", Action::UI_ACTION, 0},
    {"e", Action::UI_ACTION, 0},
};

const Binding* binding_of(std::string_view name) {
    for (const Binding& binding : BINDINGS) {
        if (binding.name == name)
            return &binding;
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

// Opposite directions cancel; two at right angles make the diagonal.
Action combined(uint8_t bits) {
    int vertical = ((bits & DOWN) ? 1 : 0) - ((bits & UP) ? 1 : 0);
    int horizontal = ((bits & RIGHT) ? 1 : 0) - ((bits & LEFT) ? 1 : 0);
    static constexpr Action GRID[3][3] = {
        {Action::UI_UP_LEFT, Action::UI_UP, Action::UI_UP_RIGHT},
        {Action::UI_LEFT, Action::NONE, Action::UI_RIGHT},
        {Action::UI_DOWN_LEFT, Action::UI_DOWN, Action::UI_DOWN_RIGHT},
    };
    return GRID[vertical + 1][horizontal + 1];
}

uint8_t with_bit(uint8_t bits, uint8_t bit, bool on) {
    return on ? uint8_t(bits | bit) : uint8_t(bits & ~bit);
}

}  // namespace

WebInput::WebInput() {
    // Sized once so that steady frames never allocate.
    _held_keys.reserve(32);
    _fingers.reserve(16);
    _pending.reserve(64);
}

void WebInput::_acquire(Action action) {
    if (action == Action::NONE)
        return;
    if (_holds[static_cast<size_t>(action)]++ == 0) {
        _input.set_action(action, true);
        _emit(InputEvent::action_press(action));
    }
}

void WebInput::_drop(Action action) {
    if (action == Action::NONE)
        return;
    int& count = _holds[static_cast<size_t>(action)];
    if (count > 0 && --count == 0) {
        _input.set_action(action, false);
        _emit(InputEvent::action_release(action));
    }
}

// The new direction is held before the old one goes, so a walk never sees a gap.
void WebInput::_steer(Directions& source, uint8_t bits) {
    source.bits = bits;
    Action next = combined(bits);
    if (next == source.action)
        return;
    Action old = std::exchange(source.action, next);
    _acquire(next);
    _drop(old);
}

// A key's bound action comes before the key event itself: a screen that lets the action act
// drops the key event of the same stroke.
void WebInput::key_down(std::string_view name, bool repeat, bool alt) {
    if (repeat)
        _stroke = 0;  // each auto-repeat stands alone
    else
        _begin_stroke();
    // F11 and Alt+Enter switch full screen (the page does that); they hold nothing.
    if (name != "F11" && !(alt && (name == "Enter" || name == "NumpadEnter")))
        _bind_key_down(name, repeat);
    _emit(InputEvent::key_down(key_of(name), repeat));
}

void WebInput::_bind_key_down(std::string_view name, bool repeat) {
    const Binding* binding = binding_of(name);
    if (!binding)
        return;
    if (binding->arrow) {
        if (repeat && (_arrows.bits & binding->arrow)) {
            if (_arrows.action != Action::NONE)
                _emit(InputEvent::action_press(_arrows.action, true));
            return;
        }
        _steer(_arrows, _arrows.bits | binding->arrow);
        return;
    }
    auto held = std::find_if(_held_keys.begin(), _held_keys.end(),
                             [&](const HeldKey& h) { return h.name == binding->name; });
    if (held != _held_keys.end()) {
        if (repeat)
            _emit(InputEvent::action_press(binding->action, true));
        return;
    }
    _held_keys.push_back({binding->name, binding->action});
    _acquire(binding->action);
}

void WebInput::key_up(std::string_view name) {
    _begin_stroke();
    _bind_key_up(name);
    _emit(InputEvent::key_up(key_of(name)));
}

void WebInput::_bind_key_up(std::string_view name) {
    const Binding* binding = binding_of(name);
    if (!binding)
        return;
    if (binding->arrow) {
        _steer(_arrows, with_bit(_arrows.bits, binding->arrow, false));
        return;
    }
    auto held = std::find_if(_held_keys.begin(), _held_keys.end(),
                             [&](const HeldKey& h) { return h.name == binding->name; });
    if (held == _held_keys.end())
        return;
    Action action = held->action;
    _held_keys.erase(held);
    _drop(action);
}

void WebInput::mouse_button(bool down, MouseButton button, Vec2 view_point) {
    _begin_stroke();
    _pointer = view_point;
    // The left button on a touch button holds its action as a finger would.
    if (button == MouseButton::LEFT && down && !_mouse_down) {
        _mouse_down = true;
        TouchButton* pressed = _button_at(view_point);
        _mouse_action = pressed ? pressed->action : Action::NONE;
        _acquire(_mouse_action);
    } else if (button == MouseButton::LEFT && !down && _mouse_down) {
        _mouse_down = false;
        _drop(std::exchange(_mouse_action, Action::NONE));
    }
    _emit(InputEvent::mouse(down ? InputType::MOUSE_PRESS : InputType::MOUSE_RELEASE, view_point,
                            button));
}

void WebInput::pointer_motion(Vec2 view_point, Vec2 relative) {
    _begin_stroke();
    _pointer = view_point;
    if (_mouse_down)
        _follow_pointer(_mouse_action, view_point);
    InputEvent event = InputEvent::mouse(InputType::POINTER_MOTION, view_point);
    event.relative = relative;
    _emit(event);
}

void WebInput::wheel(bool up) {
    _begin_stroke();
    _emit(InputEvent::mouse(up ? InputType::WHEEL_UP : InputType::WHEEL_DOWN, _pointer));
}

TouchButton* WebInput::_button_at(Vec2 view_point) const {
    if (!_buttons)
        return nullptr;
    // The last attached lies on top.
    for (auto it = _buttons->rbegin(); it != _buttons->rend(); ++it) {
        if (*it && (*it)->visible && (*it)->rect().contains(view_point))
            return *it;
    }
    return nullptr;
}

void WebInput::_let_go_of_finger(std::vector<Finger>::iterator finger) {
    Action action = finger->action;
    _fingers.erase(finger);
    _drop(action);
}

// Sliding from one touch button onto the next follows the pointer; off every button, nothing
// is held.
void WebInput::_follow_pointer(Action& held, Vec2 view_point) {
    TouchButton* button = _button_at(view_point);
    Action action = button ? button->action : Action::NONE;
    if (action == held)
        return;
    Action old = std::exchange(held, action);
    _acquire(action);
    _drop(old);
}

void WebInput::finger_down(int finger, Vec2 view_point) {
    _begin_stroke();
    _pointer = view_point;
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    // A finger seen again without its up lets go of what it held first.
    if (known != _fingers.end())
        _let_go_of_finger(known);
    TouchButton* button = _button_at(view_point);
    Action action = button ? button->action : Action::NONE;
    _fingers.push_back({finger, action});
    _acquire(action);
    _emit(InputEvent::mouse(InputType::MOUSE_PRESS, view_point));
}

void WebInput::finger_up(int finger, Vec2 view_point) {
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    // A finger that went down before a focus loss was already let go.
    if (known == _fingers.end())
        return;
    _begin_stroke();
    _pointer = view_point;
    _let_go_of_finger(known);
    _emit(InputEvent::mouse(InputType::MOUSE_RELEASE, view_point));
}

void WebInput::finger_motion(int finger, Vec2 view_point, Vec2 relative) {
    _begin_stroke();
    _pointer = view_point;
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    if (known != _fingers.end())
        _follow_pointer(known->action, view_point);
    _emit(InputEvent::touch_drag(view_point, relative));
}

void WebInput::pad_button(int button, bool down) {
    _begin_stroke();
    switch (static_cast<PadButton>(button)) {
        case PadButton::DPAD_UP:
            _steer(_dpad, with_bit(_dpad.bits, UP, down));
            break;
        case PadButton::DPAD_DOWN:
            _steer(_dpad, with_bit(_dpad.bits, DOWN, down));
            break;
        case PadButton::DPAD_LEFT:
            _steer(_dpad, with_bit(_dpad.bits, LEFT, down));
            break;
        case PadButton::DPAD_RIGHT:
            _steer(_dpad, with_bit(_dpad.bits, RIGHT, down));
            break;
        case PadButton::A:
            if (down != _pad_a) {
                _pad_a = down;
                if (down)
                    _acquire(Action::UI_ACTION);
                else
                    _drop(Action::UI_ACTION);
            }
            break;
        case PadButton::B:  // flee
            _emit(down ? InputEvent::key_down(Key::F) : InputEvent::key_up(Key::F));
            break;
        case PadButton::START:
            _emit(down ? InputEvent::key_down(Key::ESCAPE) : InputEvent::key_up(Key::ESCAPE));
            break;
    }
}

void WebInput::pad_stick(double x, double y) {
    _begin_stroke();
    uint8_t bits = 0;
    bits = with_bit(bits, LEFT, x < -STICK_DEAD_ZONE);
    bits = with_bit(bits, RIGHT, x > STICK_DEAD_ZONE);
    bits = with_bit(bits, UP, y < -STICK_DEAD_ZONE);
    bits = with_bit(bits, DOWN, y > STICK_DEAD_ZONE);
    _steer(_stick, bits);
}

// The focus-lost event comes first, so that a screen knows the releases after it were made by
// letting go, not by the player.
void WebInput::focus_lost() {
    _stroke = 0;
    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    _emit(lost);
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        auto action = static_cast<Action>(i);
        if (_input.is_action_pressed(action))
            _emit(InputEvent::action_release(action));
    }
    _input.release_all();
    _holds.fill(0);
    _held_keys.clear();
    _fingers.clear();
    _arrows = {};
    _dpad = {};
    _stick = {};
    _pad_a = false;
    _mouse_down = false;
    _mouse_action = Action::NONE;
}

void WebInput::focus_gained() {
    _stroke = 0;
    InputEvent event;
    event.type = InputType::FOCUS_GAINED;
    _emit(event);
}
