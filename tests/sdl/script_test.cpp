#include "platform/sdl/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ScriptTest, EveryCommandParses) {
    struct Case {
        std::string line;
        ScriptOp op;
        std::function<void(const ScriptCommand&)> check;
    };
    const std::vector<Case> cases = {
        {"wait 0.5", ScriptOp::WAIT, [](auto& c) { EXPECT_EQ(c.seconds, 0.5); }},
        {"  frames 12  # comment", ScriptOp::FRAMES, [](auto& c) { EXPECT_EQ(c.frames, 12); }},
        {"hold ui_up_left", ScriptOp::HOLD,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_UP_LEFT); }},
        {"release ui_up_left", ScriptOp::RELEASE,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_UP_LEFT); }},
        {"action ui_action", ScriptOp::ACTION,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_ACTION); }},
        {"key Escape", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_ESCAPE); }},
        {"keydown S", ScriptOp::KEYDOWN, [](auto& c) { EXPECT_EQ(c.key, SDLK_s); }},
        {"keyup Space", ScriptOp::KEYUP, [](auto& c) { EXPECT_EQ(c.key, SDLK_SPACE); }},
        {"keyrepeat Return", ScriptOp::KEYREPEAT, [](auto& c) { EXPECT_EQ(c.key, SDLK_RETURN); }},
        {"key F11", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_F11); }},
        {"key Keypad Enter", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_KP_ENTER); }},
        {"keydown  Left Shift ", ScriptOp::KEYDOWN, [](auto& c) { EXPECT_EQ(c.key, SDLK_LSHIFT); }},
        {"focus lost", ScriptOp::FOCUS_LOST, [](auto&) {}},
        {"focus gained", ScriptOp::FOCUS_GAINED, [](auto&) {}},
        {"click 10 20.5", ScriptOp::CLICK,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{10, 20.5}));
         }},
        {"press 1 2", ScriptOp::PRESS,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{1, 2}));
         }},
        {"unpress 3 4", ScriptOp::UNPRESS,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{3, 4}));
         }},
        {"move 5 -6", ScriptOp::MOVE,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{5, -6}));
         }},
        {"wheel up", ScriptOp::WHEEL, [](auto& c) { EXPECT_TRUE(c.wheel_up); }},
        {"wheel down", ScriptOp::WHEEL, [](auto& c) { EXPECT_FALSE(c.wheel_up); }},
        {"drag -40", ScriptOp::DRAG, [](auto& c) { EXPECT_EQ(c.dy, -40); }},
        {"touch 964 436", ScriptOp::TOUCH,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{964, 436}));
         }},
        {"untouch 964 436", ScriptOp::UNTOUCH, [](auto&) {}},
        {"screenshot out dir/shot one.png", ScriptOp::SCREENSHOT,
         [](auto& c) { EXPECT_EQ(c.path, "out dir/shot one.png"); }},
        {"dump -", ScriptOp::DUMP, [](auto& c) { EXPECT_EQ(c.path, "-"); }},
        {"quit", ScriptOp::QUIT, [](auto&) {}},
        {"action ui_volume_up", ScriptOp::ACTION,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_VOLUME_UP); }},
        {"hold ui_flee", ScriptOp::HOLD, [](auto& c) { EXPECT_EQ(c.action, Action::UI_FLEE); }},
        {"pad attach", ScriptOp::PAD_ATTACH, [](auto&) {}},
        {"pad detach", ScriptOp::PAD_DETACH, [](auto&) {}},
        {"pad press y", ScriptOp::PAD_PRESS,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_Y); }},
        {"pad down dpleft", ScriptOp::PAD_DOWN,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }},
        {"pad up leftshoulder", ScriptOp::PAD_UP,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }},
        {"pad axis lefty -32768", ScriptOp::PAD_AXIS,
         [](auto& c) {
             EXPECT_EQ(c.pad_axis, SDL_CONTROLLER_AXIS_LEFTY);
             EXPECT_EQ(c.pad_value, -32768);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine parsed = parse_script_line(c.line, 7);
        ASSERT_EQ(parsed.kind, ScriptLine::COMMAND) << parsed.error;
        EXPECT_EQ(parsed.command.op, c.op);
        EXPECT_EQ(parsed.command.line, 7);
        c.check(parsed.command);
    }
}

TEST(ScriptTest, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "# a comment", "\t# indented comment", "\r"})
        EXPECT_EQ(parse_script_line(line, 1).kind, ScriptLine::BLANK) << line;
}

TEST(ScriptTest, MalformedLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        std::string line;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "a number of seconds"},
        {"wait -1", "a number of seconds"},
        {"wait soon", "a number of seconds"},
        {"frames 2.5", "a whole number of frames"},
        {"frames -3", "a whole number of frames"},
        {"hold ui_jump", "an action name"},
        {"hold", "an action name"},
        {"key NoSuchKey", "a key name"},
        {"key A B", "a key name"},
        {"key", "a key name"},
        {"focus", "'lost' or 'gained'"},
        {"focus away", "'lost' or 'gained'"},
        {"click 10", "two numbers X Y"},
        {"touch 1 2 3", "two numbers X Y"},
        {"move x 2", "two numbers X Y"},
        {"wheel left", "'up' or 'down'"},
        {"drag", "a number"},
        {"screenshot", "a file name"},
        {"dump", "a file name"},
        {"quit now", "'quit' expects nothing"},
        {"WAIT 1", "unknown command 'WAIT'"},
        {"pad", "'attach', 'detach'"},
        {"pad attach now", "'attach', 'detach'"},
        {"pad press z", "'attach', 'detach'"},
        {"pad axis leftx 40000", "'attach', 'detach'"},
        {"pad axis leftx 1.5", "'attach', 'detach'"},
        // The forms a recording writes.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine parsed = parse_script_line(c.line, 42);
        ASSERT_EQ(parsed.kind, ScriptLine::ERROR);
        EXPECT_EQ(parsed.error.rfind("script line 42: ", 0), 0U) << parsed.error;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
}

TEST(ScriptTest, WaitCoversItsSecondsInWholeFrames) {
    EXPECT_EQ(frames_for_seconds(0.4, 60), 24);
    EXPECT_EQ(frames_for_seconds(1.0, 60), 60);
    EXPECT_EQ(frames_for_seconds(0.41, 60), 25);
    EXPECT_EQ(frames_for_seconds(0.0, 60), 0);
    EXPECT_EQ(frames_for_seconds(0.1, 30), 3);
}
