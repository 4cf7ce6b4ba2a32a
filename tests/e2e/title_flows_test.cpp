// The title screen as a player meets it: a new game, back from the pause menu to a slot that
// continues, the slot deleted, and the instructions scrolled.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow_support.h"

using nlohmann::json;

namespace {

const std::string SLOT_BUTTON = "576 250";
const std::string DELETE_BUTTON = "851 225";
const std::string INSTRUCTIONS_BUTTON = "576 370";

const json& slot(const json& state) {
    return state["title"]["buttons"].at(0);
}

}  // namespace

TEST(TitleFlowTest, NewGameTempleQuitContinueDeleteAndInstructions) {
    TempFolder folder;
    FlowGame game(25, folder.file("data"));
    std::vector<std::string> shots;
    auto shot = [&](const std::string& name) {
        shots.push_back(shot_path(folder, name));
        game.send("screenshot " + shots.back());
    };

    json fresh = game.dump();
    ASSERT_EQ(fresh["screen"], "title");
    EXPECT_EQ(slot(fresh)["text"], "NEW GAME");
    EXPECT_TRUE(slot(fresh)["is_new_game"]);
    shot("title-new.png");

    game.send_all({"click " + SLOT_BUTTON, "frames 1"});
    json first = game.dump();
    ASSERT_EQ(first["screen"], "game");
    const Cell temple = cell_of(first["game"]["floor"]["temple_pos"]);
    json saved = game.walk([temple](const json&) { return std::optional<Cell>(temple); });
    ASSERT_EQ(hero_cell(saved), temple);
    const std::string save_file = saved["game"]["save_path"];
    ASSERT_TRUE(std::filesystem::exists(save_file));

    // RESUME, SAVE GAME (open on the temple), QUIT TO TITLE.
    game.send_all({"key Escape", "action ui_down", "action ui_down", "frames 1"});
    EXPECT_EQ(game.dump()["game"]["overlays"]["pause_menu"]["selected_index"], 2);
    game.send_all({"action ui_action", "frames 2"});
    json back = game.dump();
    ASSERT_EQ(back["screen"], "title");
    EXPECT_EQ(slot(back)["text"], "CONTINUE");
    EXPECT_FALSE(slot(back)["is_new_game"]);
    shot("title-continue.png");

    game.send_all({"click " + DELETE_BUTTON, "frames 1"});
    json asking = game.dump();
    EXPECT_TRUE(asking["title"]["confirming_delete"]);
    EXPECT_EQ(asking["title"]["delete_slot"], 0);
    EXPECT_TRUE(std::filesystem::exists(save_file));
    shot("title-delete.png");
    game.send_all({"key Y", "frames 1"});
    json deleted = game.dump();
    EXPECT_FALSE(deleted["title"]["confirming_delete"]);
    EXPECT_EQ(slot(deleted)["text"], "NEW GAME");
    EXPECT_FALSE(std::filesystem::exists(save_file));

    game.send_all({"click " + INSTRUCTIONS_BUTTON, "frames 1"});
    json page = game.dump();
    ASSERT_TRUE(page["title"]["instructions"]["open"]);
    EXPECT_EQ(page["title"]["instructions"]["scroll_offset"], 0.0);
    game.send_all({"wheel down", "frames 1"});
    const double wheeled = game.dump()["title"]["instructions"]["scroll_offset"];
    EXPECT_GT(wheeled, 0.0);
    // A finger pushing the page up reads further down.
    game.send_all({"drag -120", "frames 1"});
    shot("instructions.png");
    const double dragged = game.dump()["title"]["instructions"]["scroll_offset"];
    EXPECT_GT(dragged, wheeled);
    game.send_all({"key Escape", "frames 1"});
    EXPECT_FALSE(game.dump()["title"]["instructions"]["open"]);

    EXPECT_EQ(game.quit(), 0);
    for (const std::string& path : shots)
        EXPECT_TRUE(is_view_png(path)) << path;
}
