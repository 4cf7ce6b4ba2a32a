#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/input_fuzz.h"

// Every seed of the input routing corpus, and every input the fuzzer ever failed on, replayed
// against a game screen with the invariants checked after each event.
TEST(InputFuzzReplayTest, EveryCorpusSequenceKeepsTheInvariants) {
    const std::filesystem::path corpus =
        std::filesystem::path(MIRETHUL_SOURCE_ROOT) / "fuzz/input_corpus";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<std::string> fault =
            input_fuzz::run_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_FALSE(fault) << *fault;
        ++files;
    }
    EXPECT_GE(files, 5u);
}
