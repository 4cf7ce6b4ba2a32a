/*
 * Pins the behaviour of the random generator, the UTC conversion and the input state with fixed
 * inputs. The random tests build generators from literal seeds, so their draws repeat from run to
 * run. The one thing shared between generators is the static entropy source, which the first test
 * installs and takes away again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"

TEST(RandomTest, SameSeedGivesSameDrawsAndReseedFollowsEntropySource) {
    Random a(12345);
    Random b(12345);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.next_u32(), b.next_u32());

    uint64_t next = 7;
    // The lambda hands out 7 on its first call, so a reseeded from it must match b seeded with 7
    // directly.
    Random::set_entropy_source([&] { return next++; });
    a.reseed_from_clock();
    b.seed(7);
    EXPECT_EQ(a.next_u32(), b.next_u32());
    // The source refers to the local counter, so it has to be removed before the test returns; a
    // later reseed would otherwise use a dead variable.
    Random::set_entropy_source(nullptr);
}

// Saves store only a floor's seed, so the stream itself must never change.
TEST(RandomTest, StreamIsPinned) {
    Random r(42);
    std::vector<uint32_t> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(r.next_u32());
    // These draws continue the same stream after four raw ones, so they also pin how a draw is
    // mapped to a range.
    std::vector<int64_t> ranged;
    for (int i = 0; i < 4; ++i)
        ranged.push_back(r.range_int(1, 6));
    EXPECT_EQ(got, (std::vector<uint32_t>{3270867926u, 1795671209u, 1924641435u, 1143034755u}));
    EXPECT_EQ(ranged, (std::vector<int64_t>{4, 5, 1, 6}));
}

TEST(RandomTest, RangesStayInsideAndCoverEveryValue) {
    Random r(1);
    struct Case {
        int64_t a, b;
    };
    for (Case c : {Case{1, 6}, Case{-3, 3}, Case{0, 0}, Case{5, 2}, Case{0, 1}}) {
        std::map<int64_t, int> seen;
        for (int i = 0; i < 6000; ++i) {
            int64_t v = r.range_int(c.a, c.b);
            // An inverted range such as 5 to 2 yields its first bound.
            if (c.b < c.a) {
                ASSERT_EQ(v, c.a);
            } else {
                ASSERT_GE(v, c.a);
                ASSERT_LE(v, c.b);
            }
            ++seen[v];
        }
        if (c.b >= c.a) {
            EXPECT_EQ(seen.size(), size_t(c.b - c.a + 1));
            // For 1 to 6 the bound is 6000 / 6 / 2 = 500, half of the expected 1000 hits per
            // value.
            for (auto [v, n] : seen)
                EXPECT_GT(n, 6000 / int(seen.size()) / 2) << v;
        }
    }
    for (int i = 0; i < 1000; ++i) {
        double x = r.real();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    EXPECT_EQ(r.index(0), 0u);
}

TEST(RandomTest, ShuffleIsAPermutation) {
    Random r(3);
    std::vector<int> v(50);
    std::iota(v.begin(), v.end(), 0);
    auto original = v;
    r.shuffle(v);
    EXPECT_NE(v, original);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, original);
}

TEST(ClockTest, UtcConversion) {
    struct Case {
        int64_t t;
        UtcDateTime want;
    };
    // -1 has to round down to the previous day; truncating division would stay on 1 January 1970
    // with a negative second.
    for (const Case& c :
         {Case{0, {1970, 1, 1, 0, 0, 0}}, Case{951782400, {2000, 2, 29, 0, 0, 0}},
          Case{1798761599, {2026, 12, 31, 23, 59, 59}}, Case{-1, {1969, 12, 31, 23, 59, 59}}}) {
        UtcDateTime got = to_utc(c.t);
        EXPECT_EQ(
            std::vector<int64_t>({got.year, got.month, got.day, got.hour, got.minute, got.second}),
            std::vector<int64_t>(
                {c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second}))
            << c.t;
    }
}

TEST(InputTest, ActionNamesRoundTripAndHeldState) {
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        auto a = static_cast<Action>(i);
        EXPECT_EQ(action_from_name(action_name(a)), a);
    }
    EXPECT_FALSE(action_from_name("ui_jump").has_value());
    Input in;
    in.set_action(Action::UI_UP, true);
    EXPECT_TRUE(in.is_action_pressed(Action::UI_UP));
    in.release_all();
    EXPECT_FALSE(in.is_action_pressed(Action::UI_UP));
}
