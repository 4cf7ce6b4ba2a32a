// Replays input fuzz inputs: `input_replay FILE|FOLDER...`.
#include "input_fuzz.h"
#include "replay_files.h"

int main(int argc, char** argv) {
    return replay_files(argc, argv, input_fuzz::run_input);
}
