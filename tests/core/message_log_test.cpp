// The message log: what it keeps, and the page that reads it back over the game.
#include "message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "ui/instructions_screen.h"

namespace {

TEST(MessageLogTest, KeepsTheLastHundredInOrder) {
    MessageLog log;
    log.add("", Colors::WHITE);  // an empty row is no message
    EXPECT_EQ(log.size(), 0u);
    for (int i = 0; i < 130; ++i)
        log.add("message " + std::to_string(i), i % 2 ? Colors::GOLD : Colors::WHITE);
    ASSERT_EQ(log.size(), MessageLog::CAPACITY);
    EXPECT_EQ(log.entries().front().text, "message 30");
    EXPECT_EQ(log.entries().back().text, "message 129");
    EXPECT_EQ(log.entries().back().color, Colors::GOLD);
}

class MessageLogPageTest : public GameFixture {
  protected:
    bool log_open() const { return game.message_log_page.is_open(); }
    // The texts of the log's lines as painted, top to bottom.
    std::vector<const DrawOp*> painted_lines(RecordingCanvas& canvas) {
        std::vector<const DrawOp*> lines;
        for (const DrawOp& op : canvas.ops)
            if (op.kind == DrawOp::TEXT && op.value == MessageLogPage::LINE_SIZE)
                lines.push_back(&op);
        return lines;
    }
};

// Everything posted goes into the log, fights' news and answers alike; the music keys' answers
// are not news of the adventure.
TEST_F(MessageLogPageTest, KeepsWhatWasPostedButNotTheMusicKeys) {
    set_floor({"@."});
    const size_t before = game.message_log.size();
    game.show_message("A slime appears!", Colors::INDIAN_RED, true);
    game.show_message("queued behind it", Colors::GRAY);
    game.post_answer("You can only save at a temple!", Colors::ORANGE);
    game.handle_input(InputEvent::action_press(Action::UI_MUTE));
    EXPECT_EQ(game.current_message, "Music off");
    ASSERT_EQ(game.message_log.size(), before + 3);
    EXPECT_EQ(game.message_log.entries().back().text, "You can only save at a temple!");
    EXPECT_EQ(game.message_log.entries()[before].color, Colors::INDIAN_RED);
}

// The log key, the pause menu's button and a tap on the message row open it; it freezes play
// like the pause menu and closes by its key, Escape (in a fight too) or its CLOSE button.
TEST_F(MessageLogPageTest, OpensByKeyMenuAndRowFreezesAndCloses) {
    const InputEvent log_key = InputEvent::action_press(Action::UI_LOG);
    const InputEvent escape = InputEvent::key_down(Key::ESCAPE);
    const Vec2 pause_log_button{150, 60};
    struct Row {
        const char* name;
        bool fight;
        std::vector<InputEvent> openers;
        InputEvent closer;
        bool pause_stays;
    };
    const Row rows[] = {
        {"the log key, then again", false, {log_key}, log_key, false},
        {"the log key in a fight, Escape closes", true, {log_key}, escape, false},
        {"a tap on the message row",
         false,
         {InputEvent::mouse(InputType::MOUSE_PRESS, {300, 16})},
         InputEvent::key_down(Key::ESCAPE, false, Action::UI_FLEE),
         false},
        {"the pause menu's button: closing returns to the menu",
         false,
         {escape, InputEvent::mouse(InputType::MOUSE_PRESS, pause_log_button),
          InputEvent::mouse(InputType::MOUSE_RELEASE, pause_log_button)},
         escape,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set_floor({"@.M"});
        game.player = Player();
        game.player.pos = at('@');
        game.pause_menu.close();
        game.message_log_page.close();
        game.touch_controls.show();
        Access::forget_input(game);
        if (row.fight)
            Access::start_combat(game, monster(), false);
        game.show_message("Something happened.", Colors::WHITE);
        for (const InputEvent& e : row.openers)
            game.handle_input(e);
        ASSERT_TRUE(log_open());
        EXPECT_FALSE(game.touch_controls.is_visible());

        // Frozen: neither the message row nor the move timer counts down.
        const double message_timer = game.message_timer;
        const double move_timer = game.move_timer;
        run(30, 1.0 / 60);
        EXPECT_EQ(game.message_timer, message_timer);
        EXPECT_EQ(game.move_timer, move_timer);
        nlohmann::json dump;
        game.dump_state(dump);
        EXPECT_TRUE(dump["game"]["overlays"]["message_log"]["open"]);

        game.handle_input(row.closer);
        EXPECT_FALSE(log_open());
        EXPECT_EQ(game.pause_menu.is_open(), row.pause_stays);
        EXPECT_EQ(game.touch_controls.is_visible(), !row.pause_stays);
    }
}

// Newest at the bottom, opened scrolled to the end; it scrolls back with the keys and closes by
// its CLOSE button.
TEST_F(MessageLogPageTest, NewestAtTheBottomScrolledToTheEnd) {
    set_floor({"@."});
    for (int i = 0; i < 40; ++i)
        game.show_message("line " + std::to_string(i), Colors::LIGHT_GRAY);
    game.handle_input(InputEvent::action_press(Action::UI_LOG));
    ASSERT_TRUE(log_open());
    EXPECT_GT(game.message_log_page.max_scroll, 0.0);
    EXPECT_EQ(game.message_log_page.scroll_offset, game.message_log_page.max_scroll);

    RecordingCanvas canvas;
    game.draw(canvas);
    std::vector<const DrawOp*> lines = painted_lines(canvas);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()->name, "line 39");
    EXPECT_EQ(lines.back()->color, Colors::LIGHT_GRAY);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_GT(lines[i]->from.y, lines[i - 1]->from.y);
    EXPECT_NE(canvas.find_text("MESSAGE LOG"), nullptr);

    game.handle_input(InputEvent::key_down(Key::HOME));
    EXPECT_EQ(game.message_log_page.scroll_offset, 0.0);
    const Rect close = game.message_log_page.get_close_button_rect();
    const Vec2 on_close{close.x + 5, close.y + 5};
    game.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, on_close));
    game.handle_input(InputEvent::mouse(InputType::MOUSE_RELEASE, on_close));
    EXPECT_FALSE(log_open());
}

