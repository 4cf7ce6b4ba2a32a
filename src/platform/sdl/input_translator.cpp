#include "platform/sdl/input_translator.h"

#include <algorithm>

namespace {

constexpr uint8_t UP_BIT = 1;
constexpr uint8_t DOWN_BIT = 2;
constexpr uint8_t LEFT_BIT = 4;
constexpr uint8_t RIGHT_BIT = 8;
// Stick travel (of 32767) that counts as a direction.
constexpr int STICK_DEAD_ZONE = 16000;

uint8_t direction_bit(Action action) {
    switch (action) {
        case Action::UI_UP:
            return UP_BIT;
        case Action::UI_DOWN:
            return DOWN_BIT;
        case Action::UI_LEFT:
            return LEFT_BIT;
        case Action::UI_RIGHT:
            return RIGHT_BIT;
        default:
            return 0;
    }
}

// Opposite directions cancel; two at right angles make the diagonal.
Action combine(uint8_t bits) {
    int vertical = ((bits & DOWN_BIT) ? 1 : 0) - ((bits & UP_BIT) ? 1 : 0);
    int horizontal = ((bits & RIGHT_BIT) ? 1 : 0) - ((bits & LEFT_BIT) ? 1 : 0);
    static constexpr Action TABLE[3][3] = {
        {Action::UI_UP_LEFT, Action::UI_UP, Action::UI_UP_RIGHT},
        {Action::UI_LEFT, Action::NONE, Action::UI_RIGHT},
        {Action::UI_DOWN_LEFT, Action::UI_DOWN, Action::UI_DOWN_RIGHT},
    };
    return TABLE[vertical + 1][horizontal + 1];
}

uint8_t dpad_bit(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return UP_BIT;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return DOWN_BIT;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return LEFT_BIT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return RIGHT_BIT;
        default:
            return 0;
    }
}

// What a pad button other than the d-pad holds.
Action pad_action(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return Action::UI_ACTION;
        case SDL_CONTROLLER_BUTTON_B:
            return Action::UI_FLEE;
        case SDL_CONTROLLER_BUTTON_Y:
            return Action::UI_SPELLS;
        case SDL_CONTROLLER_BUTTON_START:
            return Action::UI_PAUSE;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Action::UI_VOLUME_DOWN;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Action::UI_VOLUME_UP;
        default:
            return Action::NONE;
    }
}

}  // namespace

const std::vector<KeyBinding>& default_key_bindings() {
    // Space stays unbound: the game reads it as a key.
    static const std::vector<KeyBinding> BINDINGS{
        {SDLK_UP, Action::UI_UP, true},
        {SDLK_KP_8, Action::UI_UP, false},
        {SDLK_k, Action::UI_UP, false},
        {SDLK_DOWN, Action::UI_DOWN, true},
        {SDLK_KP_2, Action::UI_DOWN, false},
        {SDLK_j, Action::UI_DOWN, false},
        {SDLK_LEFT, Action::UI_LEFT, true},
        {SDLK_KP_4, Action::UI_LEFT, false},
        {SDLK_h, Action::UI_LEFT, false},
        {SDLK_RIGHT, Action::UI_RIGHT, true},
        {SDLK_KP_6, Action::UI_RIGHT, false},
        {SDLK_l, Action::UI_RIGHT, false},
        {SDLK_KP_7, Action::UI_UP_LEFT, false},
        {SDLK_y, Action::UI_UP_LEFT, false},
        {SDLK_KP_9, Action::UI_UP_RIGHT, false},
        {SDLK_u, Action::UI_UP_RIGHT, false},
        {SDLK_KP_1, Action::UI_DOWN_LEFT, false},
        {SDLK_b, Action::UI_DOWN_LEFT, false},
        {SDLK_KP_3, Action::UI_DOWN_RIGHT, false},
        {SDLK_n, Action::UI_DOWN_RIGHT, false},
        {SDLK_RETURN, Action::UI_ACTION, false},
        {SDLK_KP_ENTER, Action::UI_ACTION, false},
        {SDLK_e, Action::UI_ACTION, false},
        {SDLK_f, Action::UI_FLEE, false},
        {SDLK_s, Action::UI_SPELLS, false},
        {SDLK_ESCAPE, Action::UI_PAUSE, false},
        {SDLK_m, Action::UI_MUTE, false},
        {SDLK_MINUS, Action::UI_VOLUME_DOWN, false},
        {SDLK_KP_MINUS, Action::UI_VOLUME_DOWN, false},
        {SDLK_EQUALS, Action::UI_VOLUME_UP, false},
        {SDLK_KP_PLUS, Action::UI_VOLUME_UP, false},
    };
    return BINDINGS;
}

