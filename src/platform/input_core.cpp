/*
 * Turns key, mouse, finger, gamepad and scripted input into action holds and InputEvents, both
 * passed on through _holds. Each source keeps its own record of what it holds, so that a later
 * release lets go of exactly what its press took. Most entry points first open a stroke on _holds,
 * which ties together the events that follow; dpad, stick and pad_hold open none, and pad_button
 * does it before calling them. Arrow keys, direction pad and stick each keep a mask of directions
 * that becomes a single action.
 */
#include "platform/input_core.h"

#include <algorithm>
#include <utility>

namespace {

// Diagonals have no bit of their own: they arise only in combine. pad_button also reads 0 as "not
// a direction".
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
    // Up and right give vertical -1 and horizontal 1, so TABLE[0][2], UI_UP_RIGHT. Left, right and
    // down give 1 and 0, so TABLE[2][1], UI_DOWN.
    int vertical = ((bits & DOWN_BIT) ? 1 : 0) - ((bits & UP_BIT) ? 1 : 0);
    int horizontal = ((bits & RIGHT_BIT) ? 1 : 0) - ((bits & LEFT_BIT) ? 1 : 0);
    static constexpr Action TABLE[3][3] = {
        {Action::UI_UP_LEFT, Action::UI_UP, Action::UI_UP_RIGHT},
        {Action::UI_LEFT, Action::NONE, Action::UI_RIGHT},
        {Action::UI_DOWN_LEFT, Action::UI_DOWN, Action::UI_DOWN_RIGHT},
    };
    return TABLE[vertical + 1][horizontal + 1];
}

}  // namespace

// The comparisons are strict, so a value exactly on the dead zone counts as centred. With a dead
// zone of 0.5, (0.7, -0.6) gives RIGHT_BIT and UP_BIT; negative y is up.
uint8_t stick_directions(double x, double y, double dead_zone) {
    uint8_t bits = 0;
    if (x < -dead_zone)
        bits |= LEFT_BIT;
    if (x > dead_zone)
        bits |= RIGHT_BIT;
    if (y < -dead_zone)
        bits |= UP_BIT;
    if (y > dead_zone)
        bits |= DOWN_BIT;
    return bits;
}

InputCore::InputCore() {
    // Sized once so that steady frames never allocate.
    _held_keys.reserve(32);
    _fingers.reserve(16);
    // The zero value of Action is UI_UP, so an empty slot has to be set to NONE explicitly.
    _pad_actions.fill(Action::NONE);
}

// A source holds one action for its whole mask: adding right to a held up moves it from UI_UP to
// UI_UP_RIGHT instead of holding two actions.
void InputCore::_steer(Directions& source, uint8_t bits) {
    source.bits = bits;
    _holds.move(source.action, combine(bits));
}

void InputCore::dpad(uint8_t bit, bool down) {
    _steer(_dpad, down ? uint8_t(_dpad.bits | bit) : uint8_t(_dpad.bits & ~bit));
}

void InputCore::stick(uint8_t bits) {
    _steer(_stick, bits);
}

// Rebuilt from every held arrow key rather than by clearing one bit, because two keys may share a
// direction: letting go of one must not end it while the other is down.
uint8_t InputCore::_held_arrow_bits() const {
    uint8_t bits = 0;
    for (const HeldKey& held : _held_keys) {
        if (held.is_arrow)
            bits |= direction_bit(held.action);
    }
    return bits;
}

// A key's bound action comes before the key event itself: a screen that lets the action act
// drops the key event of the same stroke (Enter would otherwise choose twice).
void InputCore::key_down(const KeyBinding* binding, bool repeat, InputEvent key_event) {
    if (repeat)
        _holds.begin_unpaired();  // each auto-repeat stands alone
    else
        _holds.begin_stroke();
    if (binding) {
        int32_t key = binding->key;
        // A key already listed takes no second hold, since its single key-up will drop only one.
        bool held = std::any_of(_held_keys.begin(), _held_keys.end(),
                                [key](const HeldKey& h) { return h.key == key; });
        if (held) {
            // Arrow keys repeat their combined direction: with up and right held, either key
            // repeats UI_UP_RIGHT. Opposite keys combine to NONE and repeat nothing.
            Action repeated = binding->is_arrow ? _arrows.action : binding->action;
            if (repeat && repeated != Action::NONE)
                _holds.emit(InputEvent::action_press(repeated, true));
        } else {
            // Reached by a repeat too when the key is not listed, as after focus_lost cleared the
            // list under a key still down; it then counts as a fresh press.
            _held_keys.push_back({key, binding->action, binding->is_arrow});
            if (binding->is_arrow)
                _steer(_arrows, _held_arrow_bits());
            else
                _holds.acquire(binding->action);
        }
    }
    _holds.emit(key_event);
}

