#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/sdl/script.h"
#include "platform/sdl/virtual_pad.h"

class SdlApp;

// Reads a whole script file; on the first bad line (or an unreadable file) returns false with
// `error` naming it, before anything runs. A frame stamp ("@F") that lies before the frames
// the lines above it run (at `fps`) is a bad line.
bool load_script_file(const std::string& path, std::vector<ScriptCommand>& commands,
                      std::string& error, double fps = 60.0);

// Plays script commands against a started application at a fixed frame time.
class ScriptRunner {
  public:
    ScriptRunner(SdlApp& app, double fps);

    // False once `quit` ran.
    bool execute(const ScriptCommand& command);
    // Runs `count` frames of 1 / fps.
    void run_frames(int64_t count);
    // Reads standard input line by line as it arrives; returns 2 for a bad line, else 0.
    int run_stream(std::istream& in);

    // Ticks take as long on the wall clock as the game time they step (a replay in a window).
    void set_paced(bool paced) { _paced = paced; }

    bool quit() const { return _quit; }
    // A screenshot or dump could not be written.
    bool failed() const { return _failed; }

  private:
    void _tick(double seconds);

    SdlApp& _app;
    VirtualPad _pad;
    double _fps;
    bool _quit = false;
    bool _failed = false;
    bool _paced = false;
};

// The state dump: to standard output as one line for "-", else into the file.
bool write_dump(SdlApp& app, const std::string& path, std::string& error);
