// Replays recording fuzz inputs: `recording_replay FILE|FOLDER...`.
#include "recording_fuzz.h"
#include "replay_files.h"

int main(int argc, char** argv) {
    return replay_files(argc, argv, recording_fuzz::run_input);
}
