/*
 * Takes SDL events, or the same calls made directly with view pixels, and feeds them to the input
 * core that keeps held actions and queues events. handle() sorts an SDL event, turns window
 * coordinates into view pixels with the fit last set, and calls the matching method. Each of those
 * methods first notes its raw input for the recorder, then passes it on to the core. Kept here are
 * the binding table, the left stick's last position, the fit and the pending full-screen request.
 */
#include "platform/sdl/input_translator.h"

#include <algorithm>

namespace {

// Stick travel (of 32767) that counts as a direction.
constexpr int STICK_DEAD_ZONE = 16000;

// The SDL key of a name in the default table: a printable character is its own code, the
// rest SDL names as here.
SDL_Keycode sdl_key_named(std::string_view name) {
    struct Named {
        std::string_view name;
        SDL_Keycode key;
    };
    // Names are matched by their exact spelling, case included.
    static constexpr Named NAMED[] = {
        {"Up", SDLK_UP},
        {"Down", SDLK_DOWN},
        {"Left", SDLK_LEFT},
        {"Right", SDLK_RIGHT},
        {"Return", SDLK_RETURN},
        {"Escape", SDLK_ESCAPE},
        {"Keypad Enter", SDLK_KP_ENTER},
        {"Keypad -", SDLK_KP_MINUS},
        {"Keypad +", SDLK_KP_PLUS},
        {"Keypad 1", SDLK_KP_1},
        {"Keypad 2", SDLK_KP_2},
        {"Keypad 3", SDLK_KP_3},
        {"Keypad 4", SDLK_KP_4},
        {"Keypad 6", SDLK_KP_6},
        {"Keypad 7", SDLK_KP_7},
        {"Keypad 8", SDLK_KP_8},
        {"Keypad 9", SDLK_KP_9},
    };
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7f) {
        const char c = name[0];
        // SDL's letter keys carry the lower-case code, so "S" (83) becomes 83 - 65 + 97 = 115, the
        // code of 's'.
        return (c >= 'A' && c <= 'Z') ? SDL_Keycode(c - 'A' + 'a') : SDL_Keycode(c);
    }
    for (const Named& named : NAMED) {
        if (named.name == name)
            return named.key;
    }
    // A name found nowhere still gets its row in the default table, under this key.
    return SDLK_UNKNOWN;
}

}  // namespace

const std::vector<KeyBinding>& default_key_bindings() {
    // Built on the first call and kept for the life of the program, so the reference stays good.
    // The order of default_keys() is preserved, which matters when one key appears twice:
    // _binding_of() takes the first row.
    static const std::vector<KeyBinding> BINDINGS = [] {
        std::vector<KeyBinding> bindings;
        for (const DefaultKey& key : default_keys())
            bindings.push_back({sdl_key_named(key.name), key.action, key.is_arrow});
        return bindings;
    }();
    return BINDINGS;
}

std::optional<PadButton> pad_button_from_sdl(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LEFT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RIGHT_SHOULDER;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::BACK;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::START;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DPAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DPAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DPAD_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DPAD_RIGHT;
        // Buttons without a name in the game's table end here; InputTranslator::pad_button() still
        // counts them as use of the pad.
        default:
            return std::nullopt;
    }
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

// Works on key codes, which follow the keyboard layout, and not on places on the keyboard: SDLK_s
// is the key that types an s.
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
        // Both sides of each modifier and the lock keys come out as one value, so that a reader
        // can tell them from OTHER.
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

// Call it whenever the window or the view's place in it changes. handle() uses the fit for mouse
// and finger positions, and the window size to scale the fingers' fractions.
void InputTranslator::set_fit(const ViewFit& fit, Vec2 window_size) {
    _fit = fit;
    _window_size = window_size;
}

// Reading clears the request, so two presses between checks count as one.
bool InputTranslator::take_fullscreen_toggle() {
    bool was = _fullscreen_toggle;
    _fullscreen_toggle = false;
    return was;
}

// The first row with this key wins; null when it is unbound. The pointer goes into _bindings and
// is good only until the table is replaced.
const KeyBinding* InputTranslator::_binding_of(SDL_Keycode key) const {
    auto binding = std::find_if(_bindings.begin(), _bindings.end(),
                                [key](const KeyBinding& b) { return b.key == key; });
    return binding == _bindings.end() ? nullptr : &*binding;
}

