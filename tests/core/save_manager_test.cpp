/*
 * Runs the save manager against a real temporary folder and compares returned values, file text
 * and log lines. The fixture fixes the clock and collects the log; tests clear it before a step so
 * that a comparison covers just the calls after it. Calls count slots from 0, while file names and
 * most messages count from 1, so slot 0 is savegame_1.json. The active slot is static state that
 * loading changes, so the fixture resets it on both sides of a test.
 */
#include "save_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "support/temp_folder.h"

using nlohmann::json;

namespace {

// Equality lets whole logs be compared as vectors, and the stream operator below makes GoogleTest
// print a failed comparison as readable lines.
struct LogLine {
    bool is_error;
    std::string text;
    bool operator==(const LogLine&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LogLine& l) {
    return os << (l.is_error ? "[error] " : "[info] ") << l.text;
}
LogLine err(std::string text) {
    return {true, "SaveManager: " + std::move(text)};
}
LogLine info(std::string text) {
    return {false, "SaveManager: " + std::move(text)};
}

class SaveManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveManager::active_slot = 0;
        // The quarter second is exact in binary, so the timestamp can be compared for equality and
        // is written as 1700000000.25.
        set_clock_source([] { return 1700000000.25; });
        set_log_sink([this](bool is_error, std::string_view line) {
            logs.push_back({is_error, std::string(line)});
        });
    }
    void TearDown() override {
        // The sink is global and holds a pointer to this fixture, so it must go before the fixture
        // does; otherwise a later log call would write into a destroyed object.
        set_log_sink(nullptr);
        set_clock_source(nullptr);
        SaveManager::active_slot = 0;
    }
    // Loads slot 0 after putting `text` in its file; the log starts empty.
    std::optional<json> load_text(const std::string& text) {
        tmp.put("savegame_1.json", text);
        logs.clear();
        return store.load_game(0);
    }

    // The order of these members matters: dir is built from the path of tmp and store from dir,
    // and destruction runs in reverse, so the folder outlasts both.
    TempFolder tmp;
    FileDataDir dir{tmp.path()};
    SaveManager store{dir};
    std::vector<LogLine> logs;
};

// Puts line breaks between the parts and none after the last, so the expected text also states
// that the file does not end in a line break.
std::string lines(std::initializer_list<const char*> parts) {
    std::string text;
    for (const char* part : parts)
        text += std::string(text.empty() ? "" : "\n") + part;
    return text;
}

}  // namespace

TEST_F(SaveManagerTest, WritesTheExactTextForm) {
    // The members are given in another order than they come out, since the JSON library keeps
    // object keys sorted by name. Equal contents therefore give equal text.
    json hero = {{"pos_y", 4}, {"pos_x", 3}, {"has_sword_of_korvalen", false}};
    std::vector<json> enemies = {{{"type", 2}, {"is_alive", true}},
                                 {{"type", 1}, {"is_alive", false}}};
    ASSERT_TRUE(store.save_game(0, hero, 42, {{3, 4}}, enemies, 17, {{{5, 6}, 30}}, {}));
    EXPECT_EQ(logs, std::vector<LogLine>{info("Game saved to slot 1")});
    // Tabs indent the levels, an empty list stays on one line, and a pile of 30 gold at (5, 6)
    // becomes the flat triple 5, 6, 30. The dead monster is left out.
    EXPECT_EQ(tmp.get("savegame_1.json"), lines({
                                              "{",
                                              "\t\"chests\": [],",
                                              "\t\"dungeon_seed\": 42,",
                                              "\t\"enemies\": [",
                                              "\t\t{",
                                              "\t\t\t\"is_alive\": true,",
                                              "\t\t\t\"type\": 2",
                                              "\t\t}",
                                              "\t],",
                                              "\t\"gold_piles\": [",
                                              "\t\t[",
                                              "\t\t\t5,",
                                              "\t\t\t6,",
                                              "\t\t\t30",
                                              "\t\t]",
                                              "\t],",
                                              "\t\"player\": {",
                                              "\t\t\"has_sword_of_korvalen\": false,",
                                              "\t\t\"pos_x\": 3,",
                                              "\t\t\"pos_y\": 4",
                                              "\t},",
                                              "\t\"revealed_tiles\": [",
                                              "\t\t[",
                                              "\t\t\t3,",
                                              "\t\t\t4",
                                              "\t\t]",
                                              "\t],",
                                              "\t\"sword_level\": 17,",
                                              "\t\"timestamp\": 1700000000.25,",
                                              "\t\"version\": 1",
                                              "}",
                                          }));
}