void InputCore::key_up(int32_t key, InputEvent key_event) {
    _holds.begin_stroke();
    auto held = std::find_if(_held_keys.begin(), _held_keys.end(),
                             [key](const HeldKey& h) { return h.key == key; });
    // The action dropped is the one recorded at the press. The entry is copied because erasing
    // invalidates it, and erased first so that _held_arrow_bits no longer counts this key.
    if (held != _held_keys.end()) {
        HeldKey gone = *held;
        _held_keys.erase(held);
        if (gone.is_arrow)
            _steer(_arrows, _held_arrow_bits());
        else
            _holds.drop(gone.action);
    }
    _holds.emit(key_event);
}

void InputCore::mouse_button(bool down, MouseButton button, Vec2 view_point) {
    _holds.begin_stroke();
    _pointer = view_point;
    // Only the left button holds touch buttons, and _mouse_down keeps a doubled press or release
    // from changing the hold twice. The mouse event goes out in every case.
    if (button == MouseButton::LEFT && down && !_mouse_down) {
        _mouse_down = true;
        _mouse_action = _action_at(view_point);
        _holds.acquire(_mouse_action);
    } else if (button == MouseButton::LEFT && !down && _mouse_down) {
        _mouse_down = false;
        _holds.move(_mouse_action, Action::NONE);
    }
    _holds.emit(InputEvent::mouse(down ? InputType::MOUSE_PRESS : InputType::MOUSE_RELEASE,
                                  view_point, button));
}

Action InputCore::_action_at(Vec2 view_point) const {
    if (!_buttons)
        return Action::NONE;
    // The last attached lies on top.
    for (auto it = _buttons->rbegin(); it != _buttons->rend(); ++it) {
        // Null and hidden entries are passed over, but a visible button with action NONE still
        // covers those beneath it.
        const TouchButton* button = *it;
        if (button && button->visible && button->rect().contains(view_point))
            return button->action;
    }
    return Action::NONE;
}

// Sliding from one touch button onto the next follows the pointer; off every button, nothing
// is held.
void InputCore::_follow_pointer(Action& held, Vec2 view_point) {
    _holds.move(held, _action_at(view_point));
}

void InputCore::pointer_motion(Vec2 view_point, Vec2 relative) {
    _holds.begin_stroke();
    _pointer = view_point;
    if (_mouse_down)
        _follow_pointer(_mouse_action, view_point);
    InputEvent event = InputEvent::mouse(InputType::POINTER_MOTION, view_point);
    event.relative = relative;
    _holds.emit(event);
}

void InputCore::wheel(bool up) {
    _holds.begin_stroke();
    // A wheel turn brings no position, so the last known pointer position stands in.
    _holds.emit(InputEvent::mouse(up ? InputType::WHEEL_UP : InputType::WHEEL_DOWN, _pointer));
}

std::vector<InputCore::Finger>::iterator InputCore::_finger(int64_t id) {
    return std::find_if(_fingers.begin(), _fingers.end(),
                        [id](const Finger& f) { return f.id == id; });
}

void InputCore::finger_down(int64_t finger, Vec2 view_point) {
    // A finger on the screen: whatever the back end knew at start, there is a touch screen.
    _holds.input().set_touch_screen(true);
    _holds.begin_stroke();
    _pointer = view_point;
    // A finger id seen again without its up: let go of what it held first.
    auto known = _finger(finger);
    if (known != _fingers.end()) {
        Action old = known->action;
        _fingers.erase(known);
        _holds.drop(old);
    }
    Action action = _action_at(view_point);
    // Recorded even when the action is NONE, so that the finger can slide onto a button later and
    // its finger_up is recognised.
    _fingers.push_back({finger, action});
    _holds.acquire(action);
    _holds.emit(InputEvent::mouse(InputType::MOUSE_PRESS, view_point));
}

void InputCore::finger_up(int64_t finger, Vec2 view_point) {
    auto known = _finger(finger);
    // A finger that went down before a focus loss was already let go.
    if (known == _fingers.end())
        return;
    _holds.begin_stroke();
    _pointer = view_point;
    // What is dropped is the finger's recorded action, whatever button lies under the point of
    // release.
    Action action = known->action;
    _fingers.erase(known);
    _holds.drop(action);
    _holds.emit(InputEvent::mouse(InputType::MOUSE_RELEASE, view_point));
}

void InputCore::finger_motion(int64_t finger, Vec2 view_point, Vec2 relative) {
    _holds.begin_stroke();
    _pointer = view_point;
    auto known = _finger(finger);
    // A finger without a record holds nothing, yet its drag is still reported.
    if (known != _fingers.end())
        _follow_pointer(known->action, view_point);
    _holds.emit(InputEvent::touch_drag(view_point, relative));
}

