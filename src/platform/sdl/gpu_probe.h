#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

// Whether OpenGL draws on a GPU here, asked of a short-lived child process: opening an OpenGL
// renderer loads the whole GL stack (tens of MiB, dozens of threads), which stays in a process
// that then finds it draws on the CPU and uses SDL's software renderer anyway. The child pays
// for it and exits; the game keeps only the answer.
class GpuProbe {
  public:
    // What the child saw. UNTOLD: a video driver where this cannot be seen from outside the
    // renderer (neither X11 nor Wayland), so the game decides for itself.
    enum class Answer : char { GPU = 'g', CPU = 'c', UNTOLD = 'u' };
    // How the probe ended without an answer.
    enum class Failure { NONE, NOT_STARTED, CRASHED, TIMED_OUT };
    // Runs in the child and gives its answer; none when it could not tell (SDL did not start).
    using Body = std::optional<Answer> (*)();

    // Long enough for a cold start of the GL stack; the wait overlaps the game's own start.
    static constexpr std::chrono::milliseconds WAIT{2000};

    GpuProbe() = default;
    // A child still running is killed and reaped.
    ~GpuProbe();
    GpuProbe(const GpuProbe&) = delete;
    GpuProbe& operator=(const GpuProbe&) = delete;

    // Starts the child, which runs `body` and reports; the wait is bounded by `limit` from
    // now. Call it while this process has no other thread (before SDL starts): the child
    // continues from a copy of this one. False when no child could be made.
    bool start(Body body = ask_opengl, std::chrono::milliseconds limit = WAIT);
    // Waits for the child's answer until the limit; none when it failed, died or did not
    // answer in time (it is then killed). The child is reaped either way; later calls give
    // the same result.
    std::optional<Answer> answer();
    Failure failure() const { return _failure; }

    // The real body: SDL's video started, a hidden window, the accelerated renderer as the
    // game asks for it, and whether its OpenGL draws on the CPU.
    static std::optional<Answer> ask_opengl();

  private:
    void _reap();

    pid_t _pid = -1;
    int _read_fd = -1;
    std::chrono::steady_clock::time_point _deadline;
    bool _done = false;
    std::optional<Answer> _answer;
    Failure _failure = Failure::NOT_STARTED;
};