TEST_F(SaveManagerTest, RoundTripKeepsEveryMemberAndDropsTheDead) {
    json hero = {{"hp", 12}, {"pos_x", 7}, {"pos_y", 9}, {"dungeon_level", 3}};
    json living = {{"type", 4}, {"pos_x", 1}, {"pos_y", 2}, {"is_alive", true}};
    json dead = {{"type", 5}, {"is_alive", false}};
    // 4294967295 is the largest unsigned 32-bit number, so the seed must not pass through a signed
    // 32-bit type on the way.
    ASSERT_TRUE(store.save_game(0, hero, 4294967295, {{2, 3}, {4, 5}}, {dead, living, dead}, 16,
                                {{{6, 7}, 12}, {{1, 1}, 3}}, {{8, 9}, {10, 11}}));
    // A wrong active slot beforehand shows that loading sets it to the slot that was read.
    SaveManager::active_slot = 7;
    logs.clear();
    auto document = store.load_game(0);
    ASSERT_TRUE(document);
    EXPECT_EQ(logs, std::vector<LogLine>{info("Game loaded from slot 1")});
    EXPECT_EQ(SaveManager::active_slot, 0);

    SaveContents expected;
    expected.player = hero;
    expected.dungeon_seed = 4294967295;
    expected.sword_level = 16;
    expected.revealed_tiles = {{2, 3}, {4, 5}};
    expected.enemies = {living};
    expected.gold_piles = {{{6, 7}, 12}, {{1, 1}, 3}};
    expected.chests = {{8, 9}, {10, 11}};
    EXPECT_EQ(SaveManager::read_contents(*document), expected);
    EXPECT_EQ((*document)["timestamp"], 1700000000.25);

    // No living monster still writes an empty list.
    ASSERT_TRUE(store.save_game(0, hero, 1, {}, {dead}));
    EXPECT_EQ(json::parse(tmp.get("savegame_1.json"))["enemies"], json::array());
}

