#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/input_fuzz.h"
#include "../../fuzz/save_fuzz.h"

namespace {

// Runs every file of a corpus folder through a fuzz entry; returns how many there were.
// Every seed, and every input a fuzzer ever failed on, stays in its corpus and is replayed here.
template <typename Entry>
size_t replay_corpus(const char* folder, Entry entry) {
    const std::filesystem::path corpus = std::filesystem::path(MIRETHUL_SOURCE_ROOT) / folder;
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        if (!file.is_regular_file())
            continue;
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++files;
    }
    return files;
}

}  // namespace

TEST(FuzzReplayTest, EverySaveCorpusFileLoadsSavesAndReloadsConsistently) {
    size_t files = replay_corpus("fuzz/corpus", [](const uint8_t* data, size_t size) {
        EXPECT_TRUE(save_fuzz::run_input(data, size));
    });
    EXPECT_GE(files, 5u);
}

// Event sequences against a game screen, with the invariants checked after each event.
TEST(FuzzReplayTest, EveryInputCorpusSequenceKeepsTheInvariants) {
    size_t files = replay_corpus("fuzz/input_corpus", [](const uint8_t* data, size_t size) {
        std::optional<std::string> fault = input_fuzz::run_input(data, size);
        EXPECT_FALSE(fault) << *fault;
    });
    EXPECT_GE(files, 5u);
}
