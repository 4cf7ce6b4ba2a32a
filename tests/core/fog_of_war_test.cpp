/*
 * Checks the fog's two ways of uncovering cells: a queue that a timer empties one cell at a time,
 * and direct calls that uncover cells at once. Tests put a 3 x 3 block in the queue with
 * reveal_around and then step time with update, whose result says whether a queued cell had its
 * turn. The revealed list keeps the order of uncovering, so order is compared as well as content.
 * Each test builds its own fog, so no state passes between them.
 */
#include "fog_of_war.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The getter is called twice, so both iterators must come from one container that it returns by
// reference. The copy can be compared with a braced list and is not touched by later changes to
// the queue.
std::vector<GridPos> queued(const FogOfWar& fog) {
    return {fog.get_reveal_queue().begin(), fog.get_reveal_queue().end()};
}

TEST(FogOfWarTest, QueuesCentreThenClockwiseFromAbove) {
    FogOfWar fog;
    fog.reveal_around({5, 5});
    EXPECT_EQ(queued(fog),
              (std::vector<GridPos>{
                  {5, 5}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}, {4, 4}}));
    EXPECT_TRUE(fog.is_revealing());
    EXPECT_FALSE(fog.is_revealed({5, 5}));
}

TEST(FogOfWarTest, TimedRevealsAreOneDelayApartWithoutOvershoot) {
    FogOfWar fog;
    fog.reveal_around({5, 5});
    EXPECT_TRUE(fog.update(0.0));  // the first cell comes at once
    EXPECT_EQ(fog.get_revealed_tiles(), (std::vector<GridPos>{{5, 5}}));
    EXPECT_DOUBLE_EQ(fog.get_reveal_timer(), GameConfig::REVEAL_DELAY);
    // 0.06 s leaves part of the delay and 0.12 s in all uses it up, so this step relies on
    // REVEAL_DELAY lying between the two.
    EXPECT_FALSE(fog.update(0.06));
    EXPECT_TRUE(fog.update(0.06));
    EXPECT_TRUE(fog.is_revealed({5, 4}));
    // A long frame reveals one cell only and the timer restarts at the full delay.
    EXPECT_TRUE(fog.update(1.0));
    EXPECT_DOUBLE_EQ(fog.get_reveal_timer(), GameConfig::REVEAL_DELAY);
    EXPECT_EQ(fog.get_revealed_tiles().size(), 3u);
    EXPECT_EQ(fog.get_revealed_tiles().back(), (GridPos{6, 4}));
}

TEST(FogOfWarTest, EmptyQueueRevealsNothingButTimerRunsDown) {
    FogOfWar fog;
    EXPECT_FALSE(fog.update(5.0));
    EXPECT_TRUE(fog.get_revealed_tiles().empty());
    EXPECT_LT(fog.get_reveal_timer(), 0.0);
    fog.reveal_around({3, 3});
    EXPECT_TRUE(fog.update(0.0));  // the pause already spent the delay
}

TEST(FogOfWarTest, SkipsCellsAlreadyRevealedOrQueued) {
    FogOfWar fog;
    fog.reveal_around({5, 5});
    fog.reveal_around({5, 5});
    EXPECT_EQ(fog.get_reveal_queue().size(), 9u);
    fog.update(0.0);  // (5, 5) revealed
    fog.reveal_around({6, 5});
    // Only the column x = 7 is new, in clockwise order; (5, 5) is revealed and the rest queued.
    std::vector<GridPos> queue = queued(fog);
    std::vector<GridPos> tail(queue.end() - 3, queue.end());
    // Nine cells less the one revealed leaves 8; the block around (6, 5) spans x 5 to 7, and its
    // six cells with x 5 or 6 are already known, so 3 are added.
    EXPECT_EQ(fog.get_reveal_queue().size(), 8u + 3u);
    EXPECT_EQ(tail, (std::vector<GridPos>{{7, 4}, {7, 5}, {7, 6}}));
    // Draining reveals each cell once, in queue order.
    while (fog.is_revealing())
        fog.update(1.0);
    EXPECT_EQ(fog.get_revealed_tiles().size(), 12u);
    // Index 0 is (5, 5) and 1 to 8 are the rest of the first block, so the new column starts at
    // index 9.
    EXPECT_EQ(fog.get_revealed_tiles()[9], (GridPos{7, 4}));
}

TEST(FogOfWarTest, MagicMapRevealsAtOnceAndDropsTheQueue) {
    FogOfWar fog;
    fog.reveal_around({20, 10});
    fog.reveal_all({{3, 3}, {4, 3}});
    EXPECT_FALSE(fog.is_revealing());
    // Two 3 x 3 blocks overlapping in two columns.
    EXPECT_EQ(fog.get_revealed_tiles().size(), 12u);
    EXPECT_EQ(fog.get_revealed_tiles().front(), (GridPos{3, 3}));
    EXPECT_TRUE(fog.is_revealed({5, 4}));
    // (20, 10) was queued but not yet revealed, so dropping the queue loses it.
    EXPECT_FALSE(fog.is_revealed({20, 10}));
    EXPECT_FALSE(fog.update(1.0));
}

TEST(FogOfWarTest, ClairvoyanceKeepsTheQueueAndQueuedCellsAreNotRevealedTwice) {
    FogOfWar fog;
    fog.reveal_around({5, 5});
    fog.reveal_points_of_interest({{5, 5}});
    EXPECT_EQ(fog.get_revealed_tiles().size(), 9u);
    EXPECT_EQ(fog.get_reveal_queue().size(), 9u);
    EXPECT_TRUE(fog.update(0.0));  // its turn still comes and still restarts the timer
    EXPECT_EQ(fog.get_revealed_tiles().size(), 9u);
    EXPECT_DOUBLE_EQ(fog.get_reveal_timer(), GameConfig::REVEAL_DELAY);
}

TEST(FogOfWarTest, ResetForgetsEverything) {
    FogOfWar fog;
    fog.reveal_around({5, 5});
    fog.update(0.0);
    fog.reset();
    EXPECT_FALSE(fog.is_revealed({5, 5}));
    EXPECT_FALSE(fog.is_revealing());
    EXPECT_TRUE(fog.get_revealed_tiles().empty());
    EXPECT_DOUBLE_EQ(fog.get_reveal_timer(), 0.0);
    fog.reveal_around({5, 5});
    // All nine cells queue again, which they would not if a mark of being revealed or queued
    // outlived the reset.
    EXPECT_EQ(fog.get_reveal_queue().size(), 9u);
    EXPECT_TRUE(fog.update(0.0));
}

TEST(FogOfWarTest, RestoredCellsAreAppendedOnce) {
    FogOfWar fog;
    EXPECT_TRUE(fog.add_revealed_tile({2, 2}));
    EXPECT_FALSE(fog.add_revealed_tile({2, 2}));
    EXPECT_TRUE(fog.add_revealed_tile({1, 1}));
    EXPECT_EQ(fog.get_revealed_tiles(), (std::vector<GridPos>{{2, 2}, {1, 1}}));
    EXPECT_FALSE(fog.is_revealing());
}

}  // namespace
