#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/key_bindings.h"
#include "platform/layer.h"
#include "platform/sdl/raw_input.h"
#include "platform/sdl/view_fit.h"

// The default binding table: an SDL key and the action it holds. Arrow keys combine: two held
// at right angles hold the diagonal. The settings file may replace an action's keys.
const std::vector<KeyBinding>& default_key_bindings();
// Keys the game reads on its own, which the settings may bind only as here.
const std::vector<ReservedKey>& reserved_keys();
// The physical key the game reads, OTHER for the rest.
Key key_from_sdl(SDL_Keycode key);

// Turns SDL events (and scripted input, already in view pixels) into the game's input events
// and keeps the held actions. Several sources may hold one action; it is let go when the last
// one does.
class InputTranslator {
  public:
    InputTranslator();

    // Touch buttons to hit-test, in attach order; owned by the caller.
    void set_buttons(const std::vector<TouchButton*>* buttons) { _buttons = buttons; }
    void set_fit(const ViewFit& fit, Vec2 window_size);
    // The binding table in use (the defaults until set); set it while nothing is held.
    void set_key_bindings(std::vector<KeyBinding> bindings) { _bindings = std::move(bindings); }
    const std::vector<KeyBinding>& key_bindings() const { return _bindings; }

    // Hears every call below as it arrives (none: no one listens); owned by the caller.
    void set_recorder(RunRecorder* recorder) { _recorder = recorder; }

    // Returns true when the event was an input event (consumed).
    bool handle(const SDL_Event& event);

    void key_down(SDL_Keycode key, bool repeat, Uint16 modifiers = 0);
    void key_up(SDL_Keycode key);
    void mouse_button(bool down, MouseButton button, Vec2 view_point);
    void pointer_motion(Vec2 view_point, Vec2 relative);
    void wheel(bool up);
    void finger_down(SDL_FingerID finger, Vec2 view_point);
    void finger_up(SDL_FingerID finger, Vec2 view_point);
    void finger_motion(SDL_FingerID finger, Vec2 view_point, Vec2 relative);
    void touch_drag(Vec2 view_point, Vec2 relative);
    void hold(Action action);
    void release(Action action);
    void focus_lost();
    void focus_gained();
    bool has_focus() const { return _has_focus; }
    // B is the way back out of a menu, as Escape is, and then flees in a fight: its key event
    // of Escape comes before its "ui_flee" press.
    void pad_button(SDL_GameControllerButton button, bool down);
    void pad_stick(int axis, int value);
    // A pad was unplugged: as a focus loss, a FOCUS_LOST event, then the release of what the
    // pads held (the keyboard, mouse and fingers keep theirs).
    void pad_removed();

    const Input& input() const { return _input; }
    Vec2 pointer() const { return _pointer; }

    // Events since the last take; the caller hands them to the screen and clears.
    std::vector<InputEvent>& pending() { return _pending; }
    // F11 or Alt+Enter since the last check.
    bool take_fullscreen_toggle();

  private:
    void _note(const RawInput& input) {
        if (_recorder)
            _recorder->raw_input(input);
    }
    void _acquire(Action action);
    void _drop(Action action);
    void _set_combined(Action& current, uint8_t bits);
    void _emit(InputEvent event) {
        event.stroke = _stroke;
        _pending.push_back(event);
    }
    // Every event emitted until the next call shares a new stroke number.
    void _begin_stroke() { _stroke = ++_last_stroke; }
    const KeyBinding* _binding_of(SDL_Keycode key) const;
    void _bind_key_down(const KeyBinding& binding, SDL_Keycode key, bool repeat);
    void _bind_key_up(SDL_Keycode key);
    uint8_t _held_arrow_bits() const;
    Key _key_read(SDL_Keycode key, Action bound) const;
    void _pad_hold(SDL_GameControllerButton button, Action action, bool down);
    void _release_pads();
    void _follow_pointer(Action& held, Vec2 view_point);
    TouchButton* _button_at(Vec2 view_point) const;

    Input _input;
    std::array<int, ACTION_COUNT> _holds{};
    std::array<bool, ACTION_COUNT> _script_holds{};
    std::vector<KeyBinding> _bindings = default_key_bindings();
    struct HeldKey {
        SDL_Keycode key;
        Action action;
        bool is_arrow;
    };
    std::vector<HeldKey> _held_keys;
    uint8_t _arrow_bits = 0;
    Action _arrow_action = Action::NONE;
    uint8_t _dpad_bits = 0;
    Action _dpad_action = Action::NONE;
    Action _stick_action = Action::NONE;
    int _stick_x = 0;
    int _stick_y = 0;
    uint32_t _pad_buttons = 0;  // bits of the held buttons that hold an action
    struct Finger {
        SDL_FingerID id;
        Action action;
    };
    std::vector<Finger> _fingers;
    // The left mouse button on a touch button holds its action as a finger would.
    bool _mouse_down = false;
    Action _mouse_action = Action::NONE;
    uint64_t _stroke = 0;
    uint64_t _last_stroke = 0;
    const std::vector<TouchButton*>* _buttons = nullptr;
    ViewFit _fit;
    Vec2 _window_size{ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT};
    Vec2 _pointer;
    bool _fullscreen_toggle = false;
    bool _has_focus = true;
    std::vector<InputEvent> _pending;
    RunRecorder* _recorder = nullptr;
};