const std::vector<ReservedKey>& reserved_keys() {
    static const std::vector<ReservedKey> RESERVED{
        {SDLK_ESCAPE, Action::UI_PAUSE, "leaving menus"},
        {SDLK_F11, Action::NONE, "fullscreen"},
        {SDLK_SPACE, Action::NONE, "the act key"},
        {SDLK_RETURN, Action::UI_ACTION, "choosing in menus"},
        {SDLK_KP_ENTER, Action::UI_ACTION, "choosing in menus"},
    };
    return RESERVED;
}

Key key_from_sdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return Key::ESCAPE;
        case SDLK_s:
            return Key::S;
        case SDLK_SPACE:
            return Key::SPACE;
        case SDLK_RETURN:
            return Key::ENTER;
        case SDLK_KP_ENTER:
            return Key::KP_ENTER;
        case SDLK_y:
            return Key::Y;
        case SDLK_n:
            return Key::N;
        case SDLK_f:
            return Key::F;
        case SDLK_e:
            return Key::E;
        case SDLK_F11:
            return Key::F11;
        case SDLK_PAGEUP:
            return Key::PAGE_UP;
        case SDLK_PAGEDOWN:
            return Key::PAGE_DOWN;
        case SDLK_HOME:
            return Key::HOME;
        case SDLK_END:
            return Key::END;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return Key::MODIFIER;
        default:
            return Key::OTHER;
    }
}

InputTranslator::InputTranslator() {
    // Sized once so that steady frames never allocate.
    _held_keys.reserve(32);
    _fingers.reserve(16);
    _pending.reserve(64);
}

void InputTranslator::set_fit(const ViewFit& fit, Vec2 window_size) {
    _fit = fit;
    _window_size = window_size;
}

bool InputTranslator::take_fullscreen_toggle() {
    bool was = _fullscreen_toggle;
    _fullscreen_toggle = false;
    return was;
}

void InputTranslator::_acquire(Action action) {
    if (action == Action::NONE)
        return;
    if (_holds[static_cast<size_t>(action)]++ == 0) {
        _input.set_action(action, true);
        _emit(InputEvent::action_press(action));
    }
}

void InputTranslator::_drop(Action action) {
    if (action == Action::NONE)
        return;
    int& count = _holds[static_cast<size_t>(action)];
    if (count > 0 && --count == 0) {
        _input.set_action(action, false);
        _emit(InputEvent::action_release(action));
    }
}

// The new direction is held before the old one goes, so a move never sees a gap.
void InputTranslator::_set_combined(Action& current, uint8_t bits) {
    Action next = combine(bits);
    if (next == current)
        return;
    Action old = current;
    current = next;
    _acquire(next);
    _drop(old);
}

const KeyBinding* InputTranslator::_binding_of(SDL_Keycode key) const {
    auto binding = std::find_if(_bindings.begin(), _bindings.end(),
                                [key](const KeyBinding& b) { return b.key == key; });
    return binding == _bindings.end() ? nullptr : &*binding;
}

// S and F are read as keys of their own (spells, flee) only while no action is bound to them
// in their stead; with those actions on other keys, they are keys like any other.
Key InputTranslator::_key_read(SDL_Keycode key, Action bound) const {
    Key read = key_from_sdl(key);
    if ((read == Key::S || read == Key::F) && bound == Action::NONE)
        return Key::OTHER;
    return read;
}

uint8_t InputTranslator::_held_arrow_bits() const {
    uint8_t bits = 0;
    for (const HeldKey& held : _held_keys) {
        if (held.is_arrow)
            bits |= direction_bit(held.action);
    }
    return bits;
}