// S and F are read as keys of their own (spells, flee) only while no action is bound to them
// in their stead; with those actions on other keys, they are keys like any other.
Key InputTranslator::_key_read(SDL_Keycode key, Action bound) const {
    Key read = key_from_sdl(key);
    // An S bound to some action is read as Key::S, an unbound one as Key::OTHER. Keys besides S
    // and F pass unchanged.
    if ((read == Key::S || read == Key::F) && bound == Action::NONE)
        return Key::OTHER;
    return read;
}

// The key event names the action its key is bound to; F11 and Alt+Enter switch full screen
// and hold nothing.
void InputTranslator::key_down(SDL_Keycode key, bool repeat, Uint16 modifiers) {
    _note(RawInput::keyed(RawInput::KEY_DOWN, key, repeat, modifiers));
    // Key, mouse button and finger presses clear this mark; pointer motion and the wheel leave it
    // as it was.
    _core.set_pad_in_use(false);
    bool is_enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    const KeyBinding* binding = _binding_of(key);
    if (key == SDLK_F11 || (is_enter && (modifiers & KMOD_ALT))) {
        // Auto-repeat is ignored, or holding F11 would keep asking for another switch.
        if (!repeat)
            _fullscreen_toggle = true;
        // Without a binding the core is given no action to hold. The key event still goes out, for
        // instance as ENTER with Action::NONE for Alt+Enter.
        binding = nullptr;
    }
    Action bound = binding ? binding->action : Action::NONE;
    _core.key_down(binding, repeat, InputEvent::key_down(_key_read(key, bound), repeat, bound));
}

// The core is told the key itself, while the action named in the event is looked up afresh. A
// table replaced between press and release could make the two events name different actions, hence
// the rule to change it only while nothing is held.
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

// Carries a direction only: one SDL wheel event of three notches makes one call.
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

// Names the action directly, past the binding table, so no key is involved.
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
    // SDL reports the axes one at a time, so a stale value would mix with the next report. With
    // _stick_y left at 32767, a tiny move of x would still combine with a y far beyond the dead
    // zone.
    _stick_x = 0;
    _stick_y = 0;
    _core.focus_lost();
}

// The stick is not read again here: it counts as centred until its next axis event.
void InputTranslator::focus_gained() {
    _note(RawInput::make(RawInput::FOCUS_GAINED));
    _core.focus_gained();
}

// handle() does not call this for any SDL event; whoever receives the window's close has to.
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
    if (std::optional<PadButton> named = pad_button_from_sdl(button)) {
        _core.pad_button(*named, down);
        return;
    }
    // An unnamed button holds no action, but it starts a stroke of its own and marks the pad as in
    // use.
    _core.begin_stroke();
    _core.set_pad_in_use(true);
}

// Pads are not told apart here: their sticks share the same two values, and removing any pad
// centres both.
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
    // Comes before the axis is checked, so the right stick and the triggers begin a stroke too,
    // although they set no direction.
    _core.begin_stroke();
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        _stick_x = value;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        _stick_y = value;
    else
        return;
    // Both axes are passed each time so that diagonals work: after x = 20000 and then y = -20000,
    // the second call gives (20000, -20000), with both past the dead zone of 16000.
    _core.stick(stick_directions(_stick_x, _stick_y, STICK_DEAD_ZONE));
}

// True means the caller need do nothing more with the event, even where it was dropped on purpose,
// as with mouse copies of touches.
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
            // The position and the movement are converted separately, since a movement is a
            // difference between two places and not a place in the window.
            pointer_motion(
                _fit.to_view({double(event.motion.x), double(event.motion.y)}),
                _fit.to_view_delta({double(event.motion.xrel), double(event.motion.yrel)}));
            return true;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID)
                return true;
            // With flipped scrolling SDL reports the opposite sign; turning it back makes y = -1
            // count as up.
            int y =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // Purely sideways scrolling has y = 0: it is consumed without a wheel call.
            if (y != 0)
                wheel(y > 0);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger places as fractions of the window: 0.5 across a window 800 wide is
            // 400, which the fit then turns into view pixels. The movement below is scaled the
            // same way.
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
            // Other window events, such as a resize or a close, are left to the caller.
            return false;
        // Pad removal also lands here, so pad_removed() has to be called from outside.
        default:
            return false;
    }
}
