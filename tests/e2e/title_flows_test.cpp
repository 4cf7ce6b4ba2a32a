// The title screen as a player meets it: a new game, back from the pause menu to a slot that
// continues, the slot deleted, and the instructions scrolled.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "flow_support.h"

using nlohmann::json;

namespace {

const std::string SLOT_BUTTON = "576 250";
const std::string DELETE_BUTTON = "851 225";
const std::string INSTRUCTIONS_BUTTON = "576 370";

const json& slot(const json& state) {
    return state["title"]["buttons"].at(0);
}

// The message shows or waits in the queue.
bool told(const json& state, const std::string& text) {
    const json& message = state["game"]["message"];
    if (message["text"] == text)
        return true;
    for (const json& queued : message["queue"])
        if (queued == text)
            return true;
    return false;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Walks a new game to its temple, which saves it; the state there.
json walk_to_the_temple(FlowGame& game) {
    json first = game.start();
    const Cell temple = cell_of(first["game"]["floor"]["temple_pos"]);
    return game.walk([temple](const json&) { return std::optional<Cell>(temple); });
}

// The save a new game (seed 25) makes on stepping onto its temple.
json temple_save() {
    TempFolder first;
    FlowGame game(25, first.file("data"));
    json temple = walk_to_the_temple(game);
    EXPECT_EQ(hero_cell(temple), cell_of(temple["game"]["floor"]["temple_pos"]));
    EXPECT_EQ(game.quit(), 0);
    return json::parse(file_text(temple["game"]["save_path"]), nullptr, false);
}

// Puts `save` in a fresh data folder below `folder`; the folder's path.
std::string plant(const TempFolder& folder, const json& save) {
    std::filesystem::create_directories(folder.file("data"));
    std::ofstream(folder.file("data/savegame_1.json")) << save.dump();
    return folder.file("data");
}

const std::vector<std::string> PAUSE_SAVE = {"key Escape", "action ui_down", "action ui_action",
                                             "frames 1"};
const std::vector<std::string> PAUSE_QUIT = {"key Escape", "action ui_down", "action ui_down",
                                             "action ui_action", "frames 2"};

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

// A data folder that cannot hold files: the game starts all the same, every save says it
// failed and logs why, and the title goes on offering NEW GAME.
struct UnusableFolder {
    const char* name;
    // Makes the folder unusable below `root`; the path to pass as --data-dir.
    std::string (*make)(const TempFolder& root);
    bool root_can_write;  // root's permissions ignore this fault
};

void PrintTo(const UnusableFolder& folder, std::ostream* os) {
    *os << folder.name;
}

class UnusableDataFolderTest : public ::testing::TestWithParam<UnusableFolder> {};

TEST_P(UnusableDataFolderTest, TheGameStartsAndEverySaveSaysItFailed) {
    if (GetParam().root_can_write && geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempFolder folder;
    const std::string data = GetParam().make(folder);
    const std::string errors = folder.file("stderr.txt");
    {
        FlowGame game(25, data, errors);
        json title = game.dump();
        ASSERT_EQ(title["screen"], "title");
        EXPECT_EQ(slot(title)["text"], "NEW GAME");

        json temple = walk_to_the_temple(game);
        ASSERT_EQ(hero_cell(temple), cell_of(temple["game"]["floor"]["temple_pos"]));
        EXPECT_TRUE(told(temple, "The game could not be saved!")) << temple["game"]["message"];
        EXPECT_FALSE(told(temple, "Game saved at the temple!"));
        game.send_all({"wait 4"});
        game.send_all(PAUSE_SAVE);
        json paused = game.dump();
        EXPECT_FALSE(paused["game"]["overlays"]["pause_menu"]["open"]);
        EXPECT_TRUE(told(paused, "The game could not be saved!")) << paused["game"]["message"];
        EXPECT_FALSE(told(paused, "Game saved at the temple!"));
        // Its turn on the message row comes.
        json shown = game.wait_until(
            [](const json& state) {
                return state["game"]["message"]["text"] == "The game could not be saved!";
            },
            10.0, 0.1);
        ASSERT_EQ(shown["game"]["message"]["text"], "The game could not be saved!");
        const std::string shot =
            shot_path(folder, std::string("not-saved-") + GetParam().name + ".png");
        game.send("screenshot " + shot);

        // Nothing was saved, so leaving asks first; LEAVE.
        game.send_all(PAUSE_QUIT);
        EXPECT_TRUE(game.dump()["game"]["overlays"]["leave_dialog"]["open"]);
        game.send_all({"action ui_left", "action ui_action", "frames 2"});
        json back = game.dump();
        ASSERT_EQ(back["screen"], "title");
        EXPECT_EQ(slot(back)["text"], "NEW GAME");
        EXPECT_EQ(game.quit(), 0);
        EXPECT_TRUE(is_view_png(shot));
    }
    const std::string log = file_text(errors);
    EXPECT_NE(log.find("SaveManager: Failed to open save file for writing"), std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableDataFolderTest,
                         ::testing::Values(UnusableFolder{"file_in_its_place",
                                                          [](const TempFolder& root) {
                                                              root.put("data", "not a folder");
                                                              return root.file("data");
                                                          },
                                                          false},
                                           UnusableFolder{"below_a_file",
                                                          [](const TempFolder& root) {
                                                              root.put("file", "not a folder");
                                                              return root.file("file/data");
                                                          },
                                                          false},
                                           UnusableFolder{"read_only",
                                                          [](const TempFolder& root) {
                                                              std::filesystem::create_directories(
                                                                  root.file("data"));
                                                              ::chmod(root.file("data").c_str(),
                                                                      0500);
                                                              return root.file("data");
                                                          },
                                                          true}),
                         [](const ::testing::TestParamInfo<UnusableFolder>& info) {
                             return std::string(info.param.name);
                         });

// Saves as a hand or an older build leave them: CONTINUE always leads somewhere a player can see
// and act. (A won game's card offers a new game instead: WonFlowTest.)
TEST(ContinueFlowTest, EverySaveContinuesToSomethingMeaningful) {
    const json saved = temple_save();
    ASSERT_FALSE(saved["revealed_tiles"].empty());

    struct Row {
        const char* name;
        void (*edit)(json& save);
    };
    const Row rows[] = {
        // As a save made right after a descent: no cell revealed yet.
        {"no_revealed_cell", [](json& save) { save["revealed_tiles"] = json::array(); }},
        {"no_hit_points", [](json& save) { save["player"]["hp"] = 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        json edited = saved;
        row.edit(edited);
        FlowGame game(31, plant(folder, edited));
        json title = game.dump();
        EXPECT_EQ(slot(title)["text"], "CONTINUE");
        const std::string title_shot = shot_path(folder, std::string("title-") + row.name + ".png");
        game.send("screenshot " + title_shot);
        json back = game.start();
        ASSERT_EQ(back["screen"], "game");
        const std::string shot = shot_path(folder, std::string("continued-") + row.name + ".png");
        game.send("screenshot " + shot);
        const json& now = back["game"];
        const Cell hero = hero_cell(back);

        // The hero's cell and its eight neighbours are lit at once, whatever the save held.
        std::set<std::pair<int64_t, int64_t>> lit;
        for (const json& cell : now["fog"]["revealed_tiles"])
            lit.insert({cell[0].get<int64_t>(), cell[1].get<int64_t>()});
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dx = -1; dx <= 1; ++dx)
                EXPECT_TRUE(lit.contains({hero.x + dx, hero.y + dy})) << dx << "," << dy;
        EXPECT_TRUE(now["fog"]["reveal_queue"].empty());

        EXPECT_FALSE(now["overlays"]["victory"]["open"]);
        json later = game.wait_until([](const json&) { return false; }, 1.0);
        EXPECT_GE(later["game"]["player"]["hp"].get<int64_t>(), 1);
        EXPECT_FALSE(later["game"]["overlays"]["death"]["active"]);
        EXPECT_EQ(game.quit(), 0);
        EXPECT_TRUE(is_view_png(shot));
        EXPECT_TRUE(is_view_png(title_shot));
    }
}

// A won adventure's card says so and offers a new game, asked first since it replaces the
// record; it no longer continues into the same victory again.
TEST(WonFlowTest, TheWonCardOffersANewGameAfterAQuestion) {
    json won = temple_save();
    ASSERT_TRUE(won.is_object());
    won["player"]["has_sword_of_korvalen"] = true;
    TempFolder folder;
    const std::string data = plant(folder, won);
    FlowGame game(31, data);
    json title = game.dump();
    EXPECT_EQ(slot(title)["text"], "NEW GAME");
    EXPECT_FALSE(slot(title)["is_new_game"]);
    EXPECT_EQ(title["title"]["won_slots"], json::array({0}));
    const std::string card = shot_path(folder, "title-won.png");
    game.send("screenshot " + card);

    // Asked, and N keeps the record.
    game.send_all({"action ui_action", "frames 1"});
    json asked = game.dump();
    EXPECT_EQ(asked["screen"], "title");
    EXPECT_TRUE(asked["title"]["confirming_new_game"]);
    const std::string dialog = shot_path(folder, "title-won-dialog.png");
    game.send("screenshot " + dialog);
    game.send_all({"key N", "frames 1"});
    json kept = game.dump();
    EXPECT_FALSE(kept["title"]["confirming_new_game"]);
    EXPECT_EQ(kept["screen"], "title");
    EXPECT_EQ(slot(kept)["text"], "NEW GAME");

    // Asked again by a click, and Y starts a new adventure at depth 1.
    game.send_all({"click 576 250", "frames 1", "key Y", "frames 2"});
    json fresh = game.dump();
    ASSERT_EQ(fresh["screen"], "game");
    EXPECT_EQ(fresh["game"]["player"]["dungeon_level"], 1);
    EXPECT_FALSE(fresh["game"]["player"]["has_sword_of_korvalen"]);
    EXPECT_FALSE(fresh["game"]["overlays"]["victory"]["open"]);
    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(is_view_png(card));
    EXPECT_TRUE(is_view_png(dialog));
}

// TRY AGAIN after death restores the last save with the rest of the fog forgotten, and the
// hero's cell and its neighbours lit at once.
TEST(ContinueFlowTest, TryAgainAfterDeathLightsTheHeroAtOnce) {
    json save = temple_save();
    ASSERT_TRUE(save.is_object());
    // A hero who loses the first round it fights.
    save["player"]["hp"] = 1;
    save["player"]["battle_skill"] = 0;
    save["player"]["healing_potions"] = 0;
    TempFolder folder;
    FlowGame game(31, plant(folder, save));
    game.start();
    json fight = game.walk([](const json& s) { return nearest(s, monster_cells); });
    ASSERT_TRUE(in_fight(fight));
    json dead = game.wait_until(
        [](const json& s) { return s["game"]["overlays"]["death"]["phase"] == 2; }, 30.0);
    ASSERT_TRUE(hero_dead(dead));
    ASSERT_EQ(dead["game"]["overlays"]["death"]["phase"], 2);
    game.send_all({"action ui_action", "frames 1"});
    json again = game.dump();
    const std::string shot = shot_path(folder, "try-again.png");
    game.send("screenshot " + shot);
    ASSERT_FALSE(again["game"]["overlays"]["death"]["active"]);
    EXPECT_EQ(again["game"]["player"]["hp"], 1);
    const Cell hero = hero_cell(again);
    std::set<std::pair<int64_t, int64_t>> lit;
    for (const json& cell : again["game"]["fog"]["revealed_tiles"])
        lit.insert({cell[0].get<int64_t>(), cell[1].get<int64_t>()});
    std::set<std::pair<int64_t, int64_t>> around;
    for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx)
            around.insert({hero.x + dx, hero.y + dy});
    EXPECT_EQ(lit, around);
    EXPECT_TRUE(again["game"]["fog"]["reveal_queue"].empty());
    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(is_view_png(shot));
}

// The title and its pages by keyboard alone: Down to INSTRUCTIONS, Return opens it, End and
// Home scroll to its ends, Escape closes; Down twice more to CREDITS and Page Down scrolls it.
TEST(TitleFlowTest, EveryButtonAndThePagesByKeyboard) {
    GameRunner runner;
    const std::string script =
        "key Down\n"
        "key Return\n"
        "frames 2\n"
        "key End\n"
        "frames 2\n"
        "dump -\n"
        "key Home\n"
        "frames 2\n"
        "dump -\n"
        "key Escape\n"
        "key Down\n"
        "key Keypad Enter\n"  // the keypad's Enter is bound to the act
        "frames 2\n"
        "key PageDown\n"
        "frames 2\n"
        "dump -\n";
    GameRun run = runner.headless(1, script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 3U);
    const json& at_end = dumps[0]["title"]["instructions"];
    EXPECT_TRUE(at_end["open"]);
    EXPECT_GT(at_end["max_scroll"].get<double>(), 1000.0);
    EXPECT_EQ(at_end["scroll_offset"], at_end["max_scroll"]);
    EXPECT_EQ(dumps[1]["title"]["instructions"]["scroll_offset"], 0.0);
    EXPECT_FALSE(dumps[2]["title"]["instructions"]["open"]);
    EXPECT_TRUE(dumps[2]["title"]["credits"]["open"]);
    EXPECT_GT(dumps[2]["title"]["credits"]["scroll_offset"].get<double>(), 300.0);
    EXPECT_EQ(dumps[2]["title"]["selected_index"], 2);
}
