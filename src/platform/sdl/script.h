#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/sdl/raw_input.h"
#include "platform/types.h"

// The most frames a script or recording runs: a count, a stamp or a sum of them beyond it is
// refused, so frame counts never overflow (it is over 190 days of game time at 60 fps).
inline constexpr int64_t MAX_SCRIPT_FRAMES = 1'000'000'000;
// The longest wait or tick a line may give.
inline constexpr double MAX_SCRIPT_SECONDS = 1'000'000.0;

// One line of a headless run's script.
enum class ScriptOp {
    WAIT,
    FRAMES,
    HOLD,
    RELEASE,
    ACTION,
    KEY,
    KEYDOWN,
    KEYUP,
    KEYREPEAT,
    CLICK,
    PRESS,
    UNPRESS,
    MOVE,
    WHEEL,
    DRAG,
    TOUCH,
    UNTOUCH,
    SCREENSHOT,
    DUMP,
    QUIT,
    FOCUS_LOST,
    FOCUS_GAINED,
    PAD_ATTACH,
    PAD_DETACH,
    PAD_DOWN,
    PAD_UP,
    PAD_PRESS,
    PAD_AXIS,
    RAW,      // one translator call, handed to the screen at the next deliver or frame
    TICK,     // one frame of `seconds`
    DELIVER,  // hands the translated input to the screen
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::QUIT;
    int64_t line = 0;
    double seconds = 0.0;  // WAIT
    int64_t frames = 0;    // FRAMES
    Action action = Action::NONE;
    SDL_Keycode key = SDLK_UNKNOWN;
    Vec2 point;             // CLICK, PRESS, UNPRESS, MOVE, TOUCH, UNTOUCH
    bool wheel_up = false;  // WHEEL
    double dy = 0.0;        // DRAG
    std::string path;       // SCREENSHOT, DUMP ("-" is standard output)
    int pad_button = 0;     // PAD_DOWN, PAD_UP, PAD_PRESS: an SDL_GameControllerButton
    int pad_axis = 0;       // PAD_AXIS: an SDL_GameControllerAxis
    int pad_value = 0;      // PAD_AXIS: -32768 to 32767
    RawInput raw;           // RAW
    // "@F" before a command: it runs once F frames have run (-1: whenever it comes).
    int64_t at_frame = -1;
};

struct ScriptLine {
    enum Kind { BLANK, COMMAND, ERROR };
    Kind kind = BLANK;
    ScriptCommand command;
    std::string error;  // "script line N: expected ..."
};

// Blank lines and lines holding only a comment (from '#') are BLANK.
ScriptLine parse_script_line(std::string_view line, int64_t line_number);

// Frames the command runs at `fps` (tick, wait, frames and the one-frame presses).
int64_t frames_advanced(const ScriptCommand& command, double fps);

// Frames that cover `seconds` of game time at `fps` (at least that much time), at most
// MAX_SCRIPT_FRAMES.
int64_t frames_for_seconds(double seconds, double fps);

// Reads a whole script; on the first bad line returns false with `error` naming it. A frame
// stamp ("@F") that lies before the frames the lines above it run (at `fps`) is a bad line, and
// so is one that takes the script past MAX_SCRIPT_FRAMES.
bool read_script(std::istream& in, std::vector<ScriptCommand>& commands, std::string& error,
                 double fps = 60.0);
