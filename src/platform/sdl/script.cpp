/*
 * Turns the lines of a text script into checked commands and counts the frames they take. A table
 * gives each command word its operation and the form of its arguments; the line parser looks the
 * word up, checks the arguments by that form and fills the fields that belong to it. The script
 * reader runs the parser over a whole stream, holds each '@' stamp against a running frame count
 * and stops at the first bad line. Reading a recording uses the same line parser and frame count
 * with stricter rules of its own. No state is kept between calls, so a line parses the same
 * wherever it stands.
 */
#include "platform/sdl/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <istream>
#include <optional>
#include <vector>

#include "platform/sdl/script_words.h"

namespace {

// How each command's arguments read.
enum class Args { NONE, SECONDS, COUNT, ACTION, KEY, POINT, WHEEL, REAL, PATH, FOCUS, PAD, RAW };

// `op` is what the command becomes unless its arguments decide otherwise: 'focus' and 'pad'
// replace it once they are read.
struct CommandForm {
    std::string_view name;
    ScriptOp op;
    Args args;
};

// The size is written out, so a new row has to raise it. The list in the "unknown command" message
// is kept by hand and needs the new name too.
constexpr std::array<CommandForm, 25> COMMANDS{{
    {"wait", ScriptOp::WAIT, Args::SECONDS},
    {"frames", ScriptOp::FRAMES, Args::COUNT},
    {"hold", ScriptOp::HOLD, Args::ACTION},
    {"release", ScriptOp::RELEASE, Args::ACTION},
    {"action", ScriptOp::ACTION, Args::ACTION},
    {"key", ScriptOp::KEY, Args::KEY},
    {"keydown", ScriptOp::KEYDOWN, Args::KEY},
    {"keyup", ScriptOp::KEYUP, Args::KEY},
    {"keyrepeat", ScriptOp::KEYREPEAT, Args::KEY},
    {"click", ScriptOp::CLICK, Args::POINT},
    {"press", ScriptOp::PRESS, Args::POINT},
    {"unpress", ScriptOp::UNPRESS, Args::POINT},
    {"move", ScriptOp::MOVE, Args::POINT},
    {"wheel", ScriptOp::WHEEL, Args::WHEEL},
    {"drag", ScriptOp::DRAG, Args::REAL},
    {"touch", ScriptOp::TOUCH, Args::POINT},
    {"untouch", ScriptOp::UNTOUCH, Args::POINT},
    {"screenshot", ScriptOp::SCREENSHOT, Args::PATH},
    {"dump", ScriptOp::DUMP, Args::PATH},
    {"quit", ScriptOp::QUIT, Args::NONE},
    {"focus", ScriptOp::FOCUS_LOST, Args::FOCUS},
    {"pad", ScriptOp::PAD_PRESS, Args::PAD},
    {"raw", ScriptOp::RAW, Args::RAW},
    {"tick", ScriptOp::TICK, Args::SECONDS},
    {"deliver", ScriptOp::DELIVER, Args::NONE},
}};

// The text follows "'NAME' expects" in a message. Its limits and names are written by hand, so a
// change to MAX_SCRIPT_SECONDS, MAX_SCRIPT_FRAMES or the actions has to be made here as well.
std::string_view expectation(Args args) {
    switch (args) {
        case Args::NONE:
            return "nothing";
        case Args::SECONDS:
            return "a number of seconds (0 or more, at most 1000000)";
        case Args::COUNT:
            return "a whole number of frames (0 or more, at most 1000000000)";
        case Args::ACTION:
            return "an action name (ui_up, ui_down, ui_left, ui_right, ui_up_left, "
                   "ui_up_right, ui_down_left, ui_down_right, ui_action, ui_flee, ui_spells, "
                   "ui_pause, ui_mute, ui_volume_down, ui_volume_up, ui_log)";
        case Args::KEY:
            return "a key name as SDL names keys (Escape, S, Space, Return, Keypad Enter, ...)";
        case Args::POINT:
            return "two numbers X Y in view pixels";
        case Args::WHEEL:
            return "'up' or 'down'";
        case Args::REAL:
            return "a number";
        case Args::PATH:
            return "a file name (or - for standard output)";
        case Args::FOCUS:
            return "'lost' or 'gained'";
        case Args::PAD:
            return "'attach', 'detach', 'down B', 'up B', 'press B' (B a button as SDL names "
                   "them: a, b, x, y, start, leftshoulder, dpup, ...) or 'axis A V' (A leftx, "
                   "lefty, ...; V from -32768 to 32767)";
        case Args::RAW:
            return "a translator call";
    }
    return "";
}

}  // namespace

