#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/input_core.h"
#include "platform/layer.h"

// The DOM's name of a key of the default table ("Up" is "ArrowUp", "Keypad +" "NumpadAdd",
// "K" "k"), as the page names the keys it sends; "" for a name it has none for.
std::string dom_key_name(std::string_view name);

// Turns the page's input (keys by their DOM names, pointers and fingers already in view
// pixels, gamepads) into the game's input events, and keeps the held actions. Keys and pad
// buttons are read by the game's one default table, as on the desktop. Several sources may
// hold one action; it is let go when the last one does.
class WebInput {
  public:
    // Touch buttons to hit-test, in attach order; owned by the caller.
    void set_buttons(const std::vector<TouchButton*>* buttons) { _core.set_buttons(buttons); }

    // `name`: the DOM's key name ("ArrowUp", "Enter", "Escape", "PageUp", "Shift", ...),
    // "Numpad8" and the like for the keypad, "Space", or a single lower-case letter; any other
    // is a key the game does not read.
    void key_down(std::string_view name, bool repeat, bool alt);
    void key_up(std::string_view name);
    void mouse_button(bool down, MouseButton button, Vec2 view_point) {
        _core.set_pad_in_use(false);
        _core.mouse_button(down, button, view_point);
    }
    void pointer_motion(Vec2 view_point, Vec2 relative) {
        _core.pointer_motion(view_point, relative);
    }
    void wheel(bool up) { _core.wheel(up); }
    void finger_down(int finger, Vec2 view_point) {
        _core.set_pad_in_use(false);
        _core.finger_down(finger, view_point);
    }
    void finger_up(int finger, Vec2 view_point) { _core.finger_up(finger, view_point); }
    void finger_motion(int finger, Vec2 view_point, Vec2 relative) {
        _core.finger_motion(finger, view_point, relative);
    }
    void finger_cancel(int finger) { _core.finger_cancel(finger); }
    // `button`: its index in the browser's standard gamepad layout (PadButton's numbers).
    void pad_button(int button, bool down);
    // The left stick, each axis from -1 to 1.
    void pad_stick(double x, double y);
    // Whether the device has a touch screen, before any finger lands: the hints say "Tap" there.
    void set_touch_screen(bool present) { _core.set_touch_screen(present); }
    void focus_lost() { _core.focus_lost(); }
    void focus_gained() { _core.focus_gained(); }
    bool has_focus() const { return _core.has_focus(); }

    const Input& input() const { return _core.input(); }
    Vec2 pointer() const { return _core.pointer(); }
    // Events since the last take; the caller hands them to the screen and clears.
    std::vector<InputEvent>& pending() { return _core.pending(); }

  private:
    InputCore _core;
};
