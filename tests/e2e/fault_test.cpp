#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "save_manager.h"
#include "save_support.h"
#include "soak/game_pipe.h"
#include "soak/invariants.h"
#include "support/temp_folder.h"

// The game under faults it cannot prevent: a data folder that fails, a kill in the middle of
// a save, a save file that is not one, asset files gone. It must keep running and keep every
// invariant; a save file, once written, is always whole.
namespace {

namespace fs = std::filesystem;

using save_support::file_text;
using save_support::headless_args;
using save_support::on_temple;
using save_support::OPEN_PAUSE_SAVE;
using save_support::plant_hero_on_temple;

void expect_sound(const std::optional<nlohmann::json>& dump, const std::string& screen) {
    ASSERT_TRUE(dump.has_value()) << "the game ended or hung";
    EXPECT_EQ(dump->value("screen", ""), screen);
    std::optional<std::string> fault = soak::check_dump(*dump);
    EXPECT_FALSE(fault) << *fault;
}

// What happens to the data folder while the game plays on.
enum class FolderFault { VANISHES, BECOMES_A_FILE, READ_ONLY };

class DataFolderFaultTest : public ::testing::TestWithParam<FolderFault> {};

TEST_P(DataFolderFaultTest, SavingFailsWithItsLogLineAndPlayGoesOn) {
    if (GetParam() == FolderFault::READ_ONLY && geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempFolder folder;
    const std::string data = folder.file("data");
    const std::string errors = folder.file("stderr.txt");
    plant_hero_on_temple(data);

    GamePipe game(MIRETHUL_BINARY, headless_args(data), errors);
    std::optional<nlohmann::json> dump = game.dump_after("action ui_action\nframes 5\n");
    expect_sound(dump, "game");
    ASSERT_TRUE(on_temple(*dump));

    switch (GetParam()) {
        case FolderFault::VANISHES:
            fs::remove_all(data);
            break;
        case FolderFault::BECOMES_A_FILE:
            fs::remove_all(data);
            std::ofstream(data) << "not a folder";
            break;
        case FolderFault::READ_ONLY:
            chmod(data.c_str(), 0500);
            break;
    }
    std::optional<nlohmann::json> saving = game.dump_after(OPEN_PAUSE_SAVE);
    expect_sound(saving, "game");
    // The player is told, in place of the word that the game was saved. A folder that is
    // simply gone is made again, and the save goes into it.
    const bool remade = GetParam() == FolderFault::VANISHES;
    const nlohmann::json& message = (*saving)["game"]["message"];
    const nlohmann::json told =
        remade ? "Game saved at the temple!" : "The game could not be saved!";
    EXPECT_TRUE(message["text"] == told ||
                std::find(message["queue"].begin(), message["queue"].end(), told) !=
                    message["queue"].end())
        << message;
    if (remade) {
        std::optional<std::string> fault =
            soak::check_save_text(file_text(data + "/" + SaveManager::file_name(0)));
        EXPECT_FALSE(fault) << *fault;
    }
    // Play on: walk about, open and close the menus, then leave for the title and come back.
    expect_sound(game.dump_after("hold ui_left\nwait 2\nrelease ui_left\nkey S\nframes 2\nkey "
                                 "Escape\nframes 2\nhold ui_down\nwait 2\nrelease ui_down\n"),
                 "game");
    // Nothing could be saved, so leaving asks first; LEAVE.
    expect_sound(
        game.dump_after("key Escape\nframes 2\naction ui_down\naction ui_down\naction "
                        "ui_action\nframes 3\naction ui_left\naction ui_action\nframes 3\n"),
        "title");
    expect_sound(game.dump_after("action ui_action\nframes 3\n"), "game");
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 0);
    chmod(data.c_str(), 0700);

    const std::string log = file_text(errors);
    EXPECT_EQ(log.find("SaveManager: Failed to") != std::string::npos, !remade) << log;
    EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFolderFaultTest,
                         ::testing::Values(FolderFault::VANISHES, FolderFault::BECOMES_A_FILE,
                                           FolderFault::READ_ONLY));

// SIGKILL lands at different moments of a loop of saves; the file left is always one whole save,
// written exactly as the store writes it, and the game continues from it.
TEST(KillWhileSavingTest, TheSaveFileIsAlwaysWholeAfterAKill) {
    TempFolder folder;
    const std::string data = folder.file("data");
    plant_hero_on_temple(data);
    const std::string save_path = data + "/" + SaveManager::file_name(0);
    std::string burst;
    for (int i = 0; i < 40; ++i)
        burst += OPEN_PAUSE_SAVE;

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GamePipe game(MIRETHUL_BINARY, headless_args(data, 7 + round), folder.file("stderr.txt"));
        std::optional<nlohmann::json> dump = game.dump_after("action ui_action\nframes 2\n");
        expect_sound(dump, "game");
        ASSERT_TRUE(on_temple(*dump)) << "the continued game lost the temple";
        game.send(burst + burst);
        // Each save logs a line on standard output; kill after a different number of them in
        // each round, while the loop is still saving.
        const int wanted = 1 + (round * 7) % 25;
        int saved = 0;
        while (saved < wanted) {
            std::optional<std::string> line = game.read_line(60.0);
            if (!line)
                break;
            saved += line->find("Game saved to slot") != std::string::npos;
        }
        EXPECT_EQ(saved, wanted);
        EXPECT_EQ(game.kill_with(SIGKILL), 128 + SIGKILL);

        const std::string text = file_text(save_path);
        std::optional<std::string> fault = soak::check_save_text(text);
        ASSERT_FALSE(fault) << *fault << "\n" << text.substr(0, 200);
        // A mix of two saves would not be the store's exact text of what it parses to.
        EXPECT_EQ(SaveManager::to_text(nlohmann::json::parse(text)), text);
    }
}

