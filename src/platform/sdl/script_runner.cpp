/*
 * Plays parsed script commands against a running SdlApp, taken one at a time through execute() or
 * read from a stream by run_stream(). A command becomes calls on the app's InputTranslator, on the
 * virtual pad or on the app itself, and most end in the shared deliver_input() so that the screen
 * has the input before the next command. Game time moves only through run_frames() and _tick(),
 * which do nothing once the app has been asked to quit. Failed output, a failed pad attach or a
 * missed frame stamp is remembered in _failed while the run goes on; QUIT sets _quit, which ends
 * it.
 */
#include "platform/sdl/script_runner.h"

#include <fstream>
#include <iostream>

#include "platform/log.h"
#include "platform/sdl/sdl_app.h"

namespace {
// The finger a script's touch and untouch move.
constexpr SDL_FingerID SCRIPT_FINGER = 1;
}  // namespace

bool load_script_file(const std::string& path, std::vector<ScriptCommand>& commands,
                      std::string& error, double fps) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script file " + path;
        return false;
    }
    return read_script(in, commands, error, fps);
}

bool write_dump(SdlApp& app, const std::string& path, std::string& error) {
    // Any text that is not UTF-8 still left in the state reads as U+FFFD, never an abort.
    std::string text = app.state().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (path == "-") {
        // The compact dump holds no line break of its own, so one newline ends the record. The
        // flush sends it out at once, for a reader that waits for the state before it writes the
        // next command.
        std::cout << text << '\n' << std::flush;
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    // Closing writes out what is still buffered, so an error that shows up only then, such as a
    // full disk, is caught by the test below. A file that never opened fails the same test.
    out.close();
    if (!out) {
        error = "cannot write state dump " + path;
        return false;
    }
    return true;
}

// A rate of zero or less becomes 60, so 1.0 / _fps is never a division by zero.
ScriptRunner::ScriptRunner(SdlApp& app, double fps) : _app(app), _fps(fps > 0.0 ? fps : 60.0) {}

void ScriptRunner::run_frames(int64_t count) {
    // Quit is tested before each frame: a request raised in frame 3 of 600 stops the loop before
    // frame 4. A count of zero or less runs nothing.
    for (int64_t i = 0; i < count && !_app.quit_requested(); ++i)
        _app.frame(1.0 / _fps);
}

void ScriptRunner::_tick(double seconds) {
    if (_app.quit_requested())
        return;
    const Uint64 begin = SDL_GetPerformanceCounter();
    _app.frame(seconds);
    if (!_paced)
        return;
    const double frequency = double(SDL_GetPerformanceFrequency());
    double left = seconds - double(SDL_GetPerformanceCounter() - begin) / frequency;
    // Only the time the frame left over is slept: a 0.020 s tick whose frame took 0.0045 s leaves
    // 0.0155 s, a delay of 15 ms. A frame that overran makes `left` negative, which must not reach
    // the unsigned cast.
    if (left > 0.001)
        SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

bool ScriptRunner::execute(const ScriptCommand& command) {
    InputTranslator& input = _app.translator();
    std::string error;
    // With a stamp of 120, a run at frame 100 first steps 20 frames, one at 120 steps none, and
    // one at 121 logs the miss and skips the command. run_stream() does not compare stamps with
    // the frames already run, so this is where its late lines are caught.
    if (command.at_frame >= 0) {
        if (_app.frame_count() > command.at_frame) {
            log_error("script line " + std::to_string(command.line) + ": frame " +
                      std::to_string(command.at_frame) + " has passed (now at frame " +
                      std::to_string(_app.frame_count()) + ")");
            _failed = true;
            return !_quit;
        }
        run_frames(command.at_frame - _app.frame_count());
    }
    switch (command.op) {
        case ScriptOp::WAIT:
            run_frames(frames_for_seconds(command.seconds, _fps));
            break;
        case ScriptOp::FRAMES:
            run_frames(command.frames);
            break;
        case ScriptOp::HOLD:
            input.hold(command.action);
            break;
        case ScriptOp::RELEASE:
            input.release(command.action);
            break;
        case ScriptOp::ACTION:
            input.hold(command.action);
            // The press is delivered and given a frame of its own before the release, which goes
            // out with the delivery after the switch. KEY and CLICK keep the same order; without
            // the frame, press and release would come with no game time between them.
            _app.deliver_input();
            run_frames(1);
            input.release(command.action);
            break;
        case ScriptOp::KEY:
            input.key_down(command.key, false);
            _app.deliver_input();
            run_frames(1);
            input.key_up(command.key);
            break;
        case ScriptOp::KEYDOWN:
            input.key_down(command.key, false);
            break;
        case ScriptOp::KEYUP:
            input.key_up(command.key);
            break;
        case ScriptOp::KEYREPEAT:
            input.key_down(command.key, true);
            break;
        case ScriptOp::CLICK:
            input.mouse_button(true, MouseButton::LEFT, command.point);
            _app.deliver_input();
            run_frames(1);
            input.mouse_button(false, MouseButton::LEFT, command.point);
            break;
        case ScriptOp::PRESS:
            input.mouse_button(true, MouseButton::LEFT, command.point);
            break;
        case ScriptOp::UNPRESS:
            input.mouse_button(false, MouseButton::LEFT, command.point);
            break;
        case ScriptOp::MOVE:
            // The second argument is the distance from the translator's present pointer: from
            // (100, 50) to (130, 40) it is (30, -10).
            input.pointer_motion(command.point, command.point - input.pointer());
            break;
        case ScriptOp::WHEEL:
            input.wheel(command.wheel_up);
            break;
        case ScriptOp::DRAG:
            input.touch_drag(input.pointer(), {0.0, command.dy});
            break;
        case ScriptOp::TOUCH:
            input.finger_down(SCRIPT_FINGER, command.point);
            break;
        case ScriptOp::UNTOUCH:
            input.finger_up(SCRIPT_FINGER, command.point);
            break;
        case ScriptOp::SCREENSHOT:
            if (!_app.save_screenshot(command.path, error)) {
                log_error(error);
                _failed = true;
            }
            break;
        case ScriptOp::DUMP:
            if (!write_dump(_app, command.path, error)) {
                log_error(error);
                _failed = true;
            }
            break;
        case ScriptOp::QUIT:
            _quit = true;
            break;
        case ScriptOp::FOCUS_LOST:
            input.focus_lost();
            break;
        case ScriptOp::FOCUS_GAINED:
            input.focus_gained();
            break;
        // The pad's changes arrive as SDL's own events in the next frame.
        case ScriptOp::PAD_ATTACH:
            if (!_pad.attach())
                _failed = true;
            break;
        case ScriptOp::PAD_DETACH:
            _pad.detach();
            break;
        case ScriptOp::PAD_DOWN:
        case ScriptOp::PAD_UP:
            _pad.set_button(command.pad_button, command.op == ScriptOp::PAD_DOWN);
            break;
        case ScriptOp::PAD_PRESS:
            _pad.set_button(command.pad_button, true);
            // The frame lets the press be picked up before the button changes again. The release
            // is only set here, so it takes a further frame to be seen.
            run_frames(1);
            _pad.set_button(command.pad_button, false);
            break;
        case ScriptOp::PAD_AXIS:
            _pad.set_axis(command.pad_axis, command.pad_value);
            break;
        case ScriptOp::RAW:
            // Raw calls wait for their deliver line, as a frame's events wait for its end.
            apply_raw_input(input, command.raw);
            return !_quit;
        case ScriptOp::TICK:
            _tick(command.seconds);
            break;
        // Nothing to do here: the delivery after the switch is the whole command.
        case ScriptOp::DELIVER:
            break;
    }
    // Scripted input reaches the screen at once, in script order.
    _app.deliver_input();
    return !_quit;
}

int ScriptRunner::run_stream(std::istream& in) {
    std::string line;
    int64_t number = 0;
    // Both quit flags are tested before the read, so a finished run does not block waiting for
    // another line. Commands run as they are read, so those above a bad line have already taken
    // effect when 2 is returned. Blank lines count towards the line number.
    while (!_quit && !_app.quit_requested() && std::getline(in, line)) {
        ++number;
        ScriptLine parsed = parse_script_line(line, number);
        if (parsed.kind == ScriptLine::ERROR) {
            log_error(parsed.error);
            return 2;
        }
        if (parsed.kind == ScriptLine::COMMAND)
            execute(parsed.command);
    }
    return 0;
}
