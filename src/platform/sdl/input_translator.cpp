#include "platform/sdl/input_translator.h"

#include <algorithm>

namespace {

// Stick travel (of 32767) that counts as a direction.
constexpr int STICK_DEAD_ZONE = 16000;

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
        case SDL_CONTROLLER_BUTTON_BACK:
            return Action::UI_LOG;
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
        {SDLK_p, Action::UI_LOG, false},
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

void InputTranslator::set_fit(const ViewFit& fit, Vec2 window_size) {
    _fit = fit;
    _window_size = window_size;
}

bool InputTranslator::take_fullscreen_toggle() {
    bool was = _fullscreen_toggle;
    _fullscreen_toggle = false;
    return was;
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

// The key event names the action its key is bound to; F11 and Alt+Enter switch full screen
// and hold nothing.
void InputTranslator::key_down(SDL_Keycode key, bool repeat, Uint16 modifiers) {
    _note(RawInput::keyed(RawInput::KEY_DOWN, key, repeat, modifiers));
    _core.set_pad_in_use(false);
    bool is_enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    const KeyBinding* binding = _binding_of(key);
    if (key == SDLK_F11 || (is_enter && (modifiers & KMOD_ALT))) {
        if (!repeat)
            _fullscreen_toggle = true;
        binding = nullptr;
    }
    Action bound = binding ? binding->action : Action::NONE;
    _core.key_down(binding, repeat, InputEvent::key_down(_key_read(key, bound), repeat, bound));
}

void InputTranslator::key_up(SDL_Keycode key) {
    _note(RawInput::keyed(RawInput::KEY_UP, key));
    const KeyBinding* binding = _binding_of(key);
    Action bound = binding ? binding->action : Action::NONE;
    _core.key_up(key, InputEvent::key_up(_key_read(key, bound), bound));
}

void InputTranslator::mouse_button(bool down, MouseButton button, Vec2 view_point) {
    RawInput noted = RawInput::at(RawInput::MOUSE_BUTTON, view_point);
    noted.down = down;
    noted.button = button;
    _note(noted);
    _core.set_pad_in_use(false);
    _core.mouse_button(down, button, view_point);
}

void InputTranslator::pointer_motion(Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::POINTER_MOTION, view_point, relative));
    _core.pointer_motion(view_point, relative);
}

void InputTranslator::wheel(bool up) {
    _note(RawInput::flagged(RawInput::WHEEL, up));
    _core.wheel(up);
}

void InputTranslator::finger_down(SDL_FingerID finger, Vec2 view_point) {
    _note(RawInput::at(RawInput::FINGER_DOWN, view_point, {}, finger));
    _core.set_pad_in_use(false);
    _core.finger_down(finger, view_point);
}

void InputTranslator::finger_up(SDL_FingerID finger, Vec2 view_point) {
    _note(RawInput::at(RawInput::FINGER_UP, view_point, {}, finger));
    _core.finger_up(finger, view_point);
}

void InputTranslator::finger_motion(SDL_FingerID finger, Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::FINGER_MOTION, view_point, relative, finger));
    _core.finger_motion(finger, view_point, relative);
}

void InputTranslator::touch_drag(Vec2 view_point, Vec2 relative) {
    _note(RawInput::at(RawInput::TOUCH_DRAG, view_point, relative));
    _core.touch_drag(view_point, relative);
}

void InputTranslator::hold(Action action) {
    _note(RawInput::acting(RawInput::HOLD, action));
    _core.hold(action);
}

void InputTranslator::release(Action action) {
    _note(RawInput::acting(RawInput::RELEASE, action));
    _core.release(action);
}

void InputTranslator::focus_lost() {
    _note(RawInput::make(RawInput::FOCUS_LOST));
    _stick_x = 0;
    _stick_y = 0;
    _core.focus_lost();
}

void InputTranslator::focus_gained() {
    _note(RawInput::make(RawInput::FOCUS_GAINED));
    _core.focus_gained();
}

void InputTranslator::close_requested() {
    _note(RawInput::make(RawInput::CLOSE_REQUEST));
    // A request of its own, never a sibling of the event before it.
    _core.begin_unpaired();
    InputEvent event;
    event.type = InputType::CLOSE_REQUEST;
    _core.emit(event);
}

void InputTranslator::pad_button(SDL_GameControllerButton button, bool down) {
    RawInput noted = RawInput::flagged(RawInput::PAD_BUTTON, down);
    noted.pad_button = button;
    _note(noted);
    _core.begin_stroke();
    _core.set_pad_in_use(true);
    if (uint8_t bit = dpad_bit(button)) {
        _core.dpad(bit, down);
        return;
    }
    Action action = pad_action(button);
    if (action == Action::NONE)
        return;
    const bool back = button == SDL_CONTROLLER_BUTTON_B;
    // B's Escape names the action B holds, so the game takes it for a way back, not a pause.
    if (back && down)
        _core.emit(InputEvent::key_down(Key::ESCAPE, false, action));
    _core.pad_hold(static_cast<unsigned>(button), action, down);
    if (back && !down)
        _core.emit(InputEvent::key_up(Key::ESCAPE, action));
}

void InputTranslator::pad_removed() {
    _note(RawInput::make(RawInput::PAD_REMOVED));
    _stick_x = 0;
    _stick_y = 0;
    _core.pad_removed();
}

void InputTranslator::pad_stick(int axis, int value) {
    RawInput noted = RawInput::make(RawInput::PAD_STICK);
    noted.axis = axis;
    noted.value = value;
    _note(noted);
    _core.begin_stroke();
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        _stick_x = value;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        _stick_y = value;
    else
        return;
    _core.stick(stick_directions(_stick_x, _stick_y, STICK_DEAD_ZONE));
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
