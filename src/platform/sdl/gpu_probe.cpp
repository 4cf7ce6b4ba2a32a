#include "platform/sdl/gpu_probe.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/sdl/renderer_choice.h"

namespace {

// In the child: nothing of the parent's but the answer's pipe and standard error stays open,
// so that a lingering child holds neither the data folder's lock nor the game's output.
int keep_only(int fd) {
    // Above standard error, so that pointing those at /dev/null cannot close it.
    if (fd <= STDERR_FILENO)
        fd = ::fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
    }
    ::close_range(STDERR_FILENO + 1, fd - 1, 0);
    ::close_range(fd + 1, ~0U, 0);
    return fd;
}

[[noreturn]] void run_child(int fd, GpuProbe::Body body, pid_t parent) {
    // Dies with the game: a child left behind must not outlive it, nor start after it ended.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    fd = keep_only(fd);
    std::optional<GpuProbe::Answer> answer = body();
    if (answer) {
        const char code = static_cast<char>(*answer);
        while (::write(fd, &code, 1) < 0 && errno == EINTR) {
        }
    }
    // No exit handlers: they belong to the parent's copy (its buffered output, its files).
    ::_exit(0);
}

}  // namespace

GpuProbe::~GpuProbe() {
    if (_pid > 0)
        ::kill(_pid, SIGKILL);
    _reap();
}

bool GpuProbe::start(Body body, std::chrono::milliseconds limit) {
    if (_pid > 0 || _done)
        return false;
    const pid_t parent = ::getpid();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        run_child(fds[1], body, parent);
    }
    ::close(fds[1]);
    _pid = pid;
    _read_fd = fds[0];
    _deadline = std::chrono::steady_clock::now() + limit;
    _failure = Failure::NONE;
    return true;
}

std::optional<GpuProbe::Answer> GpuProbe::answer() {
    if (_done || _pid <= 0)
        return _answer;
    char code = 0;
    bool got = false;
    bool closed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            _deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{_read_fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const ssize_t r = ::read(_read_fd, &code, 1);
        if (r < 0 && errno == EINTR)
            continue;
        got = r == 1;
        closed = r == 0;
        break;
    }
    if (got &&
        (code == char(Answer::GPU) || code == char(Answer::CPU) || code == char(Answer::UNTOLD))) {
        _answer = static_cast<Answer>(code);
    } else {
        // Silent past the limit: a hung driver. Closed without a word: it died or failed.
        _failure = got || closed ? Failure::CRASHED : Failure::TIMED_OUT;
    }
    // It exits right after answering; one that lingers or hangs is ended.
    ::kill(_pid, SIGKILL);
    _reap();
    return _answer;
}

void GpuProbe::_reap() {
    if (_pid > 0) {
        while (::waitpid(_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
    }
    if (_read_fd >= 0) {
        ::close(_read_fd);
        _read_fd = -1;
    }
    _done = true;
}

std::optional<GpuProbe::Answer> GpuProbe::ask_opengl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return std::nullopt;
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || (std::string_view(video) != "x11" && std::string_view(video) != "wayland"))
        return Answer::UNTOLD;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!window)
        return std::nullopt;
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // No accelerated renderer at all: the software one is what is left.
    if (!renderer)
        return Answer::CPU;
    return renderer_choice::renders_on_cpu(renderer) ? Answer::CPU : Answer::GPU;
}
