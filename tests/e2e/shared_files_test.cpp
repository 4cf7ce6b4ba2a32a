// The game's files under what other programs and other games do to them: two games on one data
// folder, two games with one process id, odd file types, a folder name that is not UTF-8, a
// save reached through a link, standard output that carries a dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_data_dir.h"
#include "platform/settings.h"
#include "run_game.h"
#include "save_manager.h"
#include "save_support.h"
#include "soak/game_pipe.h"
#include "soak/invariants.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using save_support::file_text;
using save_support::headless_args;
using save_support::OPEN_PAUSE_SAVE;
using save_support::plant_hero_on_temple;

const char* const SAVED = "Game saved at the temple!";
const char* const NOT_SAVED = "The game could not be saved!";
const char* const CONTINUE = "action ui_action\nframes 5\n";
const char* const QUIT_TO_TITLE =
    "key Escape\nframes 2\naction ui_down\naction ui_down\naction ui_action\nframes 3\n";

// The message row shows `text` now or has it queued.
bool told(const nlohmann::json& dump, const std::string& text) {
    const nlohmann::json& message = dump["game"]["message"];
    if (message["text"] == text)
        return true;
    return std::any_of(message["queue"].begin(), message["queue"].end(),
                       [&](const nlohmann::json& queued) { return queued == text; });
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool has_temporary_file(const std::string& folder) {
    for (const std::string& name : entries(folder))
        if (name.find(".tmp-") != std::string::npos)
            return true;
    return false;
}

void expect_whole_save(const std::string& path) {
    const std::string text = file_text(path);
    std::optional<std::string> fault = soak::check_save_text(text);
    EXPECT_FALSE(fault) << *fault << "\n" << text.substr(0, 200);
}

}  // namespace

// The first game owns the folder; a second one plays, says once that it cannot save, refuses
// every save as a failed one and never touches the owner's file.
TEST(TwoGamesOneFolderTest, OnlyTheOwnerSavesAndTheOtherSaysSo) {
    TempFolder folder;
    const std::string data = folder.file("data");
    const std::string save = data + "/" + SaveManager::file_name(0);
    plant_hero_on_temple(data);

    GamePipe owner(MIRETHUL_BINARY, headless_args(data), folder.file("owner.txt"));
    std::optional<nlohmann::json> a = owner.dump_after("frames 2\n");
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)["title"]["notice"], "");
    a = owner.dump_after(CONTINUE);
    ASSERT_TRUE(a && save_support::on_temple(*a));
    EXPECT_FALSE(told(*a, SaveManager::HELD_ELSEWHERE_MESSAGE));

    GamePipe other(MIRETHUL_BINARY, headless_args(data, 8), folder.file("other.txt"));
    std::optional<nlohmann::json> b = other.dump_after("frames 2\n");
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)["title"]["notice"], SaveManager::HELD_ELSEWHERE_MESSAGE);
    b = other.dump_after(CONTINUE);
    ASSERT_TRUE(b && save_support::on_temple(*b));
    EXPECT_TRUE(told(*b, SaveManager::HELD_ELSEWHERE_MESSAGE)) << (*b)["game"]["message"];

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        a = owner.dump_after(OPEN_PAUSE_SAVE);
        ASSERT_TRUE(a);
        EXPECT_TRUE(told(*a, SAVED)) << (*a)["game"]["message"];
        const std::string owners = file_text(save);
        expect_whole_save(save);
        b = other.dump_after(OPEN_PAUSE_SAVE);
        ASSERT_TRUE(b);
        EXPECT_TRUE(told(*b, NOT_SAVED)) << (*b)["game"]["message"];
        EXPECT_EQ(file_text(save), owners);
    }
    // Leaving for the title and choosing NEW GAME there does not clear the owner's slot either.
    b = other.dump_after(QUIT_TO_TITLE);
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)["screen"], "title");
    const std::string owners = file_text(save);
    owner.send("quit\n");
    other.send("quit\n");
    EXPECT_EQ(owner.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(file_text(save), owners);
    EXPECT_EQ(entries(data),
              (std::vector<std::string>{FileDataDir::LOCK_NAME, SaveManager::file_name(0)}));
    EXPECT_NE(file_text(folder.file("other.txt")).find(DataDir::HELD_ELSEWHERE_REASON),
              std::string::npos);
}

