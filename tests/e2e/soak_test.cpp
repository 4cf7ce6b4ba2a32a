#include "soak/soak.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

// A few thousand frames of random play for each seed; the long run is `make soak`. A failure
// names its seed: `soak_driver --binary ... --seed N --frames F` replays it exactly.
class SoakTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SoakTest, RandomPlayKeepsEveryInvariant) {
    TempFolder folder;
    soak::Options options;
    options.binary = MIRETHUL_BINARY;
    options.seed = GetParam();
    options.frames = 2000;
    options.data_dir = folder.file("data");
    options.stderr_path = folder.file("stderr.txt");
    soak::Result result = soak::run(options);
    SCOPED_TRACE("seed " + std::to_string(options.seed) + ": " + soak::describe(result.tally));
    EXPECT_TRUE(result.ok) << result.failure;
    // Random play that never left the title would prove nothing.
    EXPECT_GE(result.tally.games_entered, 1);
    EXPECT_GE(result.tally.frames, options.frames);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1, 2, 3));
