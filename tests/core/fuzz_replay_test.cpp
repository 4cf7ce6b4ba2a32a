#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/save_fuzz.h"

// Every seed and every input the fuzzer ever failed on stays in the corpus and is replayed here.
TEST(FuzzReplayTest, EveryCorpusFileLoadsSavesAndReloadsConsistently) {
    const std::filesystem::path corpus =
        std::filesystem::path(MIRETHUL_SOURCE_ROOT) / "fuzz/corpus";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(
            save_fuzz::run_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ++files;
    }
    EXPECT_GE(files, 5u);
}
