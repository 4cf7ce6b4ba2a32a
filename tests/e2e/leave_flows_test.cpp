// Leaving with unsaved progress through the real binary: QUIT TO TITLE asks, Escape stays, the
// window's close asks once and a second close leaves, and a script's end never waits for it.
#include <gtest/gtest.h>

#include "flow_support.h"

using nlohmann::json;

namespace {

const json& leave(const json& state) {
    return state["game"]["overlays"]["leave_dialog"];
}

// A few steps towards the nearest gold: progress that no save holds.
json walk_a_little(FlowGame& game) {
    return game.walk([](const json& s) { return nearest(s, gold_cells); }, 3);
}

TEST(LeaveFlowTest, QuitAndTheWindowsCloseAskBeforeProgressIsLost) {
    TempFolder folder;
    FlowGame game(11, folder.file("data"));
    json start = game.start();
    json walked = walk_a_little(game);
    ASSERT_NE(walked["game"]["player"], start["game"]["player"]);

    // QUIT TO TITLE (up from RESUME), then Escape: STAY.
    game.send_all({"key Escape", "action ui_up", "action ui_action", "frames 1"});
    json asked = game.dump();
    EXPECT_EQ(asked["screen"], "game");
    EXPECT_TRUE(leave(asked)["open"]);
    EXPECT_FALSE(leave(asked)["closing_window"]);
    EXPECT_FALSE(leave(asked)["leave_selected"]);
    const std::string shot = shot_path(folder, "leave-dialog.png");
    game.send("screenshot " + shot);
    game.send_all({"key Escape", "frames 1"});
    json stayed = game.dump();
    EXPECT_FALSE(leave(stayed)["open"]);
    EXPECT_TRUE(stayed["game"]["overlays"]["pause_menu"]["open"]);
    game.send_all({"key Escape", "frames 1"});

    // The window manager's close asks the same.
    game.send_all({"raw close", "deliver", "frames 1"});
    json closing = game.dump();
    EXPECT_EQ(closing["screen"], "game");
    EXPECT_TRUE(leave(closing)["open"]);
    EXPECT_TRUE(leave(closing)["closing_window"]);
    // The script's end leaves at once, the question still up.
    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(is_view_png(shot));
}

TEST(LeaveFlowTest, ASecondCloseLeavesAtOnce) {
    TempFolder folder;
    FlowGame game(11, folder.file("data"));
    json start = game.start();
    json walked = walk_a_little(game);
    ASSERT_NE(walked["game"]["player"], start["game"]["player"]);
    game.send_all({"raw close", "deliver", "frames 1"});
    json asked = game.dump();
    EXPECT_TRUE(leave(asked)["open"]) << asked["game"]["overlays"] << asked["game"]["player"];
    game.send_all({"raw close", "deliver", "frames 1"});
    EXPECT_TRUE(game.dump().is_null());  // gone
    EXPECT_EQ(game.quit(), 0);
}

TEST(LeaveFlowTest, NothingToLoseClosesAtOnce) {
    TempFolder folder;
    FlowGame game(11, folder.file("data"));
    game.start();
    game.send_all({"raw close", "deliver", "frames 1"});
    EXPECT_TRUE(game.dump().is_null());
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
