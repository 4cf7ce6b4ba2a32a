// Journeys where one keystroke must do one thing: menu choices whose releases must not act in the
// world, Enter counting once, the chest prompt that keeps the hero on its chest, the mouse on the
// on-screen pad and the ACT button in a fight, the world frozen while the player is away, and
// timers that end on their frame.
#include <gtest/gtest.h>

#include <fstream>

#include "flow_support.h"

using nlohmann::json;

namespace {

// A level-1 save on floor `seed`, the hero on `hero` (a cell off the floor lets the restore
// pick one), with chests on `chests` and the hero's numbers changed by `hero_changes`.
void write_save(const std::string& data_dir, int64_t seed, Cell hero,
                const std::vector<Cell>& chests, const json& hero_changes = json::object()) {
    json player = new_hero_record(hero);
    player.update(hero_changes);
    json chest_list = json::array();
    for (const Cell& c : chests)
        chest_list.push_back({c.x, c.y});
    const json document = {{"chests", chest_list},
                           {"dungeon_seed", seed},
                           {"enemies", json::array()},
                           {"gold_piles", json::array()},
                           {"player", player},
                           {"revealed_tiles", json::array()},
                           {"sword_level", 18},
                           {"timestamp", 1714567890.0},
                           {"version", 1}};
    std::filesystem::create_directories(data_dir);
    std::ofstream(data_dir + "/savegame_1.json") << document.dump(1, '\t');
}

constexpr int64_t FLOOR_SEED = 4242;

// The floor FLOOR_SEED as a restore builds it: its stairs and one walkable cell with a free
// neighbour to the right (for the chest), read from a first run on a save that places nobody.
struct Floor {
    Cell stairs;
    Cell chest;
};
Floor read_floor(const std::string& data_dir) {
    write_save(data_dir, FLOOR_SEED, {-1, -1}, {});
    FlowGame probe(1, data_dir);
    const json state = probe.start();
    probe.quit();
    const json& floor = state["game"]["floor"];
    std::vector<Cell> walkable;
    for (const json& pair : floor["walkable_tiles"])
        walkable.push_back(cell_of(pair));
    auto is_walkable = [&](Cell c) {
        return std::find(walkable.begin(), walkable.end(), c) != walkable.end();
    };
    Floor result{cell_of(floor["stairs_pos"]), {}};
    for (const Cell& c : walkable) {
        if (!(c == result.stairs) && is_walkable({c.x + 1, c.y}) &&
            !(Cell{c.x + 1, c.y} == result.stairs)) {
            result.chest = c;
            break;
        }
    }
    return result;
}

int64_t depth(const json& state) {
    return state["game"]["player"]["dungeon_level"];
}
bool is_open(const json& state, const char* overlay) {
    return state["game"]["overlays"][overlay]["open"];
}
bool has_chest(const json& state, Cell cell) {
    for (const json& pair : state["game"]["floor"]["chests"]) {
        if (cell_of(pair) == cell)
            return true;
    }
    return false;
}

class FairPlayTest : public testing::Test {
  protected:
    void SetUp() override { floor = read_floor(data_dir()); }
    std::string data_dir() const { return folder.file("data"); }
    // A game continued from a save with the hero on `hero`.
    FlowGame& continue_at(Cell hero, const json& hero_changes = json::object()) {
        write_save(data_dir(), FLOOR_SEED, hero, {floor.chest}, hero_changes);
        game.emplace(1, data_dir());
        return *game;
    }

    TempFolder folder;
    Floor floor;
    std::optional<FlowGame> game;
};

}  // namespace

// CONTINUE chosen by the act key, then RESUME chosen by each key that chooses: none of their
// releases reaches the stairs. The world's own press and release still descend.
TEST_F(FairPlayTest, MenuChoicesDoNotDescendTheStairsOnTheirRelease) {
    FlowGame& g = continue_at(floor.stairs);
    json state = g.start();
    ASSERT_EQ(state["screen"], "game");
    ASSERT_EQ(hero_cell(state), floor.stairs);
    g.send("wait 0.5");
    EXPECT_EQ(depth(g.dump()), 1) << "the release of CONTINUE's key descended";

    for (const char* key : {"Return", "Space", "E", "Keypad Enter"}) {
        SCOPED_TRACE(key);
        g.send_all({"key Escape", std::string("key ") + key, "wait 0.5"});
        state = g.dump();
        EXPECT_FALSE(is_open(state, "pause_menu"));
        EXPECT_EQ(depth(state), 1);
    }
    g.send_all({"keydown Space", "wait 0.5", "keyup Space", "frames 2"});
    EXPECT_EQ(depth(g.dump()), 2);
    EXPECT_EQ(g.quit(), 0);
}

