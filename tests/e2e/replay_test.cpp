// Recordings made through the real input path, played back by the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

namespace {

const char* NEW_GAME = "frames 2\nclick 576 250\nwait 0.5\n";

// Every kind of input a script can give: keys held and tapped, the mouse, a finger on the
// on-screen pad, the wheel, a focus loss, a pad plugged in and out, the menus.
const char* SESSION =
    "hold ui_right\nwait 0.4\nrelease ui_right\nkey Down\nkey Keypad 9\nmove 300 200\n"
    "click 500 300\nwheel down\nkey S\nwait 0.2\nkey Escape\ntouch 1000 500\nframes 20\n"
    "untouch 1000 500\ndrag -30\nfocus lost\nwait 0.3\nfocus gained\npad attach\nframes 2\n"
    "pad press dpleft\npad axis lefty -30000\nframes 12\npad axis lefty 0\npad detach\n"
    "frames 2\nkey Escape\nwait 0.2\nkey Down\nkey Return\nwait 0.5\n";

// A saved game the title offers to continue.
const char* SAVE =
    R"({"chests":[],"dungeon_seed":4242,"enemies":[],"gold_piles":[],"player":{"battle_skill":10,)"
    R"("dungeon_level":2,"gold":7,"gold_capacity":100,"gold_deposited":30,"hp":11,"level":2,)"
    R"("max_hp":20,"monsters_slain":4,"xp":40,"xp_to_next_level":200},"revealed_tiles":[],)"
    R"("sword_level":18,"timestamp":1714567890.0,"version":1})";

// The same game with every cell of the floor known, for walks to clicked cells.
std::string known_floor_save() {
    std::string cells;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 28; ++x)
            cells +=
                (cells.empty() ? "[" : ",[") + std::to_string(x) + "," + std::to_string(y) + "]";
    }
    std::string save = SAVE;
    const std::string none = R"("revealed_tiles":[])";
    save.replace(save.find(none), none.size(), R"("revealed_tiles":[)" + cells + "]");
    return save;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace

