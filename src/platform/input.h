#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/types.h"

// The named input actions; keys, gamepad buttons and touch buttons are bound to them.
enum class Action {
    UI_UP,
    UI_DOWN,
    UI_LEFT,
    UI_RIGHT,
    UI_UP_LEFT,
    UI_UP_RIGHT,
    UI_DOWN_LEFT,
    UI_DOWN_RIGHT,
    UI_ACTION,
    UI_FLEE,
    UI_SPELLS,
    UI_PAUSE,
    UI_MUTE,
    UI_VOLUME_DOWN,
    UI_VOLUME_UP,
    UI_LOG,
    NONE,
};
inline constexpr size_t ACTION_COUNT = static_cast<size_t>(Action::NONE);

// "ui_up", ... "ui_action", "ui_flee", "ui_spells", "ui_pause", "ui_mute", "ui_volume_down",
// "ui_volume_up", "ui_log"; "" for NONE.
std::string_view action_name(Action action);
std::optional<Action> action_from_name(std::string_view name);

// The physical keys the game reads itself; every other key arrives as OTHER.
enum class Key {
    ESCAPE,
    S,
    SPACE,
    ENTER,
    KP_ENTER,
    Y,
    N,
    F,
    E,
    F11,
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    MODIFIER,  // Shift, Control, Alt, GUI and the like: never a key press of their own
    OTHER,
};

enum class InputType {
    KEY_DOWN,
    KEY_UP,
    ACTION_PRESS,
    ACTION_RELEASE,
    MOUSE_PRESS,
    MOUSE_RELEASE,
    WHEEL_UP,
    WHEEL_DOWN,
    POINTER_MOTION,
    TOUCH_DRAG,
    FOCUS_LOST,
    FOCUS_GAINED,
    // A touch the system took back (a gesture of its own, a call): no release follows, and
    // nothing it pressed counts as a tap.
    TOUCH_CANCEL,
    // The window is asked to close while the screen has a question to ask first
    // (Screen::asks_before_closing).
    CLOSE_REQUEST,
};

enum class MouseButton { LEFT, RIGHT, OTHER };

struct InputEvent {
    InputType type = InputType::KEY_DOWN;
    Key key = Key::OTHER;
    bool repeat = false;  // an auto-repeat key-down or action press
    // The named action; on a key event, the action that key is bound to (NONE if unbound), so
    // that a screen reading the key itself can leave a bound key to its action.
    Action action = Action::NONE;
    MouseButton button = MouseButton::LEFT;
    Vec2 position;  // view pixels, for mouse, wheel, motion and drag events
    Vec2 relative;  // movement, for motion and touch drags
    // Events that one physical press or release gave (Enter's key-down and its "ui_action"
    // press, a finger's press and the button action it holds) share a number, so that a
    // screen can let one of them act and drop the others; 0 for events without a sibling.
    uint64_t stroke = 0;

    bool is_key_down(Key k) const { return type == InputType::KEY_DOWN && key == k; }
    bool is_key_up(Key k) const { return type == InputType::KEY_UP && key == k; }
    bool is_action_press(Action a) const {
        return type == InputType::ACTION_PRESS && action == a && !repeat;
    }
    bool is_action_release(Action a) const {
        return type == InputType::ACTION_RELEASE && action == a;
    }
    bool is_left_press() const {
        return type == InputType::MOUSE_PRESS && button == MouseButton::LEFT;
    }
    bool is_left_release() const {
        return type == InputType::MOUSE_RELEASE && button == MouseButton::LEFT;
    }

    static InputEvent key_down(Key k, bool is_repeat = false, Action bound = Action::NONE) {
        InputEvent e;
        e.type = InputType::KEY_DOWN;
        e.key = k;
        e.repeat = is_repeat;
        e.action = bound;
        return e;
    }
    static InputEvent key_up(Key k, Action bound = Action::NONE) {
        InputEvent e;
        e.type = InputType::KEY_UP;
        e.key = k;
        e.action = bound;
        return e;
    }
    static InputEvent action_press(Action a, bool is_repeat = false) {
        InputEvent e;
        e.type = InputType::ACTION_PRESS;
        e.action = a;
        e.repeat = is_repeat;
        return e;
    }
    static InputEvent action_release(Action a) {
        InputEvent e;
        e.type = InputType::ACTION_RELEASE;
        e.action = a;
        return e;
    }
    static InputEvent mouse(InputType t, Vec2 pos, MouseButton b = MouseButton::LEFT) {
        InputEvent e;
        e.type = t;
        e.position = pos;
        e.button = b;
        return e;
    }
    static InputEvent touch_drag(Vec2 pos, Vec2 rel) {
        InputEvent e;
        e.type = InputType::TOUCH_DRAG;
        e.position = pos;
        e.relative = rel;
        return e;
    }
};

// Which named actions are held right now; the back end keeps it, the game polls it.
class Input {
  public:
    bool is_action_pressed(Action action) const {
        return action != Action::NONE && _held[static_cast<size_t>(action)];
    }
    void set_action(Action action, bool held) {
        if (action != Action::NONE)
            _held[static_cast<size_t>(action)] = held;
    }
    void release_all() { _held.fill(false); }
    // The last press came from a gamepad (not a key, the mouse or a finger): hints name its
    // buttons.
    bool pad_in_use() const { return _pad_in_use; }
    void set_pad_in_use(bool in_use) { _pad_in_use = in_use; }
    // The device has a touch screen (the back end found one, or a finger touched): hints say
    // "tap"; without one they say "click".
    bool touch_screen() const { return _touch_screen; }
    void set_touch_screen(bool present) { _touch_screen = present; }

  private:
    std::array<bool, ACTION_COUNT> _held{};
    bool _pad_in_use = false;
    bool _touch_screen = false;
};
