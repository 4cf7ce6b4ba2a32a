/*
 * Runs the game binary as a child process whose standard streams are files in the runner's
 * temporary folder, then returns its exit status and captured text. headless() only prepends the
 * usual flags and goes through run(), and dumps() later parses the captured output. Because output
 * goes to files, not pipes, the parent can wait for the exit first and read afterwards without the
 * child blocking on a full pipe.
 */
#include "run_game.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The pointers point into `args`, which must outlive the result and stay unchanged until execv().
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace

std::vector<nlohmann::json> GameRun::dumps() const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(this->out);
    std::string line;
    while (std::getline(lines, line)) {
        // With exceptions off, a plain log line parses to a discarded value, which is_object()
        // rejects along with bare numbers and arrays.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object())
            out.push_back(std::move(j));
    }
    return out;
}

GameRun GameRunner::run(const std::vector<std::string>& args, const std::string& script,
                        const std::string& stdin_text) {
    // Numbering keeps runs of one runner apart: the second uses script-2.txt and stdout-2.
    std::string tag = std::to_string(++_runs);
    std::vector<std::string> full{MIRETHUL_BINARY};
    full.insert(full.end(), args.begin(), args.end());
    if (!script.empty()) {
        std::string path = _folder.file("script-" + tag + ".txt");
        _folder.put("script-" + tag + ".txt", script);
        full.push_back("--script");
        full.push_back(path);
    }
    std::string in_path = _folder.file("stdin-" + tag);
    std::string out_path = _folder.file("stdout-" + tag);
    std::string err_path = _folder.file("stderr-" + tag);
    _folder.put("stdin-" + tag, stdin_text);
    std::vector<char*> argv = argv_of(full);

    GameRun result;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers
        // copied from the test process, which would otherwise run or flush twice.
        _exit(127);
    }
    if (pid < 0)
        return result;
    result.status = exit_status(pid);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

GameRun GameRunner::headless(uint64_t seed, const std::string& script,
                             const std::vector<std::string>& args) {
    // Each call names the same data folder, so a later run finds the saves of an earlier one.
    std::vector<std::string> full{"--headless", "--seed", std::to_string(seed), "--data-dir",
                                  _folder.file("data")};
    full.insert(full.end(), args.begin(), args.end());
    return run(full, script);
}