// A key's bound action comes before the key event itself: a screen that lets the action act
// drops the key event of the same stroke (Enter would otherwise choose twice). The key event
// names the action its key is bound to.
void InputTranslator::key_down(SDL_Keycode key, bool repeat, Uint16 modifiers) {
    _note(RawInput::keyed(RawInput::KEY_DOWN, key, repeat, modifiers));
    _input.set_pad_in_use(false);
    if (repeat)
        _stroke = 0;  // each auto-repeat stands alone
    else
        _begin_stroke();
    bool is_enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    const KeyBinding* binding = _binding_of(key);
    Action bound = binding ? binding->action : Action::NONE;
    if (key == SDLK_F11 || (is_enter && (modifiers & KMOD_ALT))) {
        if (!repeat)
            _fullscreen_toggle = true;
        bound = Action::NONE;
    } else if (binding) {
        _bind_key_down(*binding, key, repeat);
    }
    _emit(InputEvent::key_down(_key_read(key, bound), repeat, bound));
}

void InputTranslator::_bind_key_down(const KeyBinding& binding, SDL_Keycode key, bool repeat) {
    bool held = std::any_of(_held_keys.begin(), _held_keys.end(),
                            [key](const HeldKey& h) { return h.key == key; });
    if (held) {
        Action repeated = binding.is_arrow ? _arrow_action : binding.action;
        if (repeat && repeated != Action::NONE)
            _emit(InputEvent::action_press(repeated, true));
        return;
    }
    _held_keys.push_back({key, binding.action, binding.is_arrow});
    if (binding.is_arrow) {
        _arrow_bits = _held_arrow_bits();
        _set_combined(_arrow_action, _arrow_bits);
    } else {
        _acquire(binding.action);
    }
}

void InputTranslator::key_up(SDL_Keycode key) {
    _note(RawInput::keyed(RawInput::KEY_UP, key));
    _begin_stroke();
    const KeyBinding* binding = _binding_of(key);
    _bind_key_up(key);
    Action bound = binding ? binding->action : Action::NONE;
    _emit(InputEvent::key_up(_key_read(key, bound), bound));
}

void InputTranslator::_bind_key_up(SDL_Keycode key) {
    auto held = std::find_if(_held_keys.begin(), _held_keys.end(),
                             [key](const HeldKey& h) { return h.key == key; });
    if (held == _held_keys.end())
        return;
    HeldKey gone = *held;
    _held_keys.erase(held);
    if (gone.is_arrow) {
        _arrow_bits = _held_arrow_bits();
        _set_combined(_arrow_action, _arrow_bits);
    } else {
        _drop(gone.action);
    }
}

void InputTranslator::mouse_button(bool down, MouseButton button, Vec2 view_point) {
    RawInput noted = RawInput::at(RawInput::MOUSE_BUTTON, view_point);
    noted.down = down;
    noted.button = button;
    _note(noted);
    _begin_stroke();
    _input.set_pad_in_use(false);
    _pointer = view_point;
    if (button == MouseButton::LEFT && down && !_mouse_down) {
        _mouse_down = true;
        TouchButton* pressed = _button_at(view_point);
        _mouse_action = pressed ? pressed->action : Action::NONE;
        _acquire(_mouse_action);
    } else if (button == MouseButton::LEFT && !down && _mouse_down) {
        _mouse_down = false;
        Action held = _mouse_action;
        _mouse_action = Action::NONE;
        _drop(held);
    }
    _emit(InputEvent::mouse(down ? InputType::MOUSE_PRESS : InputType::MOUSE_RELEASE, view_point,
                            button));
}

// Sliding from one touch button onto the next follows the pointer; off every button, nothing
// is held.
void InputTranslator::_follow_pointer(Action& held, Vec2 view_point) {
    TouchButton* button = _button_at(view_point);
    Action action = button ? button->action : Action::NONE;
    if (action == held)
        return;
    Action old = held;
    held = action;
    _acquire(action);
    _drop(old);
}

void InputTranslator::pointer_motion(Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::POINTER_MOTION, view_point, relative));
    _begin_stroke();
    _pointer = view_point;
    if (_mouse_down)
        _follow_pointer(_mouse_action, view_point);
    InputEvent event = InputEvent::mouse(InputType::POINTER_MOTION, view_point);
    event.relative = relative;
    _emit(event);
}

void InputTranslator::wheel(bool up) {
    _note(RawInput::flagged(RawInput::WHEEL, up));
    _begin_stroke();
    _emit(InputEvent::mouse(up ? InputType::WHEEL_UP : InputType::WHEEL_DOWN, _pointer));
}

