#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The real binary fed a script line by line on its standard input (`--script -`), its standard
// output read back line by line and its standard error kept in a file. Unlike the end-to-end
// runner it takes the binary's path at run time (the soak driver is its own program) and hands
// out the process id, so a test can kill the game mid-write.
class GamePipe {
  public:
    // `args` follow the binary; `stderr_path` empty keeps the caller's standard error.
    GamePipe(const std::string& binary, const std::vector<std::string>& args,
             const std::string& stderr_path = "");
    ~GamePipe();
    GamePipe(const GamePipe&) = delete;
    GamePipe& operator=(const GamePipe&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    // False once the game no longer reads.
    bool send(const std::string& text);
    // The next line of standard output; none at its end or after `timeout_seconds` of silence
    // (a game that stops answering has hung).
    std::optional<std::string> read_line(double timeout_seconds = 120.0);
    // Sends `script` followed by `dump -` and returns that dump; none when the game ended or
    // hung first. Lines of output that are not JSON objects are passed over.
    std::optional<nlohmann::json> dump_after(const std::string& script);
    // Closes the game's input and waits for it: its exit status, or 128 + the signal that
    // ended it.
    int finish();
    // Sends `signal` and reaps the process; the same value as finish().
    int kill_with(int signal);

  private:
    int _wait();

    pid_t _pid = -1;
    int _to_game = -1;
    int _from_game = -1;
    std::string _buffer;
};