// The spell menu over the chest prompt: one Enter casts the shield and does not also choose
// OPEN CHEST in the prompt beneath. The menu with the input is the one drawn on top.
TEST_F(FairPlayTest, OneEnterCastsASpellAndChoosesNothingElse) {
    FlowGame& g = continue_at(floor.chest, {{"spell_shield", 1}});
    g.start();
    g.send_all({"key Space", "key S", "frames 1"});
    json state = g.dump();
    ASSERT_TRUE(is_open(state, "chest_popup"));
    ASSERT_TRUE(is_open(state, "spell_menu"));
    const std::string shot = shot_path(folder, "spells-over-chest.png");
    g.send("screenshot " + shot);
    g.send_all({"key Return", "frames 2"});
    state = g.dump();
    EXPECT_FALSE(is_open(state, "spell_menu"));
    EXPECT_TRUE(state["game"]["player"]["is_shielded"]);
    EXPECT_TRUE(is_open(state, "chest_popup"));
    EXPECT_TRUE(has_chest(state, floor.chest)) << "the Enter also opened the chest";
    EXPECT_EQ(state["game"]["message"]["text"],
              "Shield activated! You are protected for one fight.");
    EXPECT_TRUE(is_view_png(shot));
    EXPECT_EQ(g.quit(), 0);
}

// LEAVE IT chosen by Space does not reopen the prompt on its release; Space again does. While
// the prompt is open, a held direction does not walk the hero off the chest, and once the chest
// is opened, it is gone: the prompt gives one reward.
TEST_F(FairPlayTest, TheChestPromptIsAnsweredOnceAndKeepsTheHeroOnTheChest) {
    FlowGame& g = continue_at(floor.chest);
    g.start();
    g.send_all({"key Space", "frames 1"});
    ASSERT_TRUE(is_open(g.dump(), "chest_popup"));
    g.send_all({"action ui_down", "key Space", "wait 0.5"});
    EXPECT_FALSE(is_open(g.dump(), "chest_popup")) << "LEAVE IT's release reopened the prompt";
    g.send_all({"key Space", "frames 1"});
    ASSERT_TRUE(is_open(g.dump(), "chest_popup"));

    g.send_all({"hold ui_right", "wait 1.5", "release ui_right"});
    json state = g.dump();
    EXPECT_EQ(hero_cell(state), floor.chest);
    EXPECT_TRUE(is_open(state, "chest_popup"));
    g.send_all({"key Return", "wait 0.2"});  // OPEN CHEST, selected when the prompt opens
    state = g.dump();
    EXPECT_FALSE(has_chest(state, floor.chest));
    EXPECT_FALSE(is_open(state, "chest_popup"));
    g.send_all({"key Space", "frames 1"});
    EXPECT_FALSE(is_open(g.dump(), "chest_popup"));
    EXPECT_EQ(g.quit(), 0);
}

// Losing focus with the chest prompt open pauses the world over it: no monster timer runs until
// the player is back and resumes.
TEST_F(FairPlayTest, FocusLossFreezesTheWorldBehindTheChestPrompt) {
    FlowGame& g = continue_at(floor.chest);
    g.start();
    g.send_all({"key Space", "frames 1", "focus lost", "frames 1"});
    json before = g.dump();
    ASSERT_TRUE(is_open(before, "chest_popup"));
    EXPECT_TRUE(is_open(before, "pause_menu"));
    g.send_all({"wait 3", "focus gained", "wait 1"});
    json after = g.dump();
    EXPECT_EQ(after["game"]["timers"]["wander_timer"], before["game"]["timers"]["wander_timer"]);
    EXPECT_TRUE(is_open(after, "pause_menu"));
    g.send_all({"key Escape", "wait 0.5"});
    after = g.dump();
    EXPECT_FALSE(is_open(after, "pause_menu"));
    EXPECT_TRUE(is_open(after, "chest_popup"));
    EXPECT_LT(after["game"]["timers"]["wander_timer"], before["game"]["timers"]["wander_timer"]);
    EXPECT_EQ(g.quit(), 0);
}

