#include "platform/sdl/animation_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The frames in which the pacer let an animation repaint, over `count` frames from frame 0 at
// time 0, the later ones after gaps that cycle through `deltas`.
std::vector<int> painted_frames(double fps, const std::vector<double>& deltas, int count) {
    AnimationPacer pacer(fps, 20.0);
    std::vector<int> frames;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            pacer.advance(deltas[size_t(i) % deltas.size()]);
        if (pacer.due()) {
            pacer.painted();
            frames.push_back(i);
        }
    }
    return frames;
}
}  // namespace

TEST(AnimationPacerTest, SixtyHertzRepaintsOnEveryThirdFrameExactly) {
    // Sums of 1/60 drift below the deadlines; frame counting does not.
    std::vector<int> frames = painted_frames(60.0, {1.0 / 60.0}, 600);
    ASSERT_EQ(frames.size(), 200U);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], int(3 * i));
}

TEST(AnimationPacerTest, TwentyRepaintsASecondAtOtherRatesOnTheFirstFrameAtOrAfterEachDeadline) {
    struct Case {
        const char* name;
        double fps;
        std::vector<double> deltas;
        int frames_per_second;
        std::vector<int> first;  // the first paints
    };
    const std::vector<Case> cases = {
        {"144 Hz", 144.0, {1.0 / 144.0}, 144, {0, 8, 15, 22, 29, 36, 44}},
        {"50 Hz", 50.0, {1.0 / 50.0}, 50, {0, 3, 5, 8, 10, 13, 15}},
        {"a 60 Hz loop held to 30 Hz", 60.0, {1.0 / 30.0}, 30, {0, 2, 3, 5, 6, 8, 9}},
        {"60 Hz with frames late and early",
         60.0,
         {0.015, 1.0 / 30.0 - 0.015},
         60,
         {0, 3, 6, 9, 12, 15, 18}},
    };
    for (const Case& c : cases) {
        std::vector<int> frames = painted_frames(c.fps, c.deltas, c.frames_per_second * 10);
        EXPECT_EQ(frames.size(), 200U) << c.name;
        ASSERT_GE(frames.size(), c.first.size()) << c.name;
        EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + long(c.first.size())), c.first)
            << c.name;
    }
}

TEST(AnimationPacerTest, AfterALongPauseItIsDueOnceAndThenKeepsItsRate) {
    AnimationPacer pacer(60.0, 20.0);
    pacer.advance(1.0 / 60.0);
    pacer.painted();
    EXPECT_FALSE(pacer.due());
    EXPECT_NEAR(pacer.seconds_to_due(), 2.0 / 60.0, 1e-9);
    pacer.advance(0.25);  // deadlines missed meanwhile are not caught up
    EXPECT_TRUE(pacer.due());
    EXPECT_EQ(pacer.seconds_to_due(), 0.0);
    pacer.painted();
    EXPECT_FALSE(pacer.due());
    int paints = 0;
    for (int i = 0; i < 60; ++i) {
        pacer.advance(1.0 / 60.0);
        if (pacer.due()) {
            pacer.painted();
            ++paints;
        }
    }
    EXPECT_EQ(paints, 20);
}
