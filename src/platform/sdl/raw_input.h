#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/types.h"

class InputTranslator;

// One call into the input translator with its arguments as the translator received them:
// key codes, points in view pixels, finger ids, pad buttons. Replaying these calls in order
// goes through the same translation, so it rebuilds the same events and held actions.
struct RawInput {
    enum Kind {
        KEY_DOWN,
        KEY_UP,
        MOUSE_BUTTON,
        POINTER_MOTION,
        WHEEL,
        FINGER_DOWN,
        FINGER_UP,
        FINGER_MOTION,
        TOUCH_DRAG,
        HOLD,
        RELEASE,
        FOCUS_LOST,
        FOCUS_GAINED,
        PAD_BUTTON,
        PAD_STICK,
        PAD_REMOVED,
        CLOSE_REQUEST,
    };
    Kind kind = KEY_DOWN;
    SDL_Keycode key = SDLK_UNKNOWN;
    bool repeat = false;   // KEY_DOWN
    Uint16 modifiers = 0;  // KEY_DOWN
    bool down = false;     // MOUSE_BUTTON, PAD_BUTTON; WHEEL: up
    MouseButton button = MouseButton::LEFT;
    Vec2 point;     // view pixels
    Vec2 relative;  // POINTER_MOTION, FINGER_MOTION, TOUCH_DRAG
    SDL_FingerID finger = 0;
    Action action = Action::NONE;
    int pad_button = 0;  // an SDL_GameControllerButton
    int axis = 0;        // an SDL_GameControllerAxis
    int value = 0;       // PAD_STICK

    bool operator==(const RawInput&) const = default;

    static RawInput make(Kind kind) {
        RawInput input;
        input.kind = kind;
        return input;
    }
    static RawInput keyed(Kind kind, SDL_Keycode key, bool repeat = false, Uint16 modifiers = 0) {
        RawInput input = make(kind);
        input.key = key;
        input.repeat = repeat;
        input.modifiers = modifiers;
        return input;
    }
    // Pointer, finger and drag calls; `down` is a mouse button's or the wheel's direction.
    static RawInput at(Kind kind, Vec2 point, Vec2 relative = {}, SDL_FingerID finger = 0) {
        RawInput input = make(kind);
        input.point = point;
        input.relative = relative;
        input.finger = finger;
        return input;
    }
    static RawInput flagged(Kind kind, bool down) {
        RawInput input = make(kind);
        input.down = down;
        return input;
    }
    static RawInput acting(Kind kind, Action action) {
        RawInput input = make(kind);
        input.action = action;
        return input;
    }
};

// What a recording needs to hear of a run: each translator call, each hand-over of the
// translated events to the screen, and each frame's time step.
class RunRecorder {
  public:
    virtual ~RunRecorder() = default;
    virtual void raw_input(const RawInput& input) = 0;
    virtual void input_delivered() = 0;
    virtual void frame_run(double delta) = 0;
};

// Makes the call `input` stands for.
void apply_raw_input(InputTranslator& translator, const RawInput& input);

// The arguments of a script's "raw" line ("key down 0 Left", "motion 10 20 1 -2", ...) as the
// text after the command word; an error text when they do not read.
std::optional<RawInput> parse_raw_input(std::string_view text, std::string& error);
// The same arguments as text, written into `out` (no allocation); the length, 0 when
// `size` is too small.
size_t format_raw_input(const RawInput& input, char* out, size_t size);

// A key as a script line names it: SDL's name when it reads back as the same key and is safe
// on a line, else its code as 0x hex.
void format_key(SDL_Keycode key, char* out, size_t size);
std::optional<SDL_Keycode> parse_key(std::string_view text);