// A mouse player walks with the on-screen pad: the left button held on an arrow holds its
// direction, one step at once and the next 0.4 s later.
TEST_F(FairPlayTest, TheMouseWalksWithTheOnScreenPad) {
    FlowGame& g = continue_at(floor.chest);
    json state = g.start();
    ASSERT_TRUE(state["game"]["overlays"]["touch_controls"]["visible"]);
    g.send_all({"press 1068 488", "frames 1", "unpress 1068 488", "wait 0.5"});
    state = g.dump();
    EXPECT_EQ(hero_cell(state), (Cell{floor.chest.x + 1, floor.chest.y}));
    g.send_all({"press 964 488", "frames 1", "move 900 300", "wait 1", "unpress 900 300"});
    EXPECT_EQ(hero_cell(g.dump()), floor.chest) << "leaving the button lets go of it";
    EXPECT_EQ(g.quit(), 0);
}

// In a fight the ACT button reads FLEE, and a click on it tries to flee (seed 4 walks into a
// monster; fled or not, the attempt is made once).
TEST(FairPlayFightTest, TheActButtonFleesAFight) {
    TempFolder folder;
    FlowGame game(4, folder.file("data"));
    game.start();
    json state = game.walk([](const json& s) { return nearest(s, monster_cells); });
    ASSERT_TRUE(in_fight(state));
    EXPECT_EQ(state["game"]["overlays"]["touch_controls"]["action_label"], "FLEE");
    const std::string shot = shot_path(folder, "fight-flee-button.png");
    game.send("screenshot " + shot);
    game.send_all({"click 1040 352", "frames 1"});
    state = game.dump();
    const std::string text = state["game"]["message"]["text"];
    const bool fled = !in_fight(state);
    // "You flee from ...", or "... blocks your escape!" and perhaps "... strikes as you turn!"
    EXPECT_TRUE(fled || text.find("escape") != std::string::npos ||
                text.find("as you turn") != std::string::npos)
        << text;
    if (fled) {
        EXPECT_NE(text.find("You flee"), std::string::npos) << text;
        EXPECT_EQ(state["game"]["overlays"]["touch_controls"]["action_label"], "ACT");
    }
    EXPECT_TRUE(is_view_png(shot));
    EXPECT_EQ(game.quit(), 0);
}

// At 60 frames a second a held direction steps every 24 frames and the fog reveals a cell every
// 6 frames, not one frame later because of summed frame times.
TEST(TimerTest, IntervalsEndOnTheFrameOfTheirDeadline) {
    GameRunner runner;
    const std::string script =
        "action ui_action\n"  // NEW GAME
        "frames 1\n"
        "dump -\n"
        "hold ui_right\n"
        "frames 1\n"
        "dump -\n"
        "frames 23\n"
        "dump -\n"
        "frames 1\n"
        "dump -\n";
    // Seed 3 starts with free cells to the right of the hero.
    GameRun run = runner.headless(3, script, {"--fps", "60"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 4U);
    auto x = [](const json& s) { return hero_cell(s).x; };
    auto revealed = [](const json& s) { return s["game"]["fog"]["revealed_tiles"].size(); };
    const int64_t start = x(dumps[0]);
    EXPECT_EQ(x(dumps[1]), start + 1);  // the first step at once
    EXPECT_EQ(x(dumps[2]), start + 1);  // 23 frames later, not yet
    EXPECT_EQ(x(dumps[3]), start + 2);  // the 24th frame
    // One reveal on the first frame, then one every 6 frames: frames 1, 7, 13, 19, 25.
    const size_t first = revealed(dumps[0]);
    EXPECT_EQ(revealed(dumps[3]) - first, 4U);
}