// A scripted session recorded through the translator, replayed headless, ends in the same
// state dump (frame and time included); a replay recorded again is the same recording, and
// the recorded run's data folder is left as it was.
TEST(ReplayTest, ARecordedSessionReplaysToTheSameDump) {
    struct Case {
        std::string name;
        std::string script;
        std::vector<std::string> args;
        bool with_save = false;
        std::string settings;  // a settings file for the recorded run; empty: none
        std::string save = SAVE;
        std::vector<std::string> in_dump = {};  // what the recorded run's dump must hold
    };
    const std::vector<Case> cases = {
        {"a new game", std::string(NEW_GAME) + SESSION, {"--seed", "31"}, false, ""},
        // No seed: the recording keeps the seed the run drew.
        {"a saved game, rebound keys, muted",
         std::string("frames 2\nkey Return\nwait 0.5\n") +
             "key W\nkey W\nkey G\nwait 0.2\nkey G\nkey -\n" + SESSION,
         {"--mute"},
         true,
         "music_volume = 70\nui_up = W, Up\nui_spells = G\n"},
        {"the title's pages",
         "frames 2\nkey Down\nkey Return\nwait 0.3\nkey PageDown\n"
         "wheel down\nkey Escape\nkey Down\nkey Down\nkey Return\nwait 0.3\n",
         {"--seed", "2"},
         false,
         ""},
        // A click five steps from the hero walks there; a long press on the temple and the
        // pointer resting on the stairs tell what they are.
        {"a walk to a clicked cell and two looks",
         "frames 2\nkey Return\nwait 0.5\nclick 464 272\nwait 3\npress 688 176\nwait 0.7\n"
         "unpress 688 176\nmove 144 240\nwait 0.7\n",
         {"--seed", "8"},
         true,
         "",
         known_floor_save(),
         {R"("pos_x":14,"pos_y":8)", R"("text":"Stairs down to depth 3")"}},
        {"the map view",
         "frames 1\nhold ui_left\nwait 0.5\nrelease ui_left\nkey Up\ntouch 1100 560\n"
         "frames 5\nuntouch 1100 560\n",
         {"--seed", "5", "--map-view"},
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRunner runner;
        const TempFolder& folder = runner.folder();
        const std::string data = folder.file("data");
        ::mkdir(data.c_str(), 0700);
        if (c.with_save)
            folder.put("data/savegame_1.json", c.save);
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         data,
                                         "--record",
                                         folder.file("run.rec"),
                                         "--dump-state",
                                         folder.file("recorded.json")};
        if (!c.settings.empty()) {
            folder.put("settings.ini", c.settings);
            args.insert(args.end(), {"--config-dir", folder.path()});
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameRun recorded = runner.run(args, c.script);
        ASSERT_EQ(recorded.status, 0) << recorded.err;
        const std::string save_before = folder.get("data/savegame_1.json");

        GameRun replayed =
            runner.run({"--headless", "--replay", folder.file("run.rec"), "--record",
                        folder.file("again.rec"), "--dump-state", folder.file("replayed.json")});
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        const std::string want = read_text(folder.file("recorded.json"));
        EXPECT_GT(want.size(), 100U);
        for (const std::string& part : c.in_dump)
            EXPECT_NE(want.find(part), std::string::npos) << part;
        EXPECT_EQ(read_text(folder.file("replayed.json")), want);
        EXPECT_EQ(read_text(folder.file("again.rec")), read_text(folder.file("run.rec")));
        EXPECT_EQ(folder.get("data/savegame_1.json"), save_before);

        const std::string recording = read_text(folder.file("run.rec"));
        EXPECT_NE(recording.find("\nseed "), std::string::npos);
        EXPECT_EQ(recording.find("save 0 none") == std::string::npos, c.with_save);
        if (!c.settings.empty()) {
            EXPECT_NE(recording.find("\nbind ui_up arrow W\n"), std::string::npos);
            EXPECT_NE(recording.find("\nmusic 70 muted\n"), std::string::npos);
        }
    }
}

// A recording that lost or garbled lines stops before any frame with exit status 2 and a
// message naming the line; so do flags the recording decides, and a data folder with a game.
TEST(ReplayTest, ADamagedRecordingStopsWithTwoNamingTheLine) {
    GameRunner runner;
    const TempFolder& folder = runner.folder();
    GameRun recorded =
        runner.headless(8, std::string(NEW_GAME) + "key Down\nclick 500 300\nwait 0.2\n",
                        {"--record", folder.file("run.rec")});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::vector<std::string> lines = lines_of(read_text(folder.file("run.rec")));
    size_t first_input = 0;
    size_t seed_line = 0;
    size_t save_line = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (first_input == 0 && lines[i].find(" raw ") != std::string::npos)
            first_input = i;
        if (lines[i].rfind("seed ", 0) == 0)
            seed_line = i;
        if (lines[i].rfind("save ", 0) == 0)
            save_line = i;
    }
    ASSERT_GT(first_input, 0U);
    ASSERT_GT(seed_line, 0U);
    ASSERT_GT(save_line, 0U);
    const size_t last = lines.size() - 1;

    struct Case {
        std::string name;
        std::vector<std::string> lines;
        size_t bad_line;  // 0-based
        std::string said;
    };
    auto edited = [&](size_t at, const std::string& line) {
        std::vector<std::string> copy = lines;
        copy[at] = line;
        return copy;
    };
    auto without = [&](size_t at) {
        std::vector<std::string> copy = lines;
        copy.erase(copy.begin() + static_cast<long>(at));
        return copy;
    };
    const std::vector<Case> cases = {
        {"cut off in a line", edited(first_input, lines[first_input].substr(0, 12)), first_input,
         "expects"},
        {"a line lost", without(first_input - 1), first_input - 1, "frames come before it"},
        {"garbage", edited(last, "\x01\x02garbage"), last, "unknown command"},
        // The first line after the head says that the head is short.
        {"no seed", without(seed_line), save_line, "lacks a 'seed' line"},
        {"a damaged save", edited(save_line, "save 0 eyJo*CI6M30="), save_line, "base64"},
        {"the head after input", edited(last, "seed 4"), last, "belongs to the head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.put("damaged.rec", joined(c.lines));
        GameRun run =
            runner.run({"--headless", "--replay", folder.file("damaged.rec"), "--dump-state", "-"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("recording line " + std::to_string(c.bad_line + 1) + ": "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_TRUE(run.dumps().empty()) << run.out;
    }

    // A folder holding a game is never played over; flags the recording decides are refused.
    const std::string data = folder.file("kept");
    ::mkdir(data.c_str(), 0700);
    folder.put("kept/savegame_1.json", SAVE);
    const std::vector<std::vector<std::string>> refused = {
        {"--data-dir", data}, {"--seed", "3"}, {"--script", folder.file("run.rec")},
        {"--map-view"},       {"--mute"},      {"--config-dir", folder.path()},
    };
    for (const auto& extra : refused) {
        SCOPED_TRACE(extra[0]);
        std::vector<std::string> args = {"--headless", "--replay", folder.file("run.rec")};
        args.insert(args.end(), extra.begin(), extra.end());
        GameRun run = runner.run(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(folder.get("kept/savegame_1.json"), SAVE);
}

// In a script, a stamp runs its command at that frame; one the lines above have run past is a
// malformed line.
TEST(ReplayTest, StampedScriptLinesRunAtTheirFrame) {
    GameRunner runner;
    GameRun run = runner.headless(4, "frames 3\n@10 dump -\n@10 dump -\nframes 2\n@25 dump -\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 3U) << run.out;
    EXPECT_EQ(dumps[0]["frame"], 10);
    EXPECT_EQ(dumps[1]["frame"], 10);
    EXPECT_EQ(dumps[2]["frame"], 25);

    GameRun late = runner.headless(4, "dump -\nwait 0.5\n@20 key Return\n");
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.err.find("script line 3: frame 20 has passed"), std::string::npos) << late.err;
    EXPECT_TRUE(late.dumps().empty()) << late.out;
}

// A save made during the run carries the wall clock's time; the replay's save carries the same
// time to the fraction, however much later it plays.
TEST(ReplayTest, ASaveInTheReplayHasTheRecordedTime) {
    using nlohmann::json;
    GameRunner runner;
    const TempFolder& folder = runner.folder();
    ::mkdir(folder.file("data").c_str(), 0700);
    json save = json::parse(SAVE);
    auto write_save = [&](int64_t x, int64_t y) {
        save["player"]["pos_x"] = x;
        save["player"]["pos_y"] = y;
        folder.put("data/savegame_1.json", save.dump());
    };
    // Where the stairs are, from a first run that lets the restore place the hero; then the
    // hero on them, to go down (which saves).
    write_save(-1, -1);
    const std::string start = "frames 2\nkey Return\nwait 0.5\n";
    GameRun probe = runner.headless(1, start + "dump -\n");
    ASSERT_EQ(probe.status, 0) << probe.err;
    ASSERT_EQ(probe.dumps().size(), 1U) << probe.out;
    const json floor = probe.dumps()[0]["game"]["floor"];
    write_save(floor["stairs_pos"][0], floor["stairs_pos"][1]);

    GameRun recorded = runner.headless(
        1, start + "keydown Space\nwait 0.5\nkeyup Space\nwait 1\n",
        {"--record", folder.file("run.rec"), "--dump-state", folder.file("recorded.json")});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const json saved = json::parse(folder.get("data/savegame_1.json"));
    ASSERT_EQ(saved["player"]["dungeon_level"], 3) << saved.dump();
    EXPECT_NE(read_text(folder.file("run.rec")).find(" clock "), std::string::npos);

    ::mkdir(folder.file("again").c_str(), 0700);
    GameRun replayed =
        runner.run({"--headless", "--replay", folder.file("run.rec"), "--data-dir",
                    folder.file("again"), "--dump-state", folder.file("replayed.json")});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const json again = json::parse(folder.get("again/savegame_1.json"));
    EXPECT_EQ(again["timestamp"].get<double>(), saved["timestamp"].get<double>());
    EXPECT_EQ(again, saved);
    EXPECT_EQ(read_text(folder.file("replayed.json")), read_text(folder.file("recorded.json")));
}
