#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "soak/game_pipe.h"
#include "support/temp_folder.h"

// What a run of the real binary left behind.
struct GameRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
    // Every line of standard output that is a JSON object (the `dump -` lines), in order.
    std::vector<nlohmann::json> dumps() const;
};

// Runs MIRETHUL_BINARY with `args` in its own temporary data folder. A non-empty `script` is
// written to a file and passed with --script. `stdin_text` is what the game reads on standard
// input. No shell is involved.
class GameRunner {
  public:
    GameRun run(const std::vector<std::string>& args, const std::string& script = "",
                const std::string& stdin_text = "");
    // The usual headless run: --headless, --seed, the data folder, then `args`.
    GameRun headless(uint64_t seed, const std::string& script,
                     const std::vector<std::string>& args = {});

    const TempFolder& folder() const { return _folder; }

  private:
    TempFolder _folder;
    int _runs = 0;
};

// A running game fed line by line over a pipe, to talk to it as it plays.
class GameProcess {
  public:
    // `stderr_path` empty keeps the caller's standard error.
    explicit GameProcess(const std::vector<std::string>& args, const std::string& stderr_path = "")
        : _pipe(MIRETHUL_BINARY, args, stderr_path) {}

    void send(const std::string& line) { _pipe.send(line + "\n"); }
    // The next line of its standard output; none at its end.
    std::optional<std::string> read_line() { return _pipe.read_line(); }
    // Closes its input and waits; the exit status.
    int finish() { return _pipe.finish(); }

  private:
    GamePipe _pipe;
};
