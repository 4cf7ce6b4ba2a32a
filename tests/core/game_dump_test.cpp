// The game screen's part of the state dump that scripted runs read.
#include <gtest/gtest.h>

#include <string>

#include "support/game_fixture.h"

namespace {

class GameDumpTest : public GameFixture {};

TEST_F(GameDumpTest, DumpShowsTheFightAndThePendingLoot) {
    set_floor({"@M.M"});
    // The second monster fights, so that its dumped index 1 cannot be mistaken for a default 0.
    Access::start_combat(game, monster(1), true);
    game.pending_loot = {"spell", "Shield", Colors::CYAN};
    nlohmann::json out;
    game.dump_state(out);
    // This is a reference into out, so it must not be read once out is assigned anew below.
    const nlohmann::json& dump = out["game"];

    // The exact count makes a player field added to or dropped from the dump fail here until the
    // number is updated.
    EXPECT_EQ(dump["player"].size(), 27u + 5u);
    EXPECT_EQ(dump["floor"]["enemies"].size(), 2u);
    EXPECT_EQ(dump["floor"]["enemies"][1]["name"], "Slime");
    // The picture has no sword; that reads as the pair -1, -1 and not as null.
    EXPECT_EQ(dump["floor"]["sword_pos"], nlohmann::json::array({-1, -1}));
    EXPECT_EQ(dump["combat"]["enemy"], 1);
    EXPECT_EQ(dump["combat"]["result"], "ONGOING");
    EXPECT_EQ(dump["combat"]["player_initiated"], true);
    EXPECT_EQ(dump["combat"]["rounds_fought"], 0);
    EXPECT_EQ(dump["pending_loot"]["name"], "Shield");
    EXPECT_EQ(dump["message"]["text"], "Combat with Slime begins!");
    EXPECT_EQ(dump["music"]["music_player"], "stopped");
    EXPECT_EQ(dump["save_path"], "/memory/savegame_1.json");
    for (const char* overlay :
         {"pause_menu", "spell_menu", "chest_popup", "death", "victory", "touch_controls"})
        EXPECT_TRUE(dump["overlays"].contains(overlay)) << overlay;
    for (const char* timer :
         {"move_timer", "heal_timer", "regen_timer", "wander_timer", "respawn_timer", "loot_timer"})
        EXPECT_TRUE(dump["timers"].contains(timer)) << timer;

    game.current_combat.reset();
    game.pending_loot = {};
    out = nlohmann::json();
    game.dump_state(out);
    // Without a fight or loot the two entries read null. out was emptied first, so nothing of the
    // first dump is left in it.
    EXPECT_TRUE(out["game"]["combat"].is_null());
    EXPECT_TRUE(out["game"]["pending_loot"].is_null());
}

}  // namespace