// Both readers check '@' stamps against this count, so an operation that lets a frame pass must be
// listed here, or every later stamp is off. `fps` matters to WAIT alone; TICK is one frame
// whatever its seconds say.
int64_t frames_advanced(const ScriptCommand& command, double fps) {
    switch (command.op) {
        case ScriptOp::WAIT:
            return frames_for_seconds(command.seconds, fps);
        case ScriptOp::FRAMES:
            return command.frames;
        case ScriptOp::ACTION:
        case ScriptOp::KEY:
        case ScriptOp::CLICK:
        case ScriptOp::PAD_PRESS:
        case ScriptOp::TICK:
            return 1;
        default:
            return 0;
    }
}

// Rounds up, so a short wait still lasts a frame: 0.01 s at 60 fps is 0.6 frames and gives 1.
int64_t frames_for_seconds(double seconds, double fps) {
    if (seconds <= 0.0 || fps <= 0.0)
        return 0;
    // The tolerance keeps 0.4 s at 60 fps at 24 frames despite rounding.
    const double frames = std::ceil(seconds * fps - 1e-6);
    // Compared as doubles before the cast, because casting a double that int64_t cannot hold is
    // undefined.
    return frames >= double(MAX_SCRIPT_FRAMES) ? MAX_SCRIPT_FRAMES : static_cast<int64_t>(frames);
}

