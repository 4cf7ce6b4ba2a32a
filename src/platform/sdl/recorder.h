#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sdl/raw_input.h"
#include "platform/sdl/recording.h"

// Writes a run as it plays: the head, then each frame's raw input, its hand-over to the
// screen and its time step, as script lines a replay reads. Each frame's lines reach the file
// at its end, so a run that dies leaves a recording of everything up to its last frame.
class Recorder : public RunRecorder {
  public:
    Recorder() = default;
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (or empties) the file and writes the head; false with `error` set when it cannot.
    bool open(const std::string& path, const RecordingStart& start, std::string& error);
    // Flushes and closes; false when some line could not be written.
    bool close(std::string& error);

    void raw_input(const RawInput& input) override;
    void input_delivered() override;
    void frame_run(double delta) override;
    // A reading of the wall clock, written down for the replay; gives it back.
    double note_clock(double reading);

  private:
    void _write(const char* text, size_t size);

    std::FILE* _file = nullptr;
    std::string _path;
    int64_t _frames = 0;
    bool _failed = false;
};
