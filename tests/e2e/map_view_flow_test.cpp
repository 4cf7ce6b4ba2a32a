// The early map view through the real binary: reached by --map-view only, walked by the
// direction actions and its own touch arrows, uncovering the floor as the hero goes.
#include <gtest/gtest.h>

#include <string>

#include "run_game.h"

using nlohmann::json;

namespace {

char cell_at(const json& view, int64_t x, int64_t y) {
    return view["rows"].at(y).get<std::string>().at(x);
}

// An action that leads from the hero onto floor, and where it leads.
struct Way {
    std::string action;
    int64_t x, y;
};
std::optional<Way> open_way(const json& view) {
    const int64_t hx = view["hero"][0], hy = view["hero"][1];
    const Way ways[] = {{"ui_up", hx, hy - 1},
                        {"ui_down", hx, hy + 1},
                        {"ui_left", hx - 1, hy},
                        {"ui_right", hx + 1, hy}};
    for (const Way& w : ways) {
        if (cell_at(view, w.x, w.y) != '#')
            return w;
    }
    return std::nullopt;
}

}  // namespace

TEST(MapViewFlowTest, OpensByItsFlagAndWalksByActionsAndTouchArrows) {
    GameRunner runner;
    GameRun first = runner.headless(21, "dump -\n", {"--map-view"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.dumps().size(), 1u);
    const json start = first.dumps()[0];
    ASSERT_EQ(start["screen"], "map_view");
    const json& view = start["map_view"];
    EXPECT_EQ(view["grid"], json::array({36, 20}));
    EXPECT_EQ(view["hero"], view["start"]);
    const auto way = open_way(view);
    ASSERT_TRUE(way.has_value());

    // One action is one step onto floor, and the seen part of the floor grows; Escape and
    // the act key lead nowhere.
    const std::string script = "action " + way->action +
                               "\nframes 2\ndump -\nkey Escape\naction ui_action\nframes 30\n"
                               "dump -\n";
    GameRun walk = runner.headless(21, script, {"--map-view"});
    ASSERT_EQ(walk.status, 0) << walk.err;
    ASSERT_EQ(walk.dumps().size(), 2u);
    const json stepped = walk.dumps()[0];
    EXPECT_EQ(stepped["map_view"]["rows"], view["rows"]) << "the same seed, the same floor";
    EXPECT_EQ(stepped["map_view"]["hero"], json::array({way->x, way->y}));
    EXPECT_EQ(stepped["map_view"]["steps"], 1);
    EXPECT_GT(stepped["map_view"]["revealed_count"], view["revealed_count"]);
    EXPECT_EQ(walk.dumps()[1]["screen"], "map_view");
    EXPECT_EQ(walk.dumps()[1]["map_view"]["hero"], stepped["map_view"]["hero"]);

    // Walking into walls never leaves the floor: every direction held for a while.
    std::string wander;
    for (const char* a : {"ui_up", "ui_left", "ui_down", "ui_right", "ui_up"})
        wander += std::string("hold ") + a + "\nwait 1.5\nrelease " + a + "\ndump -\n";
    GameRun long_walk = runner.headless(21, wander, {"--map-view"});
    ASSERT_EQ(long_walk.status, 0) << long_walk.err;
    for (const json& state : long_walk.dumps()) {
        const json& v = state["map_view"];
        EXPECT_NE(cell_at(v, v["hero"][0], v["hero"][1]), '#') << v["hero"];
    }
    EXPECT_GT(long_walk.dumps().back()["map_view"]["steps"], 3);

    // The pad's arrows: a finger on the right arrow (bottom right corner) holds ui_right.
    GameRun touch =
        runner.headless(21, "touch 1114 520\nwait 1\nuntouch 1114 520\ndump -\n", {"--map-view"});
    ASSERT_EQ(touch.status, 0) << touch.err;
    const json touched = touch.dumps().at(0)["map_view"];
    const int64_t hx = view["hero"][0], hy = view["hero"][1];
    ASSERT_NE(cell_at(view, hx + 1, hy), '#') << "this seed starts with floor to the right";
    EXPECT_GT(touched["hero"][0].get<int64_t>(), hx);
    EXPECT_EQ(touched["hero"][1], hy);

    // Another seed builds another floor.
    GameRun other = runner.headless(22, "dump -\n", {"--map-view"});
    ASSERT_EQ(other.status, 0);
    EXPECT_NE(other.dumps().at(0)["map_view"]["rows"], view["rows"]);
}