TouchButton* InputTranslator::_button_at(Vec2 view_point) const {
    if (!_buttons)
        return nullptr;
    for (auto it = _buttons->rbegin(); it != _buttons->rend(); ++it) {
        TouchButton* button = *it;
        if (button && button->visible && button->rect().contains(view_point))
            return button;
    }
    return nullptr;
}

void InputTranslator::finger_down(SDL_FingerID finger, Vec2 view_point) {
    _note(RawInput::at(RawInput::FINGER_DOWN, view_point, {}, finger));
    _begin_stroke();
    _input.set_pad_in_use(false);
    _pointer = view_point;
    // A finger id seen again without its up: let go of what it held first.
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    if (known != _fingers.end()) {
        Action old = known->action;
        _fingers.erase(known);
        _drop(old);
    }
    TouchButton* button = _button_at(view_point);
    Action action = button ? button->action : Action::NONE;
    _fingers.push_back({finger, action});
    _acquire(action);
    _emit(InputEvent::mouse(InputType::MOUSE_PRESS, view_point));
}

void InputTranslator::finger_up(SDL_FingerID finger, Vec2 view_point) {
    _note(RawInput::at(RawInput::FINGER_UP, view_point, {}, finger));
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    // A finger that went down before a focus loss was already let go.
    if (known == _fingers.end())
        return;
    _begin_stroke();
    _pointer = view_point;
    Action action = known->action;
    _fingers.erase(known);
    _drop(action);
    _emit(InputEvent::mouse(InputType::MOUSE_RELEASE, view_point));
}

void InputTranslator::finger_motion(SDL_FingerID finger, Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::FINGER_MOTION, view_point, relative, finger));
    _begin_stroke();
    _pointer = view_point;
    auto known = std::find_if(_fingers.begin(), _fingers.end(),
                              [finger](const Finger& f) { return f.id == finger; });
    if (known != _fingers.end())
        _follow_pointer(known->action, view_point);
    _emit(InputEvent::touch_drag(view_point, relative));
}

void InputTranslator::touch_drag(Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::TOUCH_DRAG, view_point, relative));
    _begin_stroke();
    _emit(InputEvent::touch_drag(view_point, relative));
}

void InputTranslator::hold(Action action) {
    _note(RawInput::acting(RawInput::HOLD, action));
    if (action == Action::NONE || _script_holds[static_cast<size_t>(action)])
        return;
    _begin_stroke();
    _script_holds[static_cast<size_t>(action)] = true;
    _acquire(action);
}

void InputTranslator::release(Action action) {
    _note(RawInput::acting(RawInput::RELEASE, action));
    if (action == Action::NONE || !_script_holds[static_cast<size_t>(action)])
        return;
    _begin_stroke();
    _script_holds[static_cast<size_t>(action)] = false;
    _drop(action);
}

// The focus-lost event comes first, so that a screen knows the releases after it were made by
// letting go, not by the player.
void InputTranslator::focus_lost() {
    _note(RawInput::make(RawInput::FOCUS_LOST));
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
    _script_holds.fill(false);
    _held_keys.clear();
    _fingers.clear();
    _arrow_bits = 0;
    _arrow_action = Action::NONE;
    _dpad_bits = 0;
    _dpad_action = Action::NONE;
    _stick_action = Action::NONE;
    _stick_x = 0;
    _stick_y = 0;
    _pad_buttons = 0;
    _mouse_down = false;
    _mouse_action = Action::NONE;
    _has_focus = false;
}

void InputTranslator::focus_gained() {
    _note(RawInput::make(RawInput::FOCUS_GAINED));
    _stroke = 0;
    _has_focus = true;
    InputEvent event;
    event.type = InputType::FOCUS_GAINED;
    _emit(event);
}

void InputTranslator::_pad_hold(SDL_GameControllerButton button, Action action, bool down) {
    const uint32_t bit = 1U << static_cast<unsigned>(button);
    if (down == ((_pad_buttons & bit) != 0))
        return;
    if (down) {
        _pad_buttons |= bit;
        _acquire(action);
    } else {
        _pad_buttons &= ~bit;
        _drop(action);
    }
}