// Wherever the page is scrolled to, by the keys or a drag, no line of the log runs into the
// title: every painted line lies whole below the title's baseline, and some line is painted.
TEST_F(MessageLogPageTest, NoLineRunsIntoTheTitleAtAnyScroll) {
    set_floor({"@."});
    for (int i = 0; i < 40; ++i)
        game.show_message("Stairs down: press Space or click ACT to descend " + std::to_string(i),
                          Colors::CYAN);
    game.handle_input(InputEvent::action_press(Action::UI_LOG));
    ASSERT_TRUE(log_open());
    const double max_scroll = game.message_log_page.max_scroll;
    ASSERT_GT(max_scroll, MessageLogPage::LINE_HEIGHT);
    for (double offset = 0.0; offset <= max_scroll; offset += 1.0) {
        SCOPED_TRACE("scrolled by " + std::to_string(offset));
        game.message_log_page.scroll_offset = offset;
        RecordingCanvas canvas;
        game.draw(canvas);
        const std::vector<const DrawOp*> lines = painted_lines(canvas);
        ASSERT_FALSE(lines.empty());
        EXPECT_GE(lines.front()->from.y - MessageLogPage::LINE_SIZE,
                  MessageLogPage::TITLE_BASELINE);
    }
}

// The spell menu keeps its cursor on a spell without charges and says the refusal inside.
TEST_F(MessageLogPageTest, TheSpellMenuShowsItsCursorAndItsRefusalOnAnEmptySpell) {
    set_floor({"@."});
    game.player.spell_shield = 0;
    game.player.spell_teleport = 1;
    game.handle_input(InputEvent::action_press(Action::UI_SPELLS));
    ASSERT_TRUE(game.spell_menu.is_open());
    game.anim_time = 0.2;
    RecordingCanvas canvas;
    game.draw(canvas);
    const Rect shield = game.spell_menu.get_button_rects()[0];
    bool pulsing_on_shield = false;
    for (const DrawOp& op : canvas.ops)
        pulsing_on_shield =
            pulsing_on_shield || (op.kind == DrawOp::LINE && op.from.y == shield.y &&
                                  op.color.r == 0.8 && op.color.a < 1.0);
    EXPECT_TRUE(pulsing_on_shield);

    // In the menu, where the hint stood (the message row lies beneath the menu).
    auto in_menu = [&](const std::string& text) {
        for (const DrawOp& op : canvas.ops)
            if (op.kind == DrawOp::TEXT && op.name == text && op.value == Ui::HINT_SIZE)
                return true;
        return false;
    };
    game.handle_input(InputEvent::key_down(Key::ENTER));
    EXPECT_TRUE(game.spell_menu.is_open());
    canvas.ops.clear();
    game.draw(canvas);
    EXPECT_TRUE(in_menu("No shield charges remaining!"));
    EXPECT_FALSE(in_menu("Tap anywhere outside buttons to close"));
    // Moving on takes the refusal away.
    game.handle_input(InputEvent::action_press(Action::UI_DOWN));
    canvas.ops.clear();
    game.draw(canvas);
    EXPECT_FALSE(in_menu("No shield charges remaining!"));
    EXPECT_TRUE(in_menu("Tap anywhere outside buttons to close"));
}

// The instructions page names the log's keys as they are bound.
TEST(MessageLogKeysTest, TheInstructionsNameTheBoundKeys) {
    FakeHost host;
    auto has_line = [](const auto& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line == text)
                return true;
        return false;
    };
    EXPECT_TRUE(has_line(InstructionsScreen::text_for_keys(host),
                         "P, Back or a tap on the messages: the log."));
    host.bound_keys[Action::UI_LOG] = {"G", "Tab"};
    EXPECT_TRUE(has_line(InstructionsScreen::text_for_keys(host),
                         "G/Tab, Back or a tap on the messages: the log."));
}

}  // namespace
