/*
 * Hands libFuzzer's bytes to input_fuzz::run_input and aborts after printing the fault it
 * describes.
 */
#include <cstdio>
#include <cstdlib>

#include "input_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::optional<std::string> fault = input_fuzz::run_input(data, size)) {
        std::fprintf(stderr, "input fuzz: %s\n", fault->c_str());
        std::abort();
    }
    return 0;
}
