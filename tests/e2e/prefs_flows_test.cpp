// The player's settings and the gamepad through the real binary: a settings file read from
// --config-dir, the music keys remembered in it, and a pad SDL plugs in (its virtual joystick)
// driven through SDL's own events.
#include <gtest/gtest.h>

#include <cstdlib>

#include "flow_support.h"
#include "platform/settings.h"

using nlohmann::json;

namespace {

const json& overlays(const json& dump) {
    return dump["game"]["overlays"];
}

// The title's NEW GAME button, then a moment for the game to start.
const char* NEW_GAME = "frames 2\nclick 576 250\nwait 0.5\n";

}  // namespace

// Y opens the spell menu, B closes it, the d-pad walks; unplugged, the pad lets go of what it
// held and the game pauses.
TEST(PadFlowTest, APadPluggedInDrivesTheMenusAndUnpluggedPauses) {
    GameRunner runner;
    std::string script = std::string(NEW_GAME) +
                         "pad attach\nframes 2\n"
                         "pad press y\nframes 1\ndump -\n"
                         "pad press dpdown\nframes 1\ndump -\n"
                         "pad press b\nframes 1\ndump -\n"
                         "pad press start\nframes 1\ndump -\n"
                         "pad press b\nframes 1\ndump -\n"
                         "pad down dpright\nframes 2\ndump -\n"
                         "pad detach\nframes 2\ndump -\n"
                         "pad press rightshoulder\nframes 2\ndump -\n";
    GameRun run = runner.headless(5, script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> d = run.dumps();
    ASSERT_EQ(d.size(), 8U) << run.out;
    EXPECT_TRUE(overlays(d[0])["spell_menu"]["open"]);
    EXPECT_EQ(overlays(d[1])["spell_menu"]["selected_index"], 1);
    EXPECT_FALSE(overlays(d[2])["spell_menu"]["open"]);
    EXPECT_TRUE(overlays(d[3])["pause_menu"]["open"]);
    EXPECT_FALSE(overlays(d[4])["pause_menu"]["open"]);
    EXPECT_FALSE(overlays(d[5])["pause_menu"]["open"]);
    // Unplugged while holding right: the pause menu opens over the game.
    EXPECT_TRUE(overlays(d[6])["pause_menu"]["open"]);
    // A pad that is gone does nothing more.
    EXPECT_EQ(d[7]["music"]["volume"], 100);
}

// A settings file moves keys and sets the volume; its problems are reported by line; the music
// keys are remembered in it, and --mute wins for the run without being written.
TEST(SettingsFlowTest, TheFileRebindsAndRemembers) {
    TempFolder config;
    config.put("settings.ini",
               "# mine\nmusic_volume = 50\nui_spells = G\nui_pause = Q, Escape\n"
               "ui_flee = Nowhere\n");
    GameRunner runner;
    std::string script = std::string(NEW_GAME) +
                         "dump -\nkey G\ndump -\nkey G\nkey S\ndump -\n"
                         "key Q\ndump -\nkey Escape\ndump -\nkey -\ndump -\n";
    GameRun run = runner.headless(5, script, {"--config-dir", config.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("settings.ini line 5: unknown key name 'Nowhere' for ui_flee"),
              std::string::npos)
        << run.err;
    std::vector<json> d = run.dumps();
    ASSERT_EQ(d.size(), 6U) << run.out;
    EXPECT_EQ(d[0]["music"]["volume"], 50);
    EXPECT_TRUE(overlays(d[1])["spell_menu"]["open"]);
    EXPECT_FALSE(overlays(d[2])["spell_menu"]["open"]);  // S is no spells key any more
    EXPECT_TRUE(overlays(d[3])["pause_menu"]["open"]);
    EXPECT_FALSE(overlays(d[4])["pause_menu"]["open"]);
    EXPECT_EQ(d[5]["music"]["volume"], 40);
    EXPECT_EQ(d[5]["game"]["message"]["text"], "Music volume 40%");
    EXPECT_EQ(config.get("settings.ini"),
              "# mine\nmusic_volume = 40\nui_spells = G\nui_pause = Q, Escape\n"
              "ui_flee = Nowhere\n");

    GameRun muted = runner.headless(5, "dump -\n", {"--config-dir", config.path(), "--mute"});
    ASSERT_EQ(muted.status, 0) << muted.err;
    ASSERT_EQ(muted.dumps().size(), 1U);
    EXPECT_TRUE(muted.dumps()[0]["music"]["muted"]);
    EXPECT_EQ(muted.dumps()[0]["music"]["volume"], 40);
    EXPECT_EQ(config.get("settings.ini").find("muted"), std::string::npos);
}

// A damaged file: one log line, the defaults, and the file as it was; headless runs without
// --config-dir read no file at all.
TEST(SettingsFlowTest, ADamagedFileIsReportedOnceAndLeftAlone) {
    TempFolder config;
    const std::string damaged = "music_volume = 10\n\x01\x02garbage\n";
    config.put("settings.ini", damaged);
    GameRunner runner;
    GameRun run = runner.headless(5, "dump -\n", {"--config-dir", config.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("is damaged (line 2 is not text); using the defaults"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    ASSERT_EQ(run.dumps().size(), 1U);
    EXPECT_EQ(run.dumps()[0]["music"]["volume"], 100);
    EXPECT_EQ(config.get("settings.ini"), damaged);

    // The player's own file, where a window would look for it.
    TempFolder home;
    home.put("mirethul/settings.ini", "music_volume = 10\n");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    GameRun plain = runner.headless(5, "dump -\n");
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(plain.dumps().size(), 1U);
    EXPECT_EQ(plain.dumps()[0]["music"]["volume"], 100);
}

// A damaged or oversized file, replaced when a setting changes, is kept as settings.ini.bak
// first; an oversized one is reported with the limit.
TEST(SettingsFlowTest, AChangeKeepsTheDamagedFileAsACopy) {
    struct Case {
        const char* name;
        std::string content;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"damaged", "music_volume = 10\n\x01\x02garbage\n", "line 2 is not text"},
        {"too large", std::string(100 * 1000 * 1000, '#'),
         "it is too large: the limit is " + std::to_string(SettingsFile::MAX_BYTES) + " bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder config;
        config.put("settings.ini", c.content);
        GameRunner runner;
        GameRun run = runner.headless(5, std::string(NEW_GAME) + "key M\nframes 2\ndump -\n",
                                      {"--config-dir", config.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("is damaged (" + c.said + "); using the defaults"),
                  std::string::npos)
            << run.err.substr(0, 400);
        ASSERT_EQ(run.dumps().size(), 1U);
        EXPECT_TRUE(run.dumps()[0]["music"]["muted"]);
        EXPECT_TRUE(config.get("settings.ini.bak") == c.content);
        EXPECT_TRUE(parse_settings(config.get("settings.ini")).settings.muted);
    }
}
