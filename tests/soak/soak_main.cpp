// The long soak: `soak_driver --binary PATH [--seed N] [--frames N] [--data-dir DIR]
// [--script-out FILE]`. Prints the seed first, so that a failure replays exactly with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soak/soak.h"

// Exits with 2 for a bad command line, 1 for a failed run and 0 for a pass, so a calling script
// can tell a usage error from a broken rule.
int main(int argc, char** argv) {
    soak::Options options;
    options.seed = 0;
    options.frames = 1000000;
    options.progress_every = 2000;
    // Arguments go in flag and value pairs, and the bound keeps argv[i + 1] a real argument: argc
    // 5 visits i = 1 and i = 3. A flag given twice keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--binary")
            options.binary = value;
        else if (flag == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else if (flag == "--frames")
            options.frames = std::strtoll(value, nullptr, 10);
        else if (flag == "--data-dir")
            options.data_dir = value;
        else if (flag == "--script-out")
            options.script_path = value;
        else {
            std::fprintf(stderr, "soak_driver: unknown flag %s\n", argv[i]);
            return 2;
        }
    }
    if (options.binary.empty() || options.data_dir.empty()) {
        std::fprintf(stderr,
                     "usage: soak_driver --binary PATH --data-dir DIR [--seed N] [--frames N] "
                     "[--script-out FILE]\n");
        return 2;
    }
    std::printf("soak: seed %llu, %lld frames\n", static_cast<unsigned long long>(options.seed),
                static_cast<long long>(options.frames));
    // Pushes the seed out before the long run, so it is not lost in the buffer if the process dies
    // inside run().
    std::fflush(stdout);
    soak::Result result = soak::run(options);
    // The tally comes before the verdict, so a failed run also shows how far it got.
    std::printf("soak: %s\n", soak::describe(result.tally).c_str());
    if (!result.ok) {
        std::printf("soak: FAILED with seed %llu: %s\n",
                    static_cast<unsigned long long>(options.seed), result.failure.c_str());
        return 1;
    }
    std::printf("soak: passed with seed %llu\n", static_cast<unsigned long long>(options.seed));
    return 0;
}