// A slot file that is not a save: the title offers NEW GAME and a new game starts from it.
struct BadSave {
    const char* name;
    std::string content;
};

class BadSaveTest : public ::testing::TestWithParam<BadSave> {};

TEST_P(BadSaveTest, TheTitleOffersNewGameAndANewGameStarts) {
    TempFolder folder;
    const std::string data = folder.file("data");
    fs::create_directories(data);
    std::ofstream(data + "/" + SaveManager::file_name(0), std::ios::binary) << GetParam().content;

    GamePipe game(MIRETHUL_BINARY, headless_args(data), folder.file("stderr.txt"));
    std::optional<nlohmann::json> title = game.dump_after("frames 3\n");
    expect_sound(title, "title");
    EXPECT_EQ((*title)["title"]["buttons"][0]["text"], "NEW GAME");
    std::optional<nlohmann::json> play = game.dump_after("action ui_action\nframes 3\n");
    expect_sound(play, "game");
    // The file that was no save is kept as the one backup copy.
    EXPECT_FALSE(fs::exists(data + "/" + SaveManager::file_name(0)));
    EXPECT_TRUE(file_text(data + "/" + SaveManager::backup_name(0)) == GetParam().content);
    EXPECT_EQ((*play)["game"]["player"]["level"], 1);
    EXPECT_EQ((*play)["game"]["player"]["dungeon_level"], 1);
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSaveTest,
    ::testing::Values(BadSave{"garbage", "\x89PNG\r\n\x1a\n\x00\x01 not json at all {{{["},
                      BadSave{"empty", ""},
                      BadSave{"huge", "{\"player\": {\"hp\": 5}, \"pad\": \"" +
                                          std::string(size_t{20} << 20, 'x') + "\"}"},
                      BadSave{"array", "[1, 2, 3]"},
                      BadSave{"hero_is_a_number", "{\"version\": 1, \"player\": 5}"},
                      BadSave{"deep_nesting", std::string(100000, '[')}),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

// A run-time tree with some images gone: the game runs, draws and plays without them.
class MissingAssetsTest : public ::testing::TestWithParam<int> {};

TEST_P(MissingAssetsTest, TheGameRunsWithoutTheRemovedImages) {
    TempFolder folder;
    const fs::path tree = folder.file("tree");
    std::error_code error;
    for (const char* part : {"assets", "fonts"}) {
        fs::create_directories(tree / part, error);
        fs::copy(fs::path(MIRETHUL_RUNTIME_ROOT) / part, tree / part, fs::copy_options::recursive,
                 error);
        ASSERT_FALSE(error) << error.message();
    }
    // Every image when the step is 1, every other one when it is 2, and so on.
    int index = 0;
    for (const auto& entry : fs::directory_iterator(tree / "assets"))
        if (entry.path().extension() == ".png" && index++ % GetParam() == 0)
            fs::remove(entry.path(), error);

    GamePipe game(MIRETHUL_BINARY, headless_args(folder.file("data"), 7, tree.string()),
                  folder.file("stderr.txt"));
    expect_sound(game.dump_after("frames 3\nscreenshot " + folder.file("title.png") + "\n"),
                 "title");
    expect_sound(game.dump_after("action ui_action\nhold ui_right\nwait 3\nrelease ui_right\nkey "
                                 "S\nframes 2\nkey Escape\nframes 2\nscreenshot " +
                                 folder.file("game.png") + "\n"),
                 "game");
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_GT(fs::file_size(folder.file("game.png"), error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, MissingAssetsTest, ::testing::Values(1, 2, 3));

}  // namespace
