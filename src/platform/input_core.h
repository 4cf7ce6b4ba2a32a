#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/action_holds.h"
#include "platform/input.h"
#include "platform/key_bindings.h"
#include "platform/layer.h"

// Bits of the four straight directions; two at right angles make the diagonal.
inline constexpr uint8_t UP_BIT = 1;
inline constexpr uint8_t DOWN_BIT = 2;
inline constexpr uint8_t LEFT_BIT = 4;
inline constexpr uint8_t RIGHT_BIT = 8;

// The directions a stick's position gives, each axis past `dead_zone` one way or the other.
uint8_t stick_directions(double x, double y, double dead_zone);

// What every back end does with its input once it has named it: keys by their binding, the
// pointer, fingers, pad buttons and the scripted holds hold actions through one ActionHolds,
// and every physical event comes out as the game's input events. A back end maps its own
// events onto these calls; it emits key events and pad events of its own through emit().
class InputCore {
  public:
    InputCore();

    // Touch buttons to hit-test, in attach order; owned by the caller.
    void set_buttons(const std::vector<TouchButton*>* buttons) { _buttons = buttons; }

    // A key went down: the action of `binding` (none: nullptr) is held, or pressed again on an
    // auto-repeat, before `key_event` goes out, all one stroke (an auto-repeat stands alone).
    // Keys that combine make the diagonal when two at right angles are held.
    void key_down(const KeyBinding* binding, bool repeat, InputEvent key_event);
    // A key went up: what it held is let go before `key_event` goes out.
    void key_up(int32_t key, InputEvent key_event);

    // The left button on a touch button holds its action as a finger would.
    void mouse_button(bool down, MouseButton button, Vec2 view_point);
    void pointer_motion(Vec2 view_point, Vec2 relative);
    void wheel(bool up);
    void finger_down(int64_t finger, Vec2 view_point);
    void finger_up(int64_t finger, Vec2 view_point);
    void finger_motion(int64_t finger, Vec2 view_point, Vec2 relative);
    // The finger taken back by the system: lets go of what it held, with no left release.
    void finger_cancel(int64_t finger);
    void touch_drag(Vec2 view_point, Vec2 relative);
    // Scripted holds: one a named action, beside whatever else holds it.
    void hold(Action action);
    void release(Action action);
    // FOCUS_LOST, then the release of everything held; all is let go.
    void focus_lost();
    void focus_gained();
    bool has_focus() const { return _has_focus; }
    // A pad went away: FOCUS_LOST, then the release of what the pads held.
    void pad_removed();

    // Parts of a pad's event; the back end begins its stroke first.
    // A d-pad button of direction `bit` went down or up; the d-pad, the stick and the keys each
    // combine their own directions.
    void dpad(uint8_t bit, bool down);
    // The stick now points at `bits`.
    void stick(uint8_t bits);
    // Pad button `button` (below 32) holds `action` while it is down.
    void pad_hold(unsigned button, Action action, bool down);
    // A pad button went down or up, read by the one pad table as every back end reads it: a
    // stroke of its own, the hints turn to the pad's buttons, and a button the game does not
    // read does nothing more.
    void pad_button(PadButton button, bool down);

    void begin_stroke() { _holds.begin_stroke(); }
    void begin_unpaired() { _holds.begin_unpaired(); }
    void emit(const InputEvent& event) { _holds.emit(event); }

    const Input& input() const { return _holds.input(); }
    void set_pad_in_use(bool in_use) { _holds.input().set_pad_in_use(in_use); }
    void set_touch_screen(bool present) { _holds.input().set_touch_screen(present); }
    Vec2 pointer() const { return _pointer; }
    // Events since the last take; the caller hands them to the screen and clears.
    std::vector<InputEvent>& pending() { return _holds.pending(); }

  private:
    // Up, down, left and right of one source, and the action they make together.
    struct Directions {
        uint8_t bits = 0;
        Action action = Action::NONE;
    };
    struct HeldKey {
        int32_t key;
        Action action;
        bool is_arrow;
    };
    struct Finger {
        int64_t id;
        Action action;
    };

    void _steer(Directions& source, uint8_t bits);
    uint8_t _held_arrow_bits() const;
    std::vector<Finger>::iterator _finger(int64_t id);
    void _follow_pointer(Action& held, Vec2 view_point);
    Action _action_at(Vec2 view_point) const;
    void _release_pads();

    ActionHolds _holds;
    std::array<bool, ACTION_COUNT> _script_holds{};
    std::vector<HeldKey> _held_keys;
    Directions _arrows;
    Directions _dpad;
    Directions _stick;
    uint32_t _pad_buttons = 0;  // bits of the held buttons that hold an action
    std::array<Action, 32> _pad_actions{};
    std::vector<Finger> _fingers;
    bool _mouse_down = false;
    Action _mouse_action = Action::NONE;
    const std::vector<TouchButton*>* _buttons = nullptr;
    Vec2 _pointer;
    bool _has_focus = true;
};
