#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A long run of the real binary under random but plausible play, checked after every step.
namespace soak {

struct Options {
    std::string binary;
    uint64_t seed = 1;      // the driver's choices and the game's --seed both follow from it
    int64_t frames = 3000;  // run until the game has played this many frames
    std::string data_dir;   // the game's data folder
    // Every line sent, so a failing run can also be replayed by hand with --script; empty: none.
    std::string script_path;
    // The game's standard error; empty keeps the caller's.
    std::string stderr_path;
    // How often the driver prints a progress line (in steps); 0: never.
    int64_t progress_every = 0;
};

// What the run covered, so a short run can be checked for having reached both screens.
struct Tally {
    int64_t steps = 0;
    int64_t frames = 0;
    int64_t games_entered = 0;   // switches from the title to the game screen
    int64_t titles_entered = 0;  // switches back
    int64_t deaths = 0;
    int64_t fights = 0;
    int64_t saves_checked = 0;
    int64_t deepest_floor = 0;
};

struct Result {
    bool ok = false;
    std::string failure;  // the step, the frame and the broken rule
    Tally tally;
};

Result run(const Options& options);

std::string describe(const Tally& tally);

}  // namespace soak
