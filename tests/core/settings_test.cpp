/*
 * Feeds settings text and files on disk to the settings reader and checks what comes out. Text
 * goes through parse_settings, which gives values, problems and a damage flag; its key lines then
 * go to resolve_bindings with the default table and the reserved keys, and that step adds its
 * reports to the same problem list. SettingsFile works on a folder: load reads, remember writes
 * one changed setting. Damage drops the whole file's settings, while a problem costs just the line
 * it names.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Key names as a back end would know them, with made-up codes.
std::optional<int32_t> lookup(const std::string& name) {
    static const std::map<std::string, int32_t> KEYS{
        {"Up", 1}, {"Down", 2},   {"W", 3}, {"S", 4},     {"F", 5},
        {"G", 6},  {"Escape", 7}, {"P", 8}, {"Space", 9}, {"Left Shift", 10},
    };
    auto it = KEYS.find(name);
    return it == KEYS.end() ? std::nullopt : std::optional<int32_t>(it->second);
}

const std::vector<KeyBinding> DEFAULTS{
    {1, Action::UI_UP, true},      {2, Action::UI_DOWN, true},   {5, Action::UI_FLEE, false},
    {4, Action::UI_SPELLS, false}, {7, Action::UI_PAUSE, false},
};
// Key 7 may belong to ui_pause and to no other action; key 9 is paired with NONE, so no action may
// take it. The last field is the reason quoted in the report.
const std::vector<ReservedKey> RESERVED{{7, Action::UI_PAUSE, "leaving menus"},
                                        {9, Action::NONE, "the act key"}};

// The keys each action ends with, in the defaults' action order.
std::map<Action, std::vector<int32_t>> keys_of(const std::vector<KeyBinding>& table) {
    // Keys keep their table order within an action, so a comparison also checks which key comes
    // first: 'W, Up' has to give {3, 1}, not {1, 3}.
    std::map<Action, std::vector<int32_t>> out;
    for (const KeyBinding& b : table)
        out[b.action].push_back(b.key);
    return out;
}

}  // namespace

// What each file gives: its settings, which lines were reported, whether it was damaged.
TEST(SettingsFileTest, ReadsWhatItCanAndReportsTheRest) {
    using A = Action;
    // The fields from volume on start at the values of an untouched default, so a row that stops
    // after its problems also claims that nothing changed.
    struct Case {
        std::string name;
        std::string text;
        bool damaged;
        std::vector<std::string> problems;  // the start of each report, in order
        int64_t volume = 100;
        bool muted = false;
        std::map<Action, std::vector<int32_t>> keys = keys_of(DEFAULTS);
    };
    // F and S trade places: 4 goes to ui_flee and 5 to ui_spells. Clashes must be judged with both
    // lines applied, since each key is still held by a default when its line is taken alone.
    std::map<Action, std::vector<int32_t>> swapped = keys_of(DEFAULTS);
    swapped[A::UI_FLEE] = {4};
    swapped[A::UI_SPELLS] = {5};
    std::map<Action, std::vector<int32_t>> wasd = keys_of(DEFAULTS);
    wasd[A::UI_UP] = {3, 1};
    std::map<Action, std::vector<int32_t>> paused_on_p = keys_of(DEFAULTS);
    paused_on_p[A::UI_PAUSE] = {8};
    // Two damaged rows have a good music_volume = 40 before the bad line, yet the volume stays
    // 100: what was read earlier must not leak through. The length 22 counts the literal's 21
    // characters and its closing NUL. A key line is taken whole or not at all: 'W, Wup' leaves
    // ui_up on Up and does not bind W.
    const std::vector<Case> cases = {
        {"empty", "", false, {}},
        {"comments and blanks", "# a comment\n\n   # another\r\n", false, {}},
        {"values, spaces and CRLF",
         "music_volume=40\r\n  muted =  yes  \n fullscreen = on\n",
         false,
         {},
         40,
         true},
        {"last line wins", "music_volume = 40\nmusic_volume = 70\n", false, {}, 70},
        {"damaged: no '='", "music_volume = 40\nthis is not a setting\n", true, {}},
        {"damaged: not text", std::string("music_volume = 40\n\x01\x02\n", 22), true, {}},
        {"damaged: no name", "= 3\n", true, {}},
        {"unknown setting", "colour = red\nmusic_volume = 30\n", false, {"line 1: unknown"}, 30},
        {"bad values keep their defaults",
         "music_volume = loud\nmuted = perhaps\nmusic_volume = 101\nwindow_scale = 9\n",
         false,
         {"line 1: music_volume", "line 2: muted", "line 3: music_volume", "line 4: window"}},
        {"a key of several words",
         "ui_up = W, Up\nui_flee = Left Shift\n",
         false,
         {},
         100,
         false,
         [&] {
             auto k = wasd;
             k[A::UI_FLEE] = {10};
             return k;
         }()},
        {"unknown key name", "ui_up = W, Wup\n", false, {"line 1: unknown key name 'Wup'"}},
        {"no key named", "ui_up =\n", false, {"line 1: ui_up names no key"}},
        {"a swap is no conflict", "ui_flee = S\nui_spells = F\n", false, {}, 100, false, swapped},
        {"a key another line binds: the later line gives way",
         "ui_up = W\nui_down = W\n",
         false,
         {"line 2: W is bound to ui_up"},
         100,
         false,
         [&] {
             // The first line wins W, so ui_up becomes {3}, and ui_down keeps its default Down
             // instead of ending with no key.
             auto k = keys_of(DEFAULTS);
             k[A::UI_UP] = {3};
             return k;
         }()},
        {"a key a default holds", "ui_up = S\n", false, {"line 1: S is bound to ui_spells"}},
        {"Escape for pause only",
         "ui_flee = Escape\nui_pause = P\n",
         false,
         {"line 1: Escape is kept for leaving menus"},
         100,
         false,
         paused_on_p},
        {"Space for nothing", "ui_spells = Space\n", false, {"line 1: Space is kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRead read = parse_settings(c.text);
        EXPECT_EQ(read.damaged, c.damaged) << read.damage;
        std::vector<KeyBinding> table =
            resolve_bindings(DEFAULTS, read.settings.keys, lookup, RESERVED, read.problems);
        ASSERT_EQ(read.problems.size(), c.problems.size())
            << (read.problems.empty() ? "" : read.problems[0]);
        // rfind with position 0 can match at the start only, so this is a prefix test and the rest
        // of the message is free to change.
        for (size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_EQ(read.problems[i].rfind(c.problems[i], 0), 0U) << read.problems[i];
        EXPECT_EQ(read.settings.music_volume, c.volume);
        EXPECT_EQ(read.settings.muted, c.muted);
        EXPECT_EQ(keys_of(table), c.keys);
    }
}

// Whole-number scaling is off unless the file turns it on; the template says so and reads back.
TEST(SettingsFileTest, IntegerScalingIsAYesOrNo) {
    struct Case {
        std::string text;
        bool integer_scaling;
        size_t problems;
    };
    const Case cases[] = {
        {"", false, 0},
        {"integer_scaling = yes\n", true, 0},
        {"integer_scaling = no\n", false, 0},
        {"integer_scaling = sometimes\n", false, 1},
        {settings_template({}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsRead read = parse_settings(c.text);
        EXPECT_FALSE(read.damaged);
        EXPECT_EQ(read.settings.integer_scaling, c.integer_scaling);
        EXPECT_EQ(read.problems.size(), c.problems);
    }
    // The newline in front means the setting stands at the start of its own line, so a
    // commented-out copy in the template would not satisfy this.
    EXPECT_NE(settings_template({}).find("\ninteger_scaling = no\n"), std::string::npos);
}

// The file on disk: missing means defaults and nothing written; damaged is left alone until a
// setting changes; a change rewrites only its own line.
TEST(SettingsFileTest, WritesOnlyWhenASettingChanges) {
    TempFolder folder;
    const std::string inside = folder.path() + "/config/mirethul";
    {
        SettingsFile missing(inside);
        SettingsRead read = missing.load();
        EXPECT_FALSE(read.damaged);
        EXPECT_TRUE(read.problems.empty());
        EXPECT_EQ(folder.get("config/mirethul/settings.ini"), "<missing>");
        std::string error;
        ASSERT_TRUE(missing.remember("muted", "yes", error)) << error;
        EXPECT_TRUE(parse_settings(folder.get("config/mirethul/settings.ini")).settings.muted);
    }

    const std::string damaged = "music_volume = 20\nnonsense\n";
    folder.put("config/mirethul/settings.ini", damaged);
    {
        SettingsFile file(inside);
        SettingsRead read = file.load();
        EXPECT_TRUE(read.damaged);
        EXPECT_EQ(read.damage, "line 2 is not 'name = value'");
        // The first line was well formed and said 20, but a damaged file counts for nothing, so
        // the default 100 stands.
        EXPECT_EQ(read.settings.music_volume, 100);
        EXPECT_EQ(folder.get("config/mirethul/settings.ini"), damaged);
        std::string error;
        ASSERT_TRUE(file.remember("music_volume", "60", error)) << error;
        SettingsRead again = parse_settings(folder.get("config/mirethul/settings.ini"));
        EXPECT_FALSE(again.damaged);
        EXPECT_EQ(again.settings.music_volume, 60);
        // The damaged file is kept beside it, as a damaged save is.
        EXPECT_EQ(folder.get("config/mirethul/settings.ini.bak"), damaged);
        // Later changes rewrite the sound file and leave the copy alone.
        ASSERT_TRUE(file.remember("music_volume", "70", error)) << error;
        // A second copy here would put the file holding 60 over the damaged text, and the user's
        // original lines would be lost.
        EXPECT_EQ(folder.get("config/mirethul/settings.ini.bak"), damaged);
    }

    // Apart from the comment, each line has a name and '=', so the file is not damaged even though
    // one key name and one setting are unknown. Such lines must survive a rewrite.
    const std::string mine = "# mine\nui_up = Nonsense Key\nmusic_volume = 20\ncolour = red\n";
    folder.put("config/mirethul/settings.ini", mine);
    {
        SettingsFile file(inside);
        file.load();
        std::string error;
        ASSERT_TRUE(file.remember("music_volume", "30", error)) << error;
        // fullscreen has no line yet, so it goes at the end, while music_volume was changed in
        // place on the third line.
        ASSERT_TRUE(file.remember("fullscreen", "yes", error)) << error;
        EXPECT_EQ(folder.get("config/mirethul/settings.ini"),
                  "# mine\nui_up = Nonsense Key\nmusic_volume = 30\ncolour = red\n"
                  "fullscreen = yes\n");
    }

    // Without a folder nothing is read or written.
    SettingsFile none("");
    // An empty folder name is a valid state with nowhere to keep settings: load reports no damage
    // and remember returns true, so a caller sees no error.
    EXPECT_FALSE(none.load().damaged);
    std::string error;
    EXPECT_TRUE(none.remember("muted", "yes", error));
}

// Files that are no settings file at all: each is reported with why, and its settings are the
// defaults. None is waited on.
TEST(SettingsFileTest, OddFilesAreDamagedWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::string damage;
    };
    const std::vector<Case> cases = {
        {"a file over the limit",
         [](const std::string& path) { std::filesystem::resize_file(path, 100 * 1000 * 1000); },
         "it is too large: the limit is " + std::to_string(SettingsFile::MAX_BYTES) + " bytes"},
        {"a FIFO",
         [](const std::string& path) {
             // mkfifo fails when the path exists, so the file goes first. Opening a FIFO for
             // reading normally blocks until a writer comes, and nothing writes here, so a reader
             // that simply opened it would hang the test.
             std::filesystem::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "it is not a regular file"},
        {"a folder",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The 20 is there to be ignored: the oversized file still begins with this line, and 100
        // afterwards shows that it was not used.
        folder.put("settings.ini", "music_volume = 20\n");
        c.make(folder.file("settings.ini"));
        SettingsFile file(folder.path());
        SettingsRead read = file.load();
        EXPECT_TRUE(read.damaged);
        EXPECT_EQ(read.damage, c.damage);
        EXPECT_EQ(read.settings.music_volume, 100);
    }
}
