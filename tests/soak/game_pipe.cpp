/*
 * Runs a child process over two pipes: the constructor forks and execs the binary, send writes
 * script text to its standard input, and read_line takes its standard output back a line at a
 * time. dump_after joins the two into one question and answer. Output read past the first newline
 * stays in _buffer for the next call. finish and kill_with both close the input and reap the child
 * through _wait, after which _pid is -1 and a second call returns -1.
 */
#include "soak/game_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

GamePipe::GamePipe(const std::string& binary, const std::vector<std::string>& args,
                   const std::string& stderr_path) {
    // A game that already ended must show as a failed send, not end the caller.
    std::signal(SIGPIPE, SIG_IGN);
    int to_game[2];
    int from_game[2];
    if (pipe2(to_game, O_CLOEXEC) != 0)
        return;
    if (pipe2(from_game, O_CLOEXEC) != 0) {
        close(to_game[0]);
        close(to_game[1]);
        return;
    }
    std::vector<std::string> full{binary};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : full)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The offscreen driver would back the window with an EGL surface; Mesa leaks a little at
    // start and is unloaded before the leak check runs, so its reports cannot be suppressed by
    // name. Headless runs never present, so they do not need it.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    _pid = fork();
    if (_pid == 0) {
        // The copies on 0 and 1 do not carry the close-on-exec flag, so they survive execv while
        // the original pipe ends are closed by it.
        dup2(to_game[0], 0);
        dup2(from_game[1], 1);
        if (!stderr_path.empty()) {
            int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0)
                dup2(err, 2);
        }
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output inherited through fork; the parent
        // sees status 127.
        _exit(127);
    }
    // If the parent kept the child's write end open, reading would not reach end of file when the
    // game ends.
    close(to_game[0]);
    close(from_game[1]);
    _to_game = to_game[1];
    _from_game = from_game[0];
    if (_pid < 0) {
        finish();
    }
}

GamePipe::~GamePipe() {
    if (_pid > 0)
        finish();
    if (_from_game >= 0)
        close(_from_game);
}

bool GamePipe::send(const std::string& text) {
    size_t done = 0;
    while (_to_game >= 0 && done < text.size()) {
        ssize_t n = write(_to_game, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return _to_game >= 0;
}

std::optional<std::string> GamePipe::read_line(double timeout_seconds) {
    for (;;) {
        size_t end = _buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            return line;
        }
        if (_from_game < 0)
            return std::nullopt;
        pollfd ready{_from_game, POLLIN, 0};
        // The wait starts afresh for each chunk, so the limit is on silence, not on the whole
        // line.
        if (poll(&ready, 1, static_cast<int>(timeout_seconds * 1000)) <= 0)
            return std::nullopt;
        char chunk[65536];
        ssize_t n = read(_from_game, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        _buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<nlohmann::json> GamePipe::dump_after(const std::string& script) {
    if (!send(script + "dump -\n"))
        return std::nullopt;
    while (std::optional<std::string> line = read_line()) {
        // With exceptions off, text that is not JSON gives a discarded value, which is no object
        // and is skipped.
        nlohmann::json dump = nlohmann::json::parse(*line, nullptr, false);
        if (dump.is_object())
            return dump;
    }
    return std::nullopt;
}

int GamePipe::_wait() {
    int status = 0;
    pid_t pid = _pid;
    // Cleared before the wait, so the same id is not reaped or signalled twice.
    _pid = -1;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int GamePipe::finish() {
    if (_to_game >= 0) {
        close(_to_game);
        _to_game = -1;
    }
    return _pid > 0 ? _wait() : -1;
}

int GamePipe::kill_with(int signal) {
    if (_pid <= 0)
        return -1;
    // The signal goes out before the input closes, or the game could first end by itself on end of
    // input.
    kill(_pid, signal);
    if (_to_game >= 0) {
        close(_to_game);
        _to_game = -1;
    }
    return _wait();
}
