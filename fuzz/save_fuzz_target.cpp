/*
 * Aborts when save_fuzz::run_input returns false, because libFuzzer reacts to a crash, not to a
 * result.
 */
#include <cstdio>
#include <cstdlib>

#include "save_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!save_fuzz::run_input(data, size)) {
        std::fputs("save fuzz: a loaded document did not survive a save and a reload\n", stderr);
        std::abort();
    }
    return 0;
}