void InputTranslator::pad_button(SDL_GameControllerButton button, bool down) {
    RawInput noted = RawInput::flagged(RawInput::PAD_BUTTON, down);
    noted.pad_button = button;
    _note(noted);
    _begin_stroke();
    _input.set_pad_in_use(true);
    if (uint8_t bit = dpad_bit(button)) {
        if (down)
            _dpad_bits |= bit;
        else
            _dpad_bits &= static_cast<uint8_t>(~bit);
        _set_combined(_dpad_action, _dpad_bits);
        return;
    }
    Action action = pad_action(button);
    if (action == Action::NONE)
        return;
    const bool back = button == SDL_CONTROLLER_BUTTON_B;
    // B's Escape names the action B holds, so the game takes it for a way back, not a pause.
    if (back && down)
        _emit(InputEvent::key_down(Key::ESCAPE, false, action));
    _pad_hold(button, action, down);
    if (back && !down)
        _emit(InputEvent::key_up(Key::ESCAPE, action));
}

void InputTranslator::_release_pads() {
    _dpad_bits = 0;
    _set_combined(_dpad_action, 0);
    _stick_x = 0;
    _stick_y = 0;
    _set_combined(_stick_action, 0);
    for (unsigned i = 0; i < SDL_CONTROLLER_BUTTON_MAX; ++i) {
        auto button = static_cast<SDL_GameControllerButton>(i);
        if (_pad_buttons & (1U << i))
            _pad_hold(button, pad_action(button), false);
    }
}

void InputTranslator::pad_removed() {
    _note(RawInput::make(RawInput::PAD_REMOVED));
    _stroke = 0;
    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    _emit(lost);
    _release_pads();
}

void InputTranslator::pad_stick(int axis, int value) {
    RawInput noted = RawInput::make(RawInput::PAD_STICK);
    noted.axis = axis;
    noted.value = value;
    _note(noted);
    _begin_stroke();
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        _stick_x = value;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        _stick_y = value;
    else
        return;
    uint8_t bits = 0;
    if (_stick_x < -STICK_DEAD_ZONE)
        bits |= LEFT_BIT;
    if (_stick_x > STICK_DEAD_ZONE)
        bits |= RIGHT_BIT;
    if (_stick_y < -STICK_DEAD_ZONE)
        bits |= UP_BIT;
    if (_stick_y > STICK_DEAD_ZONE)
        bits |= DOWN_BIT;
    _set_combined(_stick_action, bits);
}

bool InputTranslator::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key_down(event.key.keysym.sym, event.key.repeat != 0, event.key.keysym.mod);
            return true;
        case SDL_KEYUP:
            key_up(event.key.keysym.sym);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as SDL_FINGER* events; SDL's copies of them as mouse events would
            // deliver every tap twice.
            if (event.button.which == SDL_TOUCH_MOUSEID)
                return true;
            MouseButton button = event.button.button == SDL_BUTTON_LEFT    ? MouseButton::LEFT
                                 : event.button.button == SDL_BUTTON_RIGHT ? MouseButton::RIGHT
                                                                           : MouseButton::OTHER;
            mouse_button(event.type == SDL_MOUSEBUTTONDOWN, button,
                         _fit.to_view({double(event.button.x), double(event.button.y)}));
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return true;
            pointer_motion(
                _fit.to_view({double(event.motion.x), double(event.motion.y)}),
                _fit.to_view_delta({double(event.motion.xrel), double(event.motion.yrel)}));
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID)
                return true;
            int y =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (y != 0)
                wheel(y > 0);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Vec2 point =
                _fit.to_view({event.tfinger.x * _window_size.x, event.tfinger.y * _window_size.y});
            if (event.type == SDL_FINGERDOWN)
                finger_down(event.tfinger.fingerId, point);
            else if (event.type == SDL_FINGERUP)
                finger_up(event.tfinger.fingerId, point);
            else
                finger_motion(event.tfinger.fingerId, point,
                              _fit.to_view_delta({event.tfinger.dx * _window_size.x,
                                                  event.tfinger.dy * _window_size.y}));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad_button(static_cast<SDL_GameControllerButton>(event.cbutton.button),
                       event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            pad_stick(event.caxis.axis, event.caxis.value);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focus_lost();
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focus_gained();
                return true;
            }
            return false;
        default:
            return false;
    }
}