// Each document is put in the slot file and loaded: whether it loads, the exact log lines
// (a parser message is compared by its prefix), and what a restore would read from it.
TEST_F(SaveManagerTest, MalformedDocumentsLoadByTheShapeRule) {
    const LogLine loaded = info("Game loaded from slot 1");
    const LogLine no_version = err("Save file version mismatch (expected 1, got 0)");
    // One hundred nested lists are valid JSON, so it is the limit of 32 levels and not the grammar
    // that has to refuse them.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case {
        std::string name;
        std::string text;
        std::vector<LogLine> logs;  // empty: unreadable, with a parse line starting `parse`
        std::string parse;
        SaveContents contents;
    };
    // Starts from default contents and applies the row's change, so a row names just the fields
    // that differ from an empty save.
    auto with = [](auto change) {
        SaveContents c;
        change(c);
        return c;
    };
    // A wrong version is logged but does not stop the load. A missing or textual version counts as
    // 0, while 1.9 is cut to 1 and so matches. The size row is two bytes of JSON plus the limit in
    // spaces, 16777216 + 2 = 16777218, and would parse if the size were not checked. A hero record
    // of the wrong type makes the file unreadable, whereas a list of the wrong type is merely read
    // as empty.
    const std::vector<Case> cases = {
        {"not json",
         "{\"version\": 1,",
         {},
         "Failed to parse save file: [json.exception.parse_error",
         {}},
        {"empty file", "", {}, "Failed to parse save file: [json.exception.parse_error", {}},
        {"trailing garbage",
         "{\"version\": 1} x",
         {},
         "Failed to parse save file: [json.exception",
         {}},
        {"number overflow",
         "{\"timestamp\": 1e400}",
         {},
         "Failed to parse save file: [json.exception",
         {}},
        {"top level array",
         "[1, 2]",
         {},
         "Failed to parse save file: the document is not an object",
         {}},
        {"top level string",
         "\"save\"",
         {},
         "Failed to parse save file: the document is not an object",
         {}},
        {"hero not an object",
         "{\"version\": 1, \"player\": [1]}",
         {},
         "Failed to parse save file: the hero record is not an object",
         {}},
        {"nesting too deep",
         "{\"player\": {\"x\": " + deep + "}}",
         {},
         "Failed to parse save file: nesting deeper than 32 levels",
         {}},
        {"too large",
         "{}" + std::string(SaveManager::MAX_SAVE_BYTES, ' '),
         {},
         "Failed to parse save file: the file is too large (16777218 bytes)",
         {}},
        {"empty object", "{}", {no_version, loaded}, "", {}},
        {"version 2",
         "{\"version\": 2}",
         {err("Save file version mismatch (expected 1, got 2)"), loaded},
         "",
         {}},
        {"version as real", "{\"version\": 1.9}", {loaded}, "", {}},
        {"version as text", "{\"version\": \"1\"}", {no_version, loaded}, "", {}},
        {"malformed cells skipped",
         R"({"version": 1, "revealed_tiles": [[3], "x", [4, 5, 6], null, [1.9, -2.7], [true, 1]],
             "gold_piles": [[4, 5], [4, 5, 30, 1], [1, "a", 3], 7],
             "chests": [[1, 2], {"x": 1}, [3]]})",
         {loaded},
         "",
         with([](SaveContents& c) {
             // Cells need two leading numbers: [3] is too short, [4, 5, 6] loses its third value,
             // [1.9, -2.7] is cut toward zero and [true, 1] is skipped because a boolean is no
             // number. Piles need three, so [4, 5] goes and [4, 5, 30, 1] stays as 30 gold at (4,
             // 5).
             c.revealed_tiles = {{4, 5}, {1, -2}};
             c.gold_piles = {{{4, 5}, 30}};
             c.chests = {{1, 2}};
         })},
        {"later pile replaces earlier",
         R"({"version": 1, "gold_piles": [[1, 1, 5], [2, 2, 6], [1, 1, 7]]})",
         {loaded},
         "",
         with([](SaveContents& c) {
             // The later amount wins but takes the first pile's place in the list, so (1, 1) still
             // comes before (2, 2).
             c.gold_piles = {{{1, 1}, 7}, {{2, 2}, 6}};
         })},
        {"lists of the wrong type",
         R"({"version": 1, "revealed_tiles": {"a": 1}, "gold_piles": "x", "chests": 5,
             "enemies": {"type": 1}, "player": {"hp": true}})",
         {loaded},
         "",
         with([](SaveContents& c) {
             c.player = {{"hp", true}};
         })},
        {"monster records that are not objects",
         R"({"version": 1, "enemies": [1, {"type": 3}, "x", [], {"type": 99}]})",
         {loaded},
         "",
         with([](SaveContents& c) {
             // Any object is kept, even one with type 99; its members are not judged at this
             // stage.
             c.enemies = {{{"type", 3}}, {{"type", 99}}};
         })},
        {"values too large for their fields",
         R"({"version": 1, "revealed_tiles": [[1e300, 2], [18446744073709551615, 1], [9223372036854775807, 0]],
             "dungeon_seed": 4294967296, "sword_level": "deep"})",
         {loaded},
         "",
         with([](SaveContents& c) {
             // Coordinates outside the signed 64-bit range drop the cell instead of being clamped,
             // so just the one at exactly the maximum survives. The seed 4294967296 is one past 32
             // bits and, like the textual sword level, reads as its default.
             c.revealed_tiles = {{INT64_MAX, 0}};
         })},
        {"seeds",
         R"({"version": 1, "dungeon_seed": 12.8, "sword_level": 15.5})",
         {loaded},
         "",
         with([](SaveContents& c) {
             c.dungeon_seed = 12;
             c.sword_level = 15;
         })},
        {"no seed",
         R"({"version": 1, "dungeon_seed": -1})",
         {loaded},
         "",
         with([](SaveContents& c) { c.dungeon_seed = -1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = load_text(c.text);
        // An empty expected log marks a row that must not load. Its single error line is compared
        // by its start because the rest can be the parser library's own wording.
        if (c.logs.empty()) {
            EXPECT_FALSE(document);
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_TRUE(logs[0].is_error);
            const std::string start = "SaveManager: " + c.parse;
            EXPECT_EQ(logs[0].text.substr(0, start.size()), start);
        } else {
            ASSERT_TRUE(document);
            EXPECT_EQ(logs, c.logs);
            EXPECT_EQ(SaveManager::read_contents(*document), c.contents);
            // The loaded document itself holds the cleaned lists.
            EXPECT_EQ(SaveManager::read_contents(*document).revealed_tiles,
                      SaveManager::cells_from_json((*document)["revealed_tiles"]));
            // The list is an array after loading even where the text had a number or nothing in
            // its place.
            EXPECT_TRUE((*document)["chests"].is_array());
        }
        // The slot summary agrees on readability and never logs.
        logs.clear();
        // The summary must accept and refuse the same files as a load, so that a slot shown as
        // filled can also be opened.
        EXPECT_EQ(store.get_slot_info(0).has_value(), !c.logs.empty());
        EXPECT_TRUE(logs.empty());
    }
}

TEST_F(SaveManagerTest, SlotsOutsideTheRangeFail) {
    for (int64_t slot : {int64_t{1}, int64_t{-1}}) {
        SCOPED_TRACE(slot);
        logs.clear();
        // This message prints the number as passed, without the step from 0-based to 1-based that
        // the other messages make.
        const LogLine invalid = err("Invalid slot " + std::to_string(slot));
        EXPECT_FALSE(store.save_game(slot, json::object(), 1, {}));
        EXPECT_FALSE(store.load_game(slot));
        EXPECT_FALSE(store.delete_save(slot));
        EXPECT_EQ(logs, std::vector<LogLine>(3, invalid));
        logs.clear();
        EXPECT_FALSE(store.get_slot_info(slot));
        EXPECT_FALSE(store.has_save(slot));
        EXPECT_TRUE(logs.empty());
    }
    // These are the files that slots 1 and -1 would map to, so they show that the refused saves
    // wrote nothing.
    EXPECT_EQ(tmp.get("savegame_2.json"), "<missing>");
    EXPECT_EQ(tmp.get("savegame_0.json"), "<missing>");

    SaveManager::active_slot = 7;
    logs.clear();
    EXPECT_FALSE(store.save_to_active_slot(json::object(), 1, {}));
    EXPECT_EQ(logs, std::vector<LogLine>{err("Invalid slot 7")});
}

TEST_F(SaveManagerTest, MissingDeletedAndPresentSaves) {
    EXPECT_FALSE(store.has_any_save());
    EXPECT_FALSE(store.load_game(0));
    EXPECT_FALSE(store.get_slot_info(0));
    EXPECT_TRUE(store.delete_save(0));
    // One line for all the calls above: loading or summarising an absent save returns nothing
    // silently, and deleting one succeeds with just this note.
    EXPECT_EQ(logs, std::vector<LogLine>{info("No save file found in slot 1")});

    SaveManager::active_slot = 0;
    ASSERT_TRUE(store.save_to_active_slot(json::object(), 1, {}));
    EXPECT_TRUE(store.has_save(0));
    EXPECT_TRUE(store.has_any_save());
    EXPECT_EQ(store.get_save_path(0), tmp.file("savegame_1.json"));
    logs.clear();
    EXPECT_TRUE(store.delete_save(0));
    EXPECT_EQ(logs, std::vector<LogLine>{info("Save file in slot 1 deleted")});
    EXPECT_FALSE(store.has_save(0));
}

TEST_F(SaveManagerTest, SlotInfoSummarisesTheHeroAndFormatsUtc) {
    // The expected values run in the order level, dungeon level, hit points, maximum, gold
    // deposited, monsters slain, timestamp and its UTC text.
    struct Case {
        std::string text;
        SlotInfo info;
    };
    // Missing or unusable numbers give a new hero's values, such as 16 hit points. The timestamp
    // loses its fraction toward zero before it is formatted: -60.5 becomes -60, which is 23:59,
    // where rounding down to -61 would give 23:58. The last second of year 9999 is still
    // formatted, while 1e300 reads as 0. A maximum of 0 is passed through, though hit points are
    // raised to 1.
    const std::vector<Case> cases = {
        {"{}", {1, 1, 16, 16, 0, 0, 0.0, "1970-01-01 00:00"}},
        {R"({"timestamp": 0, "player": {}})", {1, 1, 16, 16, 0, 0, 0.0, "1970-01-01 00:00"}},
        {R"({"timestamp": 1700000000.9, "player": {"level": 4, "dungeon_level": 7, "hp": 9,
             "max_hp": 30, "gold_deposited": 250, "monsters_slain": 12}})",
         {4, 7, 9, 30, 250, 12, 1700000000.9, "2023-11-14 22:13"}},
        {R"({"timestamp": 951782400, "player": {"level": 2.7, "hp": "full", "max_hp": true}})",
         {2, 1, 16, 16, 0, 0, 951782400.0, "2000-02-29 00:00"}},
        {R"({"timestamp": -60.5})", {1, 1, 16, 16, 0, 0, -60.5, "1969-12-31 23:59"}},
        {R"({"timestamp": 253402300799})",
         {1, 1, 16, 16, 0, 0, 253402300799.0, "9999-12-31 23:59"}},
        {R"({"timestamp": 1e300})", {1, 1, 16, 16, 0, 0, 0.0, "1970-01-01 00:00"}},
        {R"({"timestamp": "yesterday"})", {1, 1, 16, 16, 0, 0, 0.0, "1970-01-01 00:00"}},
        // Numbers as the restore reads them: clamped, past the last floor brought back to it,
        // never fewer than one hit point.
        {R"({"player": {"level": 9223372036854775807, "dungeon_level": 23, "hp": 0,
             "monsters_slain": -1e300, "gold_deposited": 18446744073709551615}})",
         {SaveRecord::LIMIT, 20, 1, 16, SaveRecord::LIMIT, -SaveRecord::LIMIT, 0.0,
          "1970-01-01 00:00"}},
        {R"({"player": {"dungeon_level": -4, "hp": -9, "max_hp": 0}})",
         {1, 1, 1, 0, 0, 0, 0.0, "1970-01-01 00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tmp.put("savegame_1.json", c.text);
        // Unlike a load, reading the summary must leave the active slot alone.
        SaveManager::active_slot = 5;
        EXPECT_EQ(store.get_slot_info(0), c.info);
        EXPECT_EQ(SaveManager::active_slot, 5);
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(SaveManagerTest, InterruptedSaveLeavesTheOldSaveReadable) {
    ASSERT_TRUE(store.save_game(0, {{"hp", 11}}, 5, {}));
    const std::string old_text = tmp.get("savegame_1.json");
    // A save killed after writing its temporary file and before the rename. The game owns its
    // data folder, so no temporary file there can be a live write.
    ASSERT_TRUE(dir.claim());
    // Half of the old text is not valid JSON, so a reader that picked up this file would fail.
    tmp.put("savegame_1.json.tmp-31337", old_text.substr(0, old_text.size() / 2));

    EXPECT_EQ(store.get_slot_info(0)->hp, 11);
    auto document = store.load_game(0);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["player"]["hp"], 11);

    // The next successful save clears away the leftover as well as replacing the slot's file.
    ASSERT_TRUE(store.save_game(0, {{"hp", 12}}, 5, {}));
    EXPECT_EQ(tmp.get("savegame_1.json.tmp-31337"), "<missing>");
    EXPECT_EQ(store.get_slot_info(0)->hp, 12);
}

TEST_F(SaveManagerTest, UnusableDataDirectoriesFailCleanly) {
    tmp.put("file", "not a folder");
    // The path runs through a regular file, so nothing can be created or opened beneath it.
    FileDataDir below_file(tmp.file("file") + "/data");
    SaveManager lost(below_file);
    EXPECT_FALSE(lost.save_game(0, json::object(), 1, {}));
    // To a reader this looks like an absent save: the load adds no log line, and the delete below
    // counts as done.
    EXPECT_FALSE(lost.load_game(0));
    EXPECT_TRUE(lost.delete_save(0));
    EXPECT_EQ(logs, (std::vector<LogLine>{
                        err("Failed to open save file for writing: Not a directory"),
                        info("No save file found in slot 1"),
                    }));

    // A folder in the file's place: the rename fails, reading fails, removal fails.
    ASSERT_TRUE(FileDataDir::ensure_folder(tmp.file("savegame_1.json/x")));
    logs.clear();
    // The new text can still go to a temporary file, but a rename cannot put a file over a folder.
    EXPECT_FALSE(store.save_game(0, json::object(), 1, {}));
    EXPECT_FALSE(store.load_game(0));
    EXPECT_FALSE(store.get_slot_info(0));
    EXPECT_FALSE(store.delete_save(0));
    EXPECT_EQ(logs, (std::vector<LogLine>{
                        err("Failed to write save file: rename: Is a directory"),
                        err("Failed to open save file for reading: Is a directory"),
                        err("Failed to delete save file: Is a directory"),
                    }));
}

// NEW GAME empties the slot; a file there that is no readable save is kept as the one backup.
TEST_F(SaveManagerTest, ClearingForANewGameKeepsAnUnreadableFileAsTheBackup) {
    const std::string good = R"({"version": 1, "player": {"level": 2}})";
    struct Case {
        const char* name;
        std::string save;    // "<missing>": no file
        std::string backup;  // "<missing>": none before
        bool folder_as_backup;
        bool cleared;
        std::string save_after, backup_after;
        std::vector<LogLine> logs;
    };
    // No file counts as cleared and, unlike delete_save, logs nothing. Deleting a readable save
    // leaves an existing backup alone. [1, 2] is valid JSON but not an object, so it counts as
    // unreadable and takes the older backup's place. If the backup cannot be made, the call fails
    // and the file stays where it was.
    const std::vector<Case> cases = {
        {"no file", "<missing>", "<missing>", false, true, "<missing>", "<missing>", {}},
        {"a readable save is deleted",
         good,
         "old",
         false,
         true,
         "<missing>",
         "old",
         {info("Save file in slot 1 deleted")}},
        {"an unreadable file becomes the backup",
         "{ not json",
         "<missing>",
         false,
         true,
         "<missing>",
         "{ not json",
         {info("Unreadable save file in slot 1 kept as savegame_1.json.bak")}},
        {"and replaces an older backup",
         "[1, 2]",
         "older",
         false,
         true,
         "<missing>",
         "[1, 2]",
         {info("Unreadable save file in slot 1 kept as savegame_1.json.bak")}},
        {"a backup that cannot be made keeps the file",
         "{ not json",
         "",
         true,
         false,
         "{ not json",
         "<missing>",
         {err("Failed to keep a copy of the unreadable save file: Is a directory")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so what the previous row left has to go first. The backup
        // path may hold a folder with contents, hence remove_all.
        std::filesystem::remove_all(tmp.file("savegame_1.json.bak"));
        std::filesystem::remove(tmp.file("savegame_1.json"));
        if (c.save != "<missing>")
            tmp.put("savegame_1.json", c.save);
        if (c.folder_as_backup)
            ASSERT_TRUE(FileDataDir::ensure_folder(tmp.file("savegame_1.json.bak/x")));
        else if (c.backup != "<missing>")
            tmp.put("savegame_1.json.bak", c.backup);
        logs.clear();
        EXPECT_EQ(store.clear_for_new_game(0), c.cleared);
        EXPECT_EQ(tmp.get("savegame_1.json"), c.save_after);
        if (!c.folder_as_backup) {
            EXPECT_EQ(tmp.get("savegame_1.json.bak"), c.backup_after);
        }
        EXPECT_EQ(logs, c.logs);
    }
}

// A save file that is a symbolic link keeps being one: the save replaces the file it leads to.
TEST_F(SaveManagerTest, ASaveThatIsALinkStaysALink) {
    TempFolder elsewhere;
    elsewhere.put("mine.json", "{}");
    std::filesystem::create_symlink(elsewhere.file("mine.json"), tmp.file("savegame_1.json"));
    // Saving ends in a rename, and a rename onto a link would replace the link itself. The manager
    // therefore has to work on the path the link leads to.
    ASSERT_TRUE(store.save_game(0, {{"hp", 7}}, 3, {}));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("savegame_1.json")));
    EXPECT_EQ(json::parse(elsewhere.get("mine.json"))["player"]["hp"], 7);
    EXPECT_EQ(store.get_slot_info(0)->hp, 7);
}
