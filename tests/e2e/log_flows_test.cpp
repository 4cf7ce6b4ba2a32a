// The message log through the real binary: its action in scripts, its default key, a settings
// line that moves it, and the pad's Back button.
#include <gtest/gtest.h>

#include "flow_support.h"

using nlohmann::json;

namespace {

// Put in front of both scripts. It must end in a line break, because the next command is appended
// directly.
const char* NEW_GAME = "frames 2\nclick 576 250\nwait 0.5\n";

bool log_open(const json& dump) {
    return dump["game"]["overlays"]["message_log"]["open"];
}

TEST(LogFlowTest, TheLogActionKeyAndPadOpenAndCloseIt) {
    GameRunner runner;
    const std::string shot = runner.folder().file("log.png");
    // Seven dumps, d[0] to d[6]: action, action again, key P, a one second wait, Escape, a held
    // action, and the pad. Each step starts from the state the one before it left, so their order
    // matters.
    std::string script = std::string(NEW_GAME) +
                         "action ui_log\nframes 1\ndump -\n"
                         "action ui_log\nframes 1\ndump -\n"
                         "key P\nframes 1\ndump -\n"
                         "wait 1\ndump -\n"
                         "key Escape\nframes 1\ndump -\n"
                         "hold ui_log\nframes 1\nrelease ui_log\nframes 1\ndump -\n"
                         "screenshot " +
                         shot +
                         "\nkey Escape\n"
                         "pad attach\nframes 2\npad press back\nframes 1\ndump -\n";
    GameRun run = runner.headless(5, script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> d = run.dumps();
    // Checked before the indexing below, which would otherwise read past the end of a short list.
    ASSERT_EQ(d.size(), 7U) << run.out;
    EXPECT_TRUE(log_open(d[0]));
    EXPECT_TRUE(d[0]["game"]["overlays"]["message_log"]["entries"].is_number());
    EXPECT_FALSE(log_open(d[1]));
    EXPECT_TRUE(log_open(d[2]));
    // Play stands still behind it.
    EXPECT_EQ(d[3]["game"]["timers"], d[2]["game"]["timers"]);
    EXPECT_FALSE(log_open(d[4]));
    // Holding the action across a frame and letting go leaves the log open, so the release doesn't
    // toggle it again.
    EXPECT_TRUE(log_open(d[5]));
    // Escape was sent after d[5], so it is the pad's button that has to open the log again.
    EXPECT_TRUE(log_open(d[6]));
    EXPECT_TRUE(is_view_png(shot));
}

TEST(LogFlowTest, ASettingsLineMovesItsKey) {
    TempFolder config;
    config.put("settings.ini", "ui_log = G\n");
    GameRunner runner;
    std::string script =
        std::string(NEW_GAME) + "key P\nframes 1\ndump -\nkey G\nframes 1\ndump -\n";
    GameRun run = runner.headless(5, script, {"--config-dir", config.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<json> d = run.dumps();
    ASSERT_EQ(d.size(), 2U) << run.out;
    // The setting replaces the default key rather than adding a second one: P now does nothing to
    // the log.
    EXPECT_FALSE(log_open(d[0]));
    EXPECT_TRUE(log_open(d[1]));
}

}  // namespace