// A blank or comment line returns the result as it was made, neither COMMAND nor ERROR, and
// callers skip it. `command` is meant to be read only when the kind is COMMAND.
ScriptLine parse_script_line(std::string_view line, int64_t line_number) {
    ScriptLine result;
    size_t hash = line.find('#');
    std::string_view text = trim(hash == std::string_view::npos ? line : line.substr(0, hash));
    if (text.empty())
        return result;

    auto fail = [&](std::string what) {
        result.kind = ScriptLine::ERROR;
        // The line is foreign text: what the message quotes of it must not act on a terminal.
        result.error = "script line " + std::to_string(line_number) + ": " + printable(what);
        return result;
    };

    // "@F" stamps the command with the frame it runs at.
    int64_t at_frame = -1;
    // One stamp is read at most: in "@5 @6 quit" the second is taken for a command name and
    // refused.
    if (text[0] == '@') {
        size_t end = text.find_first_of(" \t");
        // For "@12 key S" the blank is at 3, so two characters from 1 give "12". Without a blank
        // the whole rest is taken, and the next check refuses the line for want of a command.
        auto stamp = to_count(text.substr(1, end == std::string_view::npos ? end : end - 1));
        if (!stamp || *stamp > MAX_SCRIPT_FRAMES || end == std::string_view::npos)
            return fail(
                "'@' expects a frame number (0 or more, at most 1000000000) and a "
                "command after it");
        at_frame = *stamp;
        text = trim(text.substr(end));
    }

    std::vector<std::string_view> words = split(text);
    std::string_view name = words[0];
    const CommandForm* form = nullptr;
    for (const auto& candidate : COMMANDS) {
        if (candidate.name == name)
            form = &candidate;
    }
    if (!form) {
        std::string what("unknown command '");
        what.append(name);
        return fail(what +
                    "'; expected one of wait, frames, hold, release, action, key, keydown, "
                    "keyup, keyrepeat, click, press, unpress, move, wheel, drag, touch, "
                    "untouch, screenshot, dump, quit, focus, pad, raw, tick, deliver");
    }
    // Uses `form`, so it may be called only once the name has been found in the table.
    auto bad = [&]() {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chained form.
        std::string what;
        what.append("'").append(name).append("' expects ").append(expectation(form->args));
        // `text` begins with the name, so cutting off its length leaves the arguments as they were
        // typed.
        what.append(", got '").append(trim(text.substr(name.size()))).append("'");
        return fail(std::move(what));
    };

    ScriptCommand& cmd = result.command;
    cmd.op = form->op;
    cmd.line = line_number;
    cmd.at_frame = at_frame;
    // Each case checks this count before it reads words[1] or beyond, which is what keeps those
    // reads in bounds.
    size_t argc = words.size() - 1;
    switch (form->args) {
        case Args::NONE:
            if (argc != 0)
                return bad();
            break;
        case Args::SECONDS: {
            auto value = argc == 1 ? to_real(words[1]) : std::nullopt;
            // Shared by 'wait' and 'tick'. The upper limit also keeps the product of seconds and
            // frame rate in a sane range.
            if (!value || *value < 0.0 || *value > MAX_SCRIPT_SECONDS)
                return bad();
            cmd.seconds = *value;
            break;
        }
        case Args::COUNT: {
            auto value = argc == 1 ? to_count(words[1]) : std::nullopt;
            if (!value || *value > MAX_SCRIPT_FRAMES)
                return bad();
            cmd.frames = *value;
            break;
        }
        case Args::ACTION: {
            auto action = argc == 1 ? action_from_name(words[1]) : std::nullopt;
            if (!action)
                return bad();
            cmd.action = *action;
            break;
        }
        case Args::KEY: {
            // The rest of the line: SDL's names may hold spaces ("Keypad Enter", "Left Shift").
            if (argc == 0)
                return bad();
            // Copied into a string because SDL wants a terminated one, which a view into the line
            // is not. SDL answers SDLK_UNKNOWN for a name it does not know.
            cmd.key = SDL_GetKeyFromName(std::string(trim(text.substr(name.size()))).c_str());
            if (cmd.key == SDLK_UNKNOWN)
                return bad();
            break;
        }
        case Args::POINT: {
            auto x = argc == 2 ? to_real(words[1]) : std::nullopt;
            auto y = argc == 2 ? to_real(words[2]) : std::nullopt;
            if (!x || !y)
                return bad();
            cmd.point = {*x, *y};
            break;
        }
        case Args::WHEEL:
            if (argc != 1 || (words[1] != "up" && words[1] != "down"))
                return bad();
            cmd.wheel_up = words[1] == "up";
            break;
        case Args::REAL: {
            auto value = argc == 1 ? to_real(words[1]) : std::nullopt;
            if (!value)
                return bad();
            cmd.dy = *value;
            break;
        }
        case Args::PATH:
            // The rest of the line, so a file name may hold spaces.
            if (argc == 0)
                return bad();
            cmd.path = std::string(trim(text.substr(name.size())));
            break;
        case Args::FOCUS:
            if (argc != 1 || (words[1] != "lost" && words[1] != "gained"))
                return bad();
            // The table names FOCUS_LOST for both forms, so the operation is always set anew from
            // the word.
            cmd.op = words[1] == "lost" ? ScriptOp::FOCUS_LOST : ScriptOp::FOCUS_GAINED;
            break;
        case Args::PAD: {
            // A bare 'pad' gets an empty verb, which matches none of the forms and falls to the
            // error at the end.
            std::string_view verb = argc >= 1 ? words[1] : std::string_view();
            // The count is part of the condition, so "pad attach 1" is refused rather than having
            // its extra word ignored.
            if ((verb == "attach" || verb == "detach") && argc == 1) {
                cmd.op = verb == "attach" ? ScriptOp::PAD_ATTACH : ScriptOp::PAD_DETACH;
                break;
            }
            if ((verb == "down" || verb == "up" || verb == "press") && argc == 2) {
                SDL_GameControllerButton button =
                    SDL_GameControllerGetButtonFromString(std::string(words[2]).c_str());
                if (button == SDL_CONTROLLER_BUTTON_INVALID)
                    return bad();
                cmd.op = verb == "down" ? ScriptOp::PAD_DOWN
                         : verb == "up" ? ScriptOp::PAD_UP
                                        : ScriptOp::PAD_PRESS;
                cmd.pad_button = button;
                break;
            }
            if (verb == "axis" && argc == 3) {
                SDL_GameControllerAxis axis =
                    SDL_GameControllerGetAxisFromString(std::string(words[2]).c_str());
                auto value = to_real(words[3]);
                // The range is that of SDL's signed 16-bit axis values. The comparison with floor
                // refuses fractions such as 1.5, which the cast to int would cut to 1 unseen.
                if (axis == SDL_CONTROLLER_AXIS_INVALID || !value || *value < -32768 ||
                    *value > 32767 || *value != std::floor(*value))
                    return bad();
                cmd.op = ScriptOp::PAD_AXIS;
                cmd.pad_axis = axis;
                cmd.pad_value = static_cast<int>(*value);
                break;
            }
            return bad();
        }
        case Args::RAW: {
            std::string expected;
            // parse_raw_input sets `expected` when it fails. What was wanted depends on the call,
            // so the message is built here rather than by bad().
            auto raw = parse_raw_input(text.substr(name.size()), expected);
            if (!raw) {
                std::string what;
                what.append("'raw' expects ").append(expected).append(", got '");
                what.append(trim(text.substr(name.size()))).append("'");
                return fail(std::move(what));
            }
            cmd.raw = *raw;
            break;
        }
    }
    // Set last, so no early return can pass off a half-filled command as a whole one.
    result.kind = ScriptLine::COMMAND;
    return result;
}

