#pragma once

#include <chrono>
#include <string>

#include "platform/sdl/gpu_probe.h"
#include "platform/sdl/probe_memory.h"

// The renderer's choice as far as it can be made before SDL starts: where a render node (or
// NVIDIA's device) exists on X11 or Wayland, only OpenGL itself can tell a GPU from Mesa drawing
// on the CPU, so the answer is recalled or asked of a child process (GpuProbe), whose cost does
// not stay. Elsewhere nothing is decided here.
class ProbedChoice {
  public:
    enum class Verdict {
        UNDECIDED,  // decided when the renderer is made, as without a probe
        GPU,        // the accelerated renderer
        SOFTWARE,   // SDL's software renderer
    };

    struct Setup {
        ProbeMemory::Places places;
        // Where the answer is remembered; null: nowhere.
        FileDataDir* memory = nullptr;
        GpuProbe::Body body = GpuProbe::ask_opengl;
        std::chrono::milliseconds limit = GpuProbe::WAIT;
        // SDL's video driver as asked for from outside ("" when not): a list, first wins.
        std::string video_driver;
        // The renderer asked for from outside: that is obeyed and nothing is probed.
        bool chosen_outside = false;
        // The display asked for, part of the remembered answer's key.
        std::string display;
    };

    // Recalls the answer or starts the child; call it while this process has no other thread.
    void begin(const Setup& setup);
    // The verdict, waiting for the child where one runs; later calls give the same.
    Verdict finish();

    // Whether a child was started.
    bool probed() const { return _probed; }
    GpuProbe::Failure failure() const { return _probe.failure(); }

  private:
    GpuProbe _probe;
    std::optional<ProbeMemory> _memory;
    Verdict _verdict = Verdict::UNDECIDED;
    bool _probed = false;
    bool _finished = false;
};
