#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/layer.h"

// Buttons of the browser's standard gamepad layout that the game reads.
enum class PadButton {
    A = 0,
    B = 1,
    START = 9,
    DPAD_UP = 12,
    DPAD_DOWN = 13,
    DPAD_LEFT = 14,
    DPAD_RIGHT = 15
};

// Turns the page's input (keys by their DOM names, pointers and fingers already in view
// pixels, gamepads) into the game's input events, and keeps the held actions. Bindings match
// the desktop's. Several sources may hold one action; it is let go when the last one does.
class WebInput {
  public:
    WebInput();

    // Touch buttons to hit-test, in attach order; owned by the caller.
    void set_buttons(const std::vector<TouchButton*>* buttons) { _buttons = buttons; }

    // `name`: the DOM's key name ("ArrowUp", "Enter", "Escape", "PageUp", "Shift", ...),
    // "Numpad8" and the like for the keypad, "Space", or a single lower-case letter; any other
    // is a key the game does not read.
    void key_down(std::string_view name, bool repeat, bool alt);
    void key_up(std::string_view name);
    void mouse_button(bool down, MouseButton button, Vec2 view_point);
    void pointer_motion(Vec2 view_point, Vec2 relative);
    void wheel(bool up);
    void finger_down(int finger, Vec2 view_point);
    void finger_up(int finger, Vec2 view_point);
    void finger_motion(int finger, Vec2 view_point, Vec2 relative);
    void pad_button(int button, bool down);
    // The left stick, each axis from -1 to 1.
    void pad_stick(double x, double y);
    void focus_lost();
    void focus_gained();

    const Input& input() const { return _input; }
    Vec2 pointer() const { return _pointer; }
    // Events since the last take; the caller hands them to the screen and clears.
    std::vector<InputEvent>& pending() { return _pending; }

  private:
    // Up, down, left and right of one source, and the action they make together.
    struct Directions {
        uint8_t bits = 0;
        Action action = Action::NONE;
    };
    struct Finger {
        int id;
        Action action;
    };
    struct HeldKey {
        std::string_view name;  // points into the binding table
        Action action;
    };

    void _acquire(Action action);
    void _drop(Action action);
    void _steer(Directions& source, uint8_t bits);
    void _emit(InputEvent event) {
        event.stroke = _stroke;
        _pending.push_back(event);
    }
    // Every event emitted until the next call shares a new stroke number.
    void _begin_stroke() { _stroke = ++_last_stroke; }
    void _bind_key_down(std::string_view name, bool repeat);
    void _bind_key_up(std::string_view name);
    void _follow_pointer(Action& held, Vec2 view_point);
    void _let_go_of_finger(std::vector<Finger>::iterator finger);
    TouchButton* _button_at(Vec2 view_point) const;

    Input _input;
    std::array<int, ACTION_COUNT> _holds{};
    std::vector<HeldKey> _held_keys;
    Directions _arrows;
    Directions _dpad;
    Directions _stick;
    bool _pad_a = false;
    std::vector<Finger> _fingers;
    bool _mouse_down = false;
    Action _mouse_action = Action::NONE;
    uint64_t _stroke = 0;
    uint64_t _last_stroke = 0;
    const std::vector<TouchButton*>* _buttons = nullptr;
    Vec2 _pointer;
    std::vector<InputEvent> _pending;
};