// Appends to `commands`. After a false return it holds the commands above the bad line, and
// `error` says what stopped the reading.
bool read_script(std::istream& in, std::vector<ScriptCommand>& commands, std::string& error,
                 double fps) {
    std::string line;
    int64_t number = 0;
    int64_t frames = 0;
    while (std::getline(in, line)) {
        ++number;
        ScriptLine parsed = parse_script_line(line, number);
        if (parsed.kind == ScriptLine::ERROR) {
            error = parsed.error;
            return false;
        }
        if (parsed.kind != ScriptLine::COMMAND)
            continue;
        const ScriptCommand& command = parsed.command;
        if (command.at_frame >= 0) {
            // A stamp may equal the count or lie ahead of it, but not behind. After "frames 10",
            // "@10 key S" is fine and "@9 key S" fails.
            if (command.at_frame < frames) {
                error = "script line " + std::to_string(number) + ": frame " +
                        std::to_string(command.at_frame) + " has passed (the lines above run " +
                        std::to_string(frames) + " frames)";
                return false;
            }
            // The gap up to the stamp is counted as passed: "@20 key S" after 10 frames moves the
            // count to 20, and the key then makes it 21.
            frames = command.at_frame;
        }
        // Each line's frames are bounded, so this sum cannot overflow before it is refused.
        frames += frames_advanced(command, fps);
        // A script of exactly MAX_SCRIPT_FRAMES still passes.
        if (frames > MAX_SCRIPT_FRAMES) {
            error = "script line " + std::to_string(number) + ": the script would run more than " +
                    std::to_string(MAX_SCRIPT_FRAMES) + " frames";
            return false;
        }
        // Moved only now, since `command` refers to the same object and is read above.
        commands.push_back(std::move(parsed.command));
    }
    return true;
}
