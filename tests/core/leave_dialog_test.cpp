// Leaving with progress since the last save asks first: QUIT TO TITLE and the window's close.
#include <gtest/gtest.h>

#include <string>

#include "support/game_fixture.h"

namespace {

class LeaveDialogTest : public GameFixture {
  protected:
    void SetUp() override {
        set_floor({"@..T"});
        Access::note_saved_progress(game);
    }
    // RESUME, SAVE, QUIT TO TITLE.
    void quit_from_the_pause_menu() {
        game.handle_input(InputEvent::key_down(Key::ESCAPE));
        game.handle_input(InputEvent::action_press(Action::UI_UP));
        game.handle_input(InputEvent::action_press(Action::UI_ACTION));
    }
    void step_right() {
        hold(Action::UI_RIGHT);
        run(1, 0.016);
        hold(Action::UI_RIGHT, false);
    }
    InputEvent close_request() const {
        InputEvent e;
        e.type = InputType::CLOSE_REQUEST;
        return e;
    }
    bool asking() const { return game.leave_dialog.is_open(); }
    bool left() const { return !host.switched_to.empty(); }
};

TEST_F(LeaveDialogTest, NothingToLoseLeavesAtOnce) {
    run(30, 0.016);  // standing still changes nothing a save keeps
    quit_from_the_pause_menu();
    EXPECT_FALSE(asking());
    EXPECT_TRUE(left());
}

// Every answer, by key, pad and pointer: STAY is the default and Escape; LEAVE goes.
TEST_F(LeaveDialogTest, AStepSinceTheSaveAsksAndEachAnswerDoesItsPart) {
    const Vec2 view{1152, 608};
    const Rect leave = Ui::dialog_yes_rect(view);
    const Rect stay = Ui::dialog_no_rect(view);
    auto at = [](const Rect& r) { return Vec2{r.x + 10, r.y + 10}; };
    struct Row {
        const char* name;
        std::vector<InputEvent> answer;
        bool leaves;
    };
    const Row rows[] = {
        {"Escape", {InputEvent::key_down(Key::ESCAPE)}, false},
        {"the default", {InputEvent::action_press(Action::UI_ACTION)}, false},
        {"Right, then choose",
         {InputEvent::action_press(Action::UI_RIGHT), InputEvent::action_press(Action::UI_ACTION)},
         false},
        {"a click on STAY", {InputEvent::mouse(InputType::MOUSE_RELEASE, at(stay))}, false},
        {"Left, then choose",
         {InputEvent::action_press(Action::UI_LEFT), InputEvent::key_down(Key::ENTER)},
         true},
        {"the pad's A on LEAVE",
         {InputEvent::action_press(Action::UI_LEFT), InputEvent::action_press(Action::UI_ACTION)},
         true},
        {"a click on LEAVE", {InputEvent::mouse(InputType::MOUSE_RELEASE, at(leave))}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.switched_to.clear();
        game.pause_menu.close();
        step_right();
        quit_from_the_pause_menu();
        ASSERT_TRUE(asking());
        EXPECT_FALSE(game.leave_dialog.leave_selected);
        EXPECT_FALSE(left());
        // Play stands still while it asks.
        const double move_timer = game.move_timer;
        run(10, 0.016);
        EXPECT_EQ(game.move_timer, move_timer);
        RecordingCanvas canvas;
        game.draw(canvas);
        EXPECT_NE(canvas.find_text("Everything since your last temple is lost."), nullptr);
        EXPECT_EQ(canvas.texts().back(), "STAY");  // on top of the pause menu

        for (const InputEvent& e : row.answer)
            game.handle_input(e);
        EXPECT_FALSE(asking());
        EXPECT_EQ(left(), row.leaves);
        // STAY goes back to the pause menu it was asked from.
        if (!row.leaves) {
            EXPECT_TRUE(game.pause_menu.is_open());
        }
        Access::forget_input(game);
    }
}

TEST_F(LeaveDialogTest, ASaveAtTheTempleMeansNothingIsLost) {
    set_floor({"@T"});
    Access::note_saved_progress(game);
    step_right();  // onto the temple, which saves
    ASSERT_TRUE(Access::is_on_temple(game));
    ASSERT_TRUE(saves.has_save(0));
    quit_from_the_pause_menu();
    EXPECT_FALSE(asking());
    EXPECT_TRUE(left());
}

// The window's close asks the same question; a second close while it shows leaves, as LEAVE
// does; with nothing to lose it closes at once.
TEST_F(LeaveDialogTest, TheWindowsCloseAsksOnceThenCloses) {
    EXPECT_FALSE(game.asks_before_closing());
    game.handle_input(close_request());
    EXPECT_EQ(host.quit_requests, 1);

    host.quit_requests = 0;
    step_right();
    EXPECT_TRUE(game.asks_before_closing());
    game.handle_input(close_request());
    ASSERT_TRUE(asking());
    EXPECT_TRUE(game.leave_dialog.closing_window);
    EXPECT_FALSE(game.asks_before_closing());
    EXPECT_EQ(host.quit_requests, 0);
    game.handle_input(close_request());
    EXPECT_EQ(host.quit_requests, 1);

    host.quit_requests = 0;
    game.leave_dialog.close();
    game.handle_input(close_request());
    game.handle_input(InputEvent::action_press(Action::UI_LEFT));
    game.handle_input(InputEvent::key_down(Key::SPACE));
    EXPECT_EQ(host.quit_requests, 1);
    EXPECT_FALSE(left());  // the window closes; no trip to the title first
}

// Escape stays during a fight too; the death sequence's and the victory's QUIT never ask.
TEST_F(LeaveDialogTest, FightsDeathAndVictory) {
    set_floor({"@M..T"});
    Access::note_saved_progress(game);
    game.player.gold = 7;  // progress
    Access::start_combat(game, monster(), false);
    game.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS,
                                        {game.touch_controls.get_menu_button_rect().x + 5,
                                         game.touch_controls.get_menu_button_rect().y + 5}));
    game.handle_input(InputEvent::action_press(Action::UI_UP));
    game.handle_input(InputEvent::action_press(Action::UI_ACTION));
    ASSERT_TRUE(asking());
    game.handle_input(InputEvent::key_down(Key::ESCAPE));
    EXPECT_FALSE(asking());

    game.pause_menu.close();
    game.victory_screen.show(17);
    game.handle_input(InputEvent::key_down(Key::ENTER));
    EXPECT_FALSE(asking());
    EXPECT_TRUE(left());
}

}  // namespace
