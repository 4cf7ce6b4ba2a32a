// Replays save fuzz inputs: `save_replay FILE|FOLDER...`.
#include "replay_files.h"
#include "save_fuzz.h"

// The lambda turns the save entry's bool into the optional text replay_files expects: none on
// success, a message on failure.
int main(int argc, char** argv) {
    return replay_files(argc, argv, [](const uint8_t* data, size_t size) {
        return save_fuzz::run_input(data, size)
                   ? std::nullopt
                   : std::optional<std::string>("a loaded document did not survive a reload");
    });
}
