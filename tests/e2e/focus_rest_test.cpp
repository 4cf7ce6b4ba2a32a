// The game at rest while nobody looks, through the real binary: once the window loses the focus
// nothing that only animates is composed, the pulse comes back with the focus, and the state a
// script leaves does not depend on which frames were painted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "flow_support.h"

using nlohmann::json;

namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int64_t compositions(const json& state) {
    return state["display"]["compositions"].get<int64_t>();
}

std::string lines(const std::vector<std::string>& commands) {
    std::string text;
    for (const std::string& command : commands)
        text += command + "\n";
    return text;
}

const std::vector<std::string> NEW_GAME = {"action ui_action", "wait 1"};
const std::vector<std::string> INSTRUCTIONS = {"click 576 370", "frames 2"};

}  // namespace

TEST(FocusRestTest, NothingThatOnlyAnimatesIsComposedUntilTheFocusReturns) {
    struct Case {
        const char* name;
        std::vector<std::string> prelude;
        int64_t composed_on_loss;  // the pause menu that focus loss opens is painted once
        bool pulses;               // the picture moves once the focus is back
    };
    const std::vector<Case> cases = {
        {"title", {}, 0, true},
        {"pause-menu", NEW_GAME, 1, true},
        {"instructions-page", INSTRUCTIONS, 0, false},
    };
    for (const Case& c : cases) {
        GameRunner runner;
        const std::string a = shot_path(runner.folder(), std::string(c.name) + "-unfocused-a.png");
        const std::string b = shot_path(runner.folder(), std::string(c.name) + "-unfocused-b.png");
        const std::string back = shot_path(runner.folder(), std::string(c.name) + "-back.png");
        std::string script =
            lines(c.prelude) +
            lines({"frames 10", "dump -", "focus lost", "frames 30", "screenshot " + a, "dump -",
                   "frames 60", "screenshot " + b, "dump -", "focus gained", "frames 10",
                   "screenshot " + back, "dump -"});
        GameRun run = runner.headless(3, script);
        ASSERT_EQ(run.status, 0) << c.name << run.err;
        std::vector<json> dumps = run.dumps();
        ASSERT_EQ(dumps.size(), 4U) << c.name;
        EXPECT_EQ(compositions(dumps[1]), compositions(dumps[0]) + c.composed_on_loss) << c.name;
        EXPECT_EQ(compositions(dumps[2]), compositions(dumps[1])) << c.name;
        EXPECT_FALSE(dumps[2]["display"]["focused"].get<bool>()) << c.name;
        EXPECT_EQ(compositions(dumps[3]), compositions(dumps[2]) + 10) << c.name;
        EXPECT_TRUE(dumps[3]["display"]["focused"].get<bool>()) << c.name;
        ASSERT_TRUE(is_view_png(a) && is_view_png(b) && is_view_png(back)) << c.name;
        EXPECT_EQ(file_bytes(a), file_bytes(b)) << c.name;
        if (c.pulses) {
            EXPECT_NE(file_bytes(b), file_bytes(back)) << c.name;
        }
    }
}

TEST(FocusRestTest, FramesLeftUnpaintedWhileUnfocusedChangeNoState) {
    // Each pair plays the same frames and the same inputs to the screen, once with the window
    // unfocused in between (nothing painted) and once focused (painted every frame).
    struct Case {
        const char* name;
        std::vector<std::string> unfocused;
        std::vector<std::string> focused;
    };
    const std::vector<Case> cases = {
        {"title",
         {"frames 5", "focus lost", "wait 2", "focus gained", "click 576 370", "frames 3"},
         {"frames 5", "wait 2", "click 576 370", "frames 3"}},
        {"pause menu",
         {"action ui_action", "wait 1", "focus lost", "frames 1", "wait 3", "focus gained",
          "key Escape", "hold ui_right", "wait 2", "release ui_right", "wait 2"},
         {"action ui_action", "wait 1", "key Escape", "wait 3", "key Escape", "hold ui_right",
          "wait 2", "release ui_right", "wait 2"}},
    };
    for (const Case& c : cases) {
        GameRunner runner;
        std::vector<json> unfocused = runner.headless(11, lines(c.unfocused) + "dump -\n").dumps();
        // The same data folder (the dump names it), without what the first run saved.
        std::filesystem::remove_all(runner.folder().file("data"));
        std::vector<json> focused = runner.headless(11, lines(c.focused) + "dump -\n").dumps();
        ASSERT_EQ(unfocused.size(), 1U) << c.name;
        ASSERT_EQ(focused.size(), 1U) << c.name;
        EXPECT_LT(compositions(unfocused[0]) + 100, compositions(focused[0])) << c.name;
        unfocused[0].erase("display");
        focused[0].erase("display");
        EXPECT_EQ(unfocused[0], focused[0]) << c.name;
    }
}