void InputCore::finger_cancel(int64_t finger) {
    auto known = _finger(finger);
    if (known == _fingers.end())
        return;
    _holds.begin_stroke();
    // The screens hear of it before the hold goes, so the act's release is no tap.
    _holds.emit(InputEvent::mouse(InputType::TOUCH_CANCEL, _pointer));
    Action action = known->action;
    _fingers.erase(known);
    _holds.drop(action);
}

void InputCore::touch_drag(Vec2 view_point, Vec2 relative) {
    _holds.begin_stroke();
    _holds.emit(InputEvent::touch_drag(view_point, relative));
}

// _script_holds lets each action be held once: a second hold, or a release without a hold, does
// nothing, so acquire and drop stay paired.
void InputCore::hold(Action action) {
    if (action == Action::NONE || _script_holds[static_cast<size_t>(action)])
        return;
    _holds.begin_stroke();
    _script_holds[static_cast<size_t>(action)] = true;
    _holds.acquire(action);
}

void InputCore::release(Action action) {
    if (action == Action::NONE || !_script_holds[static_cast<size_t>(action)])
        return;
    _holds.begin_stroke();
    _script_holds[static_cast<size_t>(action)] = false;
    _holds.drop(action);
}

// The focus-lost event comes first, so that a screen knows the releases after it were made by
// letting go, not by the player.
void InputCore::focus_lost() {
    _holds.begin_unpaired();
    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    _holds.emit(lost);
    // This lets go of everything at once, so the records below are reset directly, not dropped one
    // by one. Each source's record must be cleared here, or a later release would drop a hold that
    // is already gone.
    _holds.release_all();
    _script_holds.fill(false);
    _held_keys.clear();
    _fingers.clear();
    _arrows = {};
    _dpad = {};
    _stick = {};
    _pad_buttons = 0;
    _pad_actions.fill(Action::NONE);
    _mouse_down = false;
    _mouse_action = Action::NONE;
    _has_focus = false;
}

void InputCore::focus_gained() {
    _holds.begin_unpaired();
    _has_focus = true;
    InputEvent event;
    event.type = InputType::FOCUS_GAINED;
    _holds.emit(event);
}

void InputCore::pad_hold(unsigned button, Action action, bool down) {
    // Also keeps the shift below within the slots of _pad_actions.
    if (button >= _pad_actions.size())
        return;
    const uint32_t bit = 1U << button;
    // A button reported again in the state it already has changes nothing.
    if (down == ((_pad_buttons & bit) != 0))
        return;
    if (down) {
        _pad_buttons |= bit;
        _pad_actions[button] = action;
        _holds.acquire(action);
    } else {
        _pad_buttons &= ~bit;
        // Drops the action stored at the press and empties the slot; the `action` argument counts
        // only when going down.
        _holds.drop(std::exchange(_pad_actions[button], Action::NONE));
    }
}

void InputCore::_release_pads() {
    _steer(_dpad, 0);
    _steer(_stick, 0);
    for (unsigned i = 0; i < _pad_actions.size(); ++i) {
        if (_pad_buttons & (1U << i))
            pad_hold(i, _pad_actions[i], false);
    }
}

// Sends FOCUS_LOST first, as focus_lost does, so that screens don't take the releases for the
// player's. Only the gamepad's holds go: keys, mouse and fingers keep theirs, and _has_focus stays
// as it is.
void InputCore::pad_removed() {
    _holds.begin_unpaired();
    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    _holds.emit(lost);
    _release_pads();
}

void InputCore::pad_button(PadButton button, bool down) {
    _holds.begin_stroke();
    // Set before the lookup, so a button without a binding counts as gamepad use too.
    set_pad_in_use(true);
    const DefaultPadButton* entry = pad_binding(button);
    if (!entry)
        return;
    // Directions go through the _dpad mask, so two held buttons make a diagonal, which separate
    // pad_hold calls would not.
    if (const uint8_t bit = direction_bit(entry->action)) {
        dpad(bit, down);
        return;
    }
    // The way back's Escape names the action it holds, so the game takes it for a way back,
    // not a pause.
    if (entry->is_back && down)
        _holds.emit(InputEvent::key_down(Key::ESCAPE, false, entry->action));
    // For a way back, Escape encloses the action: its key-down comes before the hold, its key-up
    // after the drop, all in one stroke.
    pad_hold(static_cast<unsigned>(button), entry->action, down);
    if (entry->is_back && !down)
        _holds.emit(InputEvent::key_up(Key::ESCAPE, entry->action));
}
