/*
 * Turns a fault described by recording_fuzz::run_input into an abort, which libFuzzer records as a
 * crash.
 */
#include <cstdio>
#include <cstdlib>

#include "recording_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::optional<std::string> fault = recording_fuzz::run_input(data, size)) {
        std::fprintf(stderr, "recording fuzz: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