// Two games in PID namespaces of their own both run as process 1, on one data folder and one
// settings folder, saving and changing a setting as fast as they can: every file stays whole,
// every save of the owner lands, no temporary file is shared or left behind.
TEST(TwoGamesOneFolderTest, TwoGamesWithOneProcessIdKeepEveryFileWhole) {
    const std::string unshare = "/usr/bin/unshare";
    if (::access(unshare.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no unshare(1) on this machine";
    {
        GamePipe probe(unshare, {"-p", "-f", MIRETHUL_BINARY, "--version"}, "/dev/null");
        std::optional<std::string> line = probe.read_line(30.0);
        probe.finish();
        if (!line || line->rfind("mirethul ", 0) != 0)
            GTEST_SKIP() << "PID namespaces are not available here (unshare -p needs root or "
                            "user namespaces)";
    }
    TempFolder folder;
    const std::string data = folder.file("data");
    const std::string config = folder.file("config");
    fs::create_directories(config);
    plant_hero_on_temple(data);

    auto args = [&](uint64_t seed) {
        std::vector<std::string> full{"-p", "-f", MIRETHUL_BINARY};
        for (const std::string& arg : headless_args(data, seed))
            full.push_back(arg);
        full.insert(full.end(), {"--config-dir", config});
        return full;
    };
    GamePipe owner(unshare, args(7), folder.file("owner.txt"));
    ASSERT_TRUE(owner.dump_after(CONTINUE));
    GamePipe other(unshare, args(8), folder.file("other.txt"));
    ASSERT_TRUE(other.dump_after(CONTINUE));

    constexpr int SAVES = 30;
    std::string burst;
    for (int i = 0; i < SAVES; ++i)
        burst += std::string(OPEN_PAUSE_SAVE) + "key M\nframes 1\n";
    burst += "dump -\n";
    owner.send(burst);
    other.send(burst);
    // Each save logs its line on standard output before the closing dump.
    auto count_saves = [](GamePipe& game) {
        int saved = 0;
        while (std::optional<std::string> line = game.read_line(120.0)) {
            if (!line->empty() && line->front() == '{')
                return saved;
            saved += line->find("Game saved to slot") != std::string::npos;
        }
        return -1;
    };
    EXPECT_EQ(count_saves(owner), SAVES);
    EXPECT_EQ(count_saves(other), 0);
    owner.send("quit\n");
    other.send("quit\n");
    EXPECT_EQ(owner.finish(), 0);
    EXPECT_EQ(other.finish(), 0);

    expect_whole_save(data + "/" + SaveManager::file_name(0));
    const SettingsRead settings = parse_settings(file_text(config + "/settings.ini"));
    EXPECT_FALSE(settings.damaged) << settings.damage;
    EXPECT_FALSE(has_temporary_file(data));
    EXPECT_FALSE(has_temporary_file(config));
    for (const char* log : {"owner.txt", "other.txt"}) {
        const std::string text = file_text(folder.file(log));
        EXPECT_EQ(text.find("settings: "), std::string::npos) << text;
    }
}

// Something other than a regular file where a save or the settings file belongs never makes
// the game wait: it reads as no file, with its log line, and play goes on.
TEST(OddFileTest, AFifoInAFilesPlaceNeverBlocks) {
    struct Case {
        const char* name;
        bool settings;  // the FIFO is settings.ini, else the save
        bool during_play;
    };
    for (const Case& c :
         {Case{"a FIFO for a save", false, false}, Case{"a FIFO for the settings", true, false},
          Case{"a FIFO swapped in for a save during play", false, true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string data = folder.file("data");
        const std::string config = folder.file("config");
        fs::create_directories(config);
        const std::string save = data + "/" + SaveManager::file_name(0);
        plant_hero_on_temple(data);
        const std::string fifo = c.settings ? config + "/settings.ini" : save;
        if (!c.during_play) {
            fs::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        std::vector<std::string> args = headless_args(data);
        args.insert(args.end(), {"--config-dir", config});
        GamePipe game(MIRETHUL_BINARY, args, folder.file("stderr.txt"));
        std::optional<nlohmann::json> dump = game.dump_after("frames 2\n");
        ASSERT_TRUE(dump) << "the game hung";
        if (c.during_play) {
            dump = game.dump_after(CONTINUE);
            ASSERT_TRUE(dump && (*dump)["screen"] == "game");
            fs::remove(fifo);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            dump = game.dump_after(QUIT_TO_TITLE);
            ASSERT_TRUE(dump) << "the game hung";
        }
        EXPECT_EQ((*dump)["screen"], "title");
        EXPECT_EQ((*dump)["title"]["buttons"][0]["is_new_game"], !c.settings);
        // Into play, a save and a setting changed: the FIFO is never waited on.
        dump = game.dump_after("action ui_action\nframes 5\nkey M\nframes 2\n");
        ASSERT_TRUE(dump && (*dump)["screen"] == "game") << "the game hung";
        game.send("quit\n");
        EXPECT_EQ(game.finish(), 0);
        const std::string log = file_text(folder.file("stderr.txt"));
        if (c.settings)
            EXPECT_NE(log.find("is damaged (it is not a regular file)"), std::string::npos) << log;
        else  // NEW GAME kept it aside, as it keeps any file that is no save
            EXPECT_TRUE(fs::is_fifo(data + "/" + SaveManager::backup_name(0)));
    }
}

// A data folder whose name is not UTF-8: the dump and the save's place read with U+FFFD for the
// byte, and the game saves into the folder itself.
TEST(OddFileTest, ADataFolderNamedInAnotherEncodingDumpsAndSaves) {
    TempFolder folder;
    const std::string data = folder.file("caf\xe9");
    plant_hero_on_temple(data);
    std::vector<std::string> args = headless_args(data);
    args.insert(args.end(), {"--dump-state", "-"});
    GamePipe game(MIRETHUL_BINARY, args, folder.file("stderr.txt"));
    std::optional<nlohmann::json> dump = game.dump_after(CONTINUE);
    ASSERT_TRUE(dump) << "the dump stopped the game";
    EXPECT_EQ((*dump)["game"]["save_path"],
              folder.file("caf\xEF\xBF\xBD") + "/" + SaveManager::file_name(0));
    dump = game.dump_after(OPEN_PAUSE_SAVE);
    ASSERT_TRUE(dump);
    EXPECT_TRUE(told(*dump, SAVED));
    game.send("quit\n");
    std::optional<std::string> last = game.read_line();
    ASSERT_TRUE(last);
    EXPECT_FALSE(nlohmann::json::parse(*last, nullptr, false).is_discarded()) << *last;
    EXPECT_EQ(game.finish(), 0);
    expect_whole_save(data + "/" + SaveManager::file_name(0));

    // A recording made there carries the folder's name; its replay dumps it the same way and
    // leaves no temporary folder of its own behind.
    GameRunner runner;
    GameRun recorded = runner.run(
        {"--headless", "--seed", "7", "--data-dir", data, "--record", folder.file("run.rec")},
        "action ui_action\nframes 5\n");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string tmp = folder.file("replays");
    fs::create_directories(tmp);
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    GameRun replayed =
        runner.run({"--headless", "--replay", folder.file("run.rec"), "--dump-state", "-"});
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    nlohmann::json replay_dump = nlohmann::json::parse(replayed.out, nullptr, false);
    ASSERT_TRUE(replay_dump.is_object()) << replayed.out;
    EXPECT_EQ(replay_dump["game"]["save_path"],
              folder.file("caf\xEF\xBF\xBD") + "/" + SaveManager::file_name(0));
    EXPECT_TRUE(entries(tmp).empty());
}

// While standard output carries the dump, it holds nothing else: the log goes to standard error.
TEST(OddFileTest, TheDumpOnStandardOutputIsTheOnlyThingThere) {
    GameRunner runner;
    plant_hero_on_temple(runner.folder().file("data"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dump-state", "-"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(args.empty() ? "dump - in the script" : "--dump-state -");
        const std::string script =
            std::string(CONTINUE) + OPEN_PAUSE_SAVE + (args.empty() ? "dump -\n" : "");
        GameRun run = runner.headless(7, script, args);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
        nlohmann::json dump = nlohmann::json::parse(run.out, nullptr, false);
        EXPECT_TRUE(dump.is_object()) << run.out;
        EXPECT_NE(run.err.find("SaveManager: Game loaded from slot 1"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("SaveManager: Game saved to slot 1"), std::string::npos) << run.err;
    }
}

// A save that is a link to a file kept private: the game's saves keep it private, and the
// target's neighbours are never touched.
TEST(OddFileTest, ASaveWrittenThroughALinkKeepsTheTargetAsItWas) {
    TempFolder folder;
    const std::string data = folder.file("data");
    plant_hero_on_temple(data);
    const std::string kept = folder.file("vault");
    fs::create_directories(kept);
    const std::string target = kept + "/mine.json";
    fs::rename(data + "/" + SaveManager::file_name(0), target);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::create_symlink(target, data + "/" + SaveManager::file_name(0));
    std::ofstream(target + ".tmp-other") << "someone else's";
    std::ofstream(target + ".tmp-12") << "maybe a live write";

    GamePipe game(MIRETHUL_BINARY, headless_args(data), folder.file("stderr.txt"));
    ASSERT_TRUE(game.dump_after(CONTINUE));
    std::optional<nlohmann::json> dump = game.dump_after(OPEN_PAUSE_SAVE);
    ASSERT_TRUE(dump);
    EXPECT_TRUE(told(*dump, SAVED));
    game.send("quit\n");
    EXPECT_EQ(game.finish(), 0);

    EXPECT_TRUE(fs::is_symlink(data + "/" + SaveManager::file_name(0)));
    expect_whole_save(target);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(kept),
              (std::vector<std::string>{"mine.json", "mine.json.tmp-12", "mine.json.tmp-other"}));
    EXPECT_EQ(file_text(target + ".tmp-other"), "someone else's");
}
