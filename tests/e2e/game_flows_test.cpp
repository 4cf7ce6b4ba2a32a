// Player journeys through the real game by keyboard: fights, treasure, the stairs, saving at the
// temple and coming back, the menus and a chest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "flow_support.h"

using nlohmann::json;

namespace {

Goal nearest_monster() {
    return [](const json& s) { return nearest(s, monster_cells); };
}

Goal fixed(Cell target) {
    return [target](const json&) { return std::optional<Cell>(target); };
}

// Walks into the nearest monster; the state as the fight starts.
json walk_into_a_monster(FlowGame& game) {
    game.start();
    return game.walk(nearest_monster());
}

}  // namespace

// Seed 24 loses the first fight, seed 4 wins it: both ways a fight can end.
class FightTest : public testing::TestWithParam<uint64_t> {};

TEST_P(FightTest, WalkingIntoAMonsterFightsItToTheEnd) {
    TempFolder folder;
    FlowGame game(GetParam(), folder.file("data"));
    json start = walk_into_a_monster(game);
    ASSERT_TRUE(in_fight(start)) << start["game"]["player"];
    const json& combat = start["game"]["combat"];
    EXPECT_EQ(combat["result"], "ONGOING");
    EXPECT_TRUE(combat["player_initiated"]);
    const json& foe = start["game"]["floor"]["enemies"].at(combat["enemy"].get<size_t>());
    // The hero steps onto the monster's cell to fight it there.
    EXPECT_EQ(hero_cell(start), (Cell{foe["pos_x"], foe["pos_y"]}));
    const size_t monsters = start["game"]["floor"]["enemies"].size();

    json end = game.wait_until([](const json& s) { return !in_fight(s); }, 60.0);
    ASSERT_FALSE(in_fight(end));
    if (hero_dead(end)) {
        // The death sequence begins with the next frame.
        game.send("wait 0.5");
        EXPECT_TRUE(game.dump()["game"]["overlays"]["death"]["active"]);
        EXPECT_EQ(end["game"]["floor"]["enemies"].size(), monsters);
    } else {
        EXPECT_EQ(end["game"]["floor"]["enemies"].size(), monsters - 1);
        for (const Cell& m : monster_cells(end))
            EXPECT_FALSE(m == hero_cell(end));
        EXPECT_EQ(end["game"]["player"]["monsters_slain"], 1);
        EXPECT_EQ(end["game"]["player"]["xp"], foe["xp_value"]);
    }
    EXPECT_EQ(game.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FightTest, testing::Values(24U, 4U));

TEST(GameFlowTest, WinsAFightTakesGoldAndGoesDownTheStairs) {
    TempFolder folder;
    FlowGame game(1, folder.file("data"));
    json fight = walk_into_a_monster(game);
    ASSERT_TRUE(in_fight(fight));
    // The first round is dealt at 1 s; its message is on the row and the monster flashes.
    game.send("wait 1.2");
    const std::string during = shot_path(folder, "fight.png");
    game.send("screenshot " + during);
    json round = game.dump();
    ASSERT_TRUE(in_fight(round));
    EXPECT_EQ(round["game"]["combat"]["rounds_fought"], 1);
    EXPECT_FALSE(round["game"]["message"]["text"].get<std::string>().empty());
    EXPECT_TRUE(is_view_png(during));

    json won = game.wait_until([](const json& s) { return !in_fight(s); }, 60.0);
    ASSERT_FALSE(hero_dead(won));
    EXPECT_EQ(won["game"]["player"]["monsters_slain"], 1);

    const int64_t gold_before = won["game"]["player"]["gold"];
    json rich = game.walk_fighting([](const json& s) { return nearest(s, gold_cells); });
    ASSERT_FALSE(hero_dead(rich));
    EXPECT_GT(rich["game"]["player"]["gold"].get<int64_t>(), gold_before);

    const Cell stairs = cell_of(rich["game"]["floor"]["stairs_pos"]);
    json on_stairs = game.walk_fighting(fixed(stairs));
    ASSERT_EQ(hero_cell(on_stairs), stairs);
    EXPECT_EQ(on_stairs["game"]["player"]["dungeon_level"], 1);
    // The act key works on its release.
    game.send_all({"keydown Space", "frames 1"});
    EXPECT_EQ(game.dump()["game"]["player"]["dungeon_level"], 1);
    game.send_all({"keyup Space", "frames 1"});
    json below = game.dump();
    EXPECT_EQ(below["game"]["player"]["dungeon_level"], 2);
    EXPECT_NE(below["game"]["dungeon_seed"], on_stairs["game"]["dungeon_seed"]);
    EXPECT_EQ(below["game"]["player"]["gold"], on_stairs["game"]["player"]["gold"]);
    EXPECT_EQ(game.quit(), 0);
}

TEST(GameFlowTest, DeathThenTryAgainBeginsANewAdventure) {
    TempFolder folder;
    FlowGame game(24, folder.file("data"));
    walk_into_a_monster(game);
    // Red, the spiral, then the choice; no save yet, so trying again starts afresh.
    json dead = game.wait_until(
        [](const json& s) { return s["game"]["overlays"]["death"]["phase"] == 2; }, 20.0);
    ASSERT_TRUE(hero_dead(dead));
    ASSERT_EQ(dead["game"]["overlays"]["death"]["phase"], 2);
    EXPECT_FALSE(dead["game"]["overlays"]["touch_controls"]["visible"]);
    const std::string shot = shot_path(folder, "death.png");
    game.send("screenshot " + shot);
    game.send_all({"action ui_action", "frames 1"});
    json again = game.dump();
    EXPECT_FALSE(again["game"]["overlays"]["death"]["active"]);
    EXPECT_EQ(again["game"]["player"]["hp"], again["game"]["player"]["max_hp"]);
    EXPECT_EQ(again["game"]["player"]["monsters_slain"], 0);
    EXPECT_NE(again["game"]["dungeon_seed"], dead["game"]["dungeon_seed"]);
    EXPECT_EQ(again["game"]["message"]["text"], "A new adventure begins!");
    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(is_view_png(shot));
}

TEST(GameFlowTest, TheTempleSavesAndTheNextRunContinuesThere) {
    TempFolder folder;
    const std::string data = folder.file("data");
    json saved;
    {
        FlowGame game(12, data);
        json first = game.start();
        saved = game.walk(fixed(cell_of(first["game"]["floor"]["temple_pos"])));
        ASSERT_EQ(hero_cell(saved), cell_of(saved["game"]["floor"]["temple_pos"]));
        EXPECT_EQ(saved["game"]["message"]["text"], "Game saved at the temple!");
        // A while later, so that what comes back is the save and not the moment of quitting.
        game.send("wait 3");
        EXPECT_EQ(game.quit(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(saved["game"]["save_path"].get<std::string>()));

    // Another seed: only the save can bring the same floor back.
    FlowGame again(99, data);
    json title = again.dump();
    ASSERT_EQ(title["screen"], "title");
    EXPECT_EQ(title["title"]["buttons"][0]["text"], "CONTINUE");
    json back = again.start();
    const std::string shot = shot_path(folder, "continued.png");
    again.send("screenshot " + shot);
    ASSERT_EQ(back["screen"], "game");
    const json& was = saved["game"];
    const json& now = back["game"];
    EXPECT_EQ(now["player"], was["player"]);
    EXPECT_EQ(now["dungeon_seed"], was["dungeon_seed"]);
    EXPECT_EQ(now["sword_level"], was["sword_level"]);
    EXPECT_EQ(now["floor"], was["floor"]);
    // The fog as saved, and the hero's cell and its neighbours lit at once (some of them were
    // still waiting to be revealed when the temple saved).
    json lit = was["fog"]["revealed_tiles"];
    const Cell hero = hero_cell(saved);
    for (const auto& [dx, dy] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}) {
        const json cell = json::array({hero.x + dx, hero.y + dy});
        if (std::find(lit.begin(), lit.end(), cell) == lit.end())
            lit.push_back(cell);
    }
    EXPECT_EQ(now["fog"]["revealed_tiles"], lit);
    EXPECT_TRUE(now["fog"]["reveal_queue"].empty());
    EXPECT_EQ(now["message"]["text"], "Welcome back, adventurer!");
    EXPECT_EQ(again.quit(), 0);
    EXPECT_TRUE(is_view_png(shot));
}

TEST(GameFlowTest, PauseSpellsAndAChestByKeyboard) {
    TempFolder folder;
    FlowGame game(13, folder.file("data"));
    json start = game.start();

    game.send_all({"key Escape", "wait 2"});
    const std::string paused_shot = shot_path(folder, "paused.png");
    game.send("screenshot " + paused_shot);
    json paused = game.dump();
    EXPECT_TRUE(paused["game"]["overlays"]["pause_menu"]["open"]);
    // Nothing moves behind the pause menu.
    EXPECT_EQ(paused["game"]["timers"], start["game"]["timers"]);
    game.send_all({"key Escape", "frames 1"});
    EXPECT_FALSE(game.dump()["game"]["overlays"]["pause_menu"]["open"]);

    game.send_all({"key S", "frames 1"});
    const std::string spells_shot = shot_path(folder, "spells.png");
    game.send("screenshot " + spells_shot);
    EXPECT_TRUE(game.dump()["game"]["overlays"]["spell_menu"]["open"]);
    game.send_all({"key Escape", "frames 1"});
    EXPECT_FALSE(game.dump()["game"]["overlays"]["spell_menu"]["open"]);

    json at_chest = game.walk([](const json& s) { return nearest(s, chest_cells); });
    ASSERT_FALSE(in_fight(at_chest));
    const Cell chest = hero_cell(at_chest);
    const size_t chests = chest_cells(at_chest).size();
    ASSERT_NE(std::find(chest_cells(at_chest).begin(), chest_cells(at_chest).end(), chest),
              chest_cells(at_chest).end());
    game.send_all({"key Space", "frames 1"});
    const std::string chest_shot = shot_path(folder, "chest.png");
    game.send("screenshot " + chest_shot);
    json prompt = game.dump();
    EXPECT_TRUE(prompt["game"]["overlays"]["chest_popup"]["open"]);
    EXPECT_EQ(prompt["game"]["overlays"]["chest_popup"]["selected_index"], 0);

    // OPEN CHEST is the first choice.
    game.send_all({"action ui_action", "frames 1"});
    json opened = game.dump();
    EXPECT_FALSE(opened["game"]["overlays"]["chest_popup"]["open"]);
    EXPECT_EQ(chest_cells(opened).size(), chests - 1);
    const std::string text = opened["game"]["message"]["text"];
    const bool trap = text.rfind("It was a trap!", 0) == 0;
    EXPECT_TRUE(trap || opened["game"]["player"]["gold"] > at_chest["game"]["player"]["gold"])
        << text;
    for (const std::string& shot : {paused_shot, spells_shot, chest_shot})
        EXPECT_TRUE(is_view_png(shot)) << shot;
    EXPECT_EQ(game.quit(), 0);
}
