// The title's card of a won adventure: the victory told, and a new game offered after a question.
#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"
#include "save_manager.h"
#include "support/fake_platform.h"
#include "title_screen.h"

namespace {

// The drawn line takes its numbers from here: dungeon_level 17, level 9 and 41 monsters_slain
// become "Victory at depth 17 | Lvl 9 | 41 kills".
constexpr const char* WON_SAVE =
    R"({"version": 1, "timestamp": 1700000000.5,
        "player": {"level": 9, "dungeon_level": 17, "monsters_slain": 41,
                   "has_sword_of_korvalen": true}})";
constexpr Vec2 ON_SLOT{400, 250};

class WonCardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_log_sink([](bool, std::string_view) {});
        // The active slot is static and outlives a test, so each test sets it back to slot 0.
        SaveManager::active_slot = 0;
        // File names count from one and slots from zero: savegame_1.json is the save that
        // has_save(0) asks about. It has to be in place before start(), after which the tests
        // expect its card.
        host.data.files["savegame_1.json"] = WON_SAVE;
        title.start();
    }
    void TearDown() override { set_log_sink(nullptr); }

    // Declaration order matters: saves is built on host.data, and title on both, so host must be
    // constructed first and destroyed last.
    FakeHost host;
    SaveManager saves{host.data};
    TitleScreen title{host, saves};
};

TEST_F(WonCardTest, TellsTheVictoryAndOffersANewGame) {
    // Stops the test here if the count is wrong, since buttons[0] is read next.
    ASSERT_EQ(title.buttons.size(), 1u);
    EXPECT_TRUE(title.buttons[0].is_won);
    EXPECT_FALSE(title.buttons[0].is_new_game);
    EXPECT_EQ(title.buttons[0].text, "NEW GAME");
    RecordingCanvas canvas;
    title.draw(canvas);
    const DrawOp* line = canvas.find_text("Victory at depth 17 | Lvl 9 | 41 kills");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color, Colors::GOLD);  // the card is selected
    EXPECT_NE(canvas.find_text("NEW GAME"), nullptr);
    EXPECT_EQ(canvas.find_text("CONTINUE"), nullptr);
}

// Each way of choosing the card asks first; the safe answers keep the record, the risky ones
// start a new adventure in its place.
TEST_F(WonCardTest, ANewGameIsAskedFirst) {
    struct Row {
        const char* name;
        InputEvent chooser;
        InputEvent answer;
        bool replaced;
    };
    // The rows share one title, host and save, and nothing is reset between them. The row that
    // replaces the save must therefore stay last: after it the slot is empty and switched_to is
    // filled.
    const Row rows[] = {
        {"Enter, then N", InputEvent::key_down(Key::ENTER), InputEvent::key_down(Key::N), false},
        {"Enter, then Escape", InputEvent::key_down(Key::ENTER), InputEvent::key_down(Key::ESCAPE),
         false},
        {"Enter, then the default", InputEvent::key_down(Key::ENTER),
         InputEvent::action_press(Action::UI_ACTION), false},
        {"a click, then Y", InputEvent::mouse(InputType::MOUSE_RELEASE, ON_SLOT),
         InputEvent::key_down(Key::Y), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A click row holds only the release, so its press is sent first.
        if (row.chooser.is_left_release())
            title.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, ON_SLOT));
        title.handle_input(row.chooser);
        ASSERT_TRUE(title.confirming_new_game);
        // Choosing the card alone must not leave the title; only the answer may.
        EXPECT_TRUE(host.switched_to.empty());
        RecordingCanvas canvas;
        title.draw(canvas);
        EXPECT_NE(canvas.find_text("START ANEW?"), nullptr);
        title.handle_input(row.answer);
        EXPECT_FALSE(title.confirming_new_game);
        EXPECT_EQ(!host.switched_to.empty(), row.replaced);
        EXPECT_EQ(saves.has_save(0), !row.replaced);
    }
}

}  // namespace
