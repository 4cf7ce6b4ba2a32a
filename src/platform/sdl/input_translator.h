#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/input_core.h"
#include "platform/key_bindings.h"
#include "platform/layer.h"
#include "platform/sdl/raw_input.h"
#include "platform/sdl/view_fit.h"

// The default binding table, the game's one table of default keys by their SDL codes: an SDL
// key and the action it holds. Arrow keys combine: two held at right angles hold the diagonal.
// The settings file may replace an action's keys.
const std::vector<KeyBinding>& default_key_bindings();
// The pad button of the game's pad table that an SDL button is; nullopt for the rest.
std::optional<PadButton> pad_button_from_sdl(SDL_GameControllerButton button);
// Keys the game reads on its own, which the settings may bind only as here.
const std::vector<ReservedKey>& reserved_keys();
// The physical key the game reads, OTHER for the rest.
Key key_from_sdl(SDL_Keycode key);

// Turns SDL events (and scripted input, already in view pixels) into the game's input events
// and keeps the held actions. Several sources may hold one action; it is let go when the last
// one does.
class InputTranslator {
  public:
    // Touch buttons to hit-test, in attach order; owned by the caller.
    void set_buttons(const std::vector<TouchButton*>* buttons) { _core.set_buttons(buttons); }
    // Whether the device has a touch screen, for the hints' words; a finger also tells.
    void set_touch_screen(bool present) { _core.set_touch_screen(present); }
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
    // The window's close, asked of a screen that has a question first.
    void close_requested();
    bool has_focus() const { return _core.has_focus(); }
    // B is the way back out of a menu, as Escape is, and then flees in a fight: its key event
    // of Escape comes before its "ui_flee" press.
    void pad_button(SDL_GameControllerButton button, bool down);
    void pad_stick(int axis, int value);
    // A pad was unplugged: as a focus loss, a FOCUS_LOST event, then the release of what the
    // pads held (the keyboard, mouse and fingers keep theirs).
    void pad_removed();

    const Input& input() const { return _core.input(); }
    Vec2 pointer() const { return _core.pointer(); }

    // Events since the last take; the caller hands them to the screen and clears.
    std::vector<InputEvent>& pending() { return _core.pending(); }
    // F11 or Alt+Enter since the last check.
    bool take_fullscreen_toggle();

  private:
    void _note(const RawInput& input) {
        if (_recorder)
            _recorder->raw_input(input);
    }
    const KeyBinding* _binding_of(SDL_Keycode key) const;
    Key _key_read(SDL_Keycode key, Action bound) const;

    InputCore _core;
    std::vector<KeyBinding> _bindings = default_key_bindings();
    int _stick_x = 0;
    int _stick_y = 0;
    ViewFit _fit;
    Vec2 _window_size{ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT};
    bool _fullscreen_toggle = false;
    RunRecorder* _recorder = nullptr;
};
