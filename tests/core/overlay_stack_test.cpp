// The overlay stack: one priority list that input, Escape, freezing, painting and the dump walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/game_fixture.h"
#include "ui/game_actions.h"
#include "ui/overlay.h"

namespace {

// An overlay that notes what the stack asks of it.
struct Layer : Overlay {
    Layer(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    std::string_view dump_name() const override { return name; }
    nlohmann::json dump_state() const override { return {{"open", open}}; }
    bool is_showing() const override { return open; }
    bool freezes_play() const override { return freezes; }
    bool is_toggle_event(const InputEvent& e) const override { return e.is_key_down(key); }
    void toggle() override {
        open = !open;
        log.push_back(name + ":toggle");
    }
    void handle_back(const InputEvent&) override { log.push_back(name + ":back"); }
    void handle_input(const InputEvent&) override { log.push_back(name + ":input"); }
    void draw(Canvas&, double) override { log.push_back(name + ":draw"); }

    std::string name;
    std::vector<std::string>& log;
    bool open = false;
    bool freezes = false;
    Key key = Key::OTHER;
};

class OverlayListTest : public ::testing::Test {
  protected:
    std::vector<std::string> log;
    Layer high{"high", log};
    Layer middle{"middle", log};
    Layer low{"low", log};
    OverlayStack stack{{&high, &middle, &low}};
};

TEST_F(OverlayListTest, TheFirstShowingOverlayIsOnTopAndIsPaintedLast) {
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_FALSE(stack.any_showing());
    low.open = middle.open = true;
    EXPECT_EQ(stack.top(), &middle);
    RecordingCanvas canvas;
    stack.draw(canvas, 0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"low:draw", "middle:draw"}));
}

TEST_F(OverlayListTest, PlayFreezesOnlyWhileAFreezingOverlayShows) {
    middle.freezes = true;
    low.open = true;
    EXPECT_FALSE(stack.freezes_play());
    middle.open = true;
    EXPECT_TRUE(stack.freezes_play());
    EXPECT_TRUE(stack.hides_touch_controls());
    middle.open = low.open = false;
    EXPECT_FALSE(stack.hides_touch_controls());
}

// A toggle event is always taken by the overlay that claims it; it toggles only when opening is
// allowed and nothing above that overlay shows.
TEST_F(OverlayListTest, ToggleEventsOpenOnlyWhatNothingCovers) {
    high.key = Key::S;
    middle.key = Key::F;
    struct Row {
        const char* name;
        bool high_open;
        Key key;
        bool may_open;
        bool taken;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"nothing open", false, Key::F, true, true, {"middle:toggle"}},
        {"covered by the one above", true, Key::F, true, true, {}},
        {"the top one closes itself", true, Key::S, true, true, {"high:toggle"}},
        {"opening not allowed", false, Key::F, false, true, {}},
        {"nobody's key", false, Key::Y, true, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        high.open = row.high_open;
        middle.open = false;
        EXPECT_EQ(stack.route_toggle(InputEvent::key_down(row.key), row.may_open), row.taken);
        EXPECT_EQ(log, row.calls);
    }
}

TEST_F(OverlayListTest, TheDumpListsEveryOverlayByItsName) {
    middle.open = true;
    nlohmann::json out = {{"kept", 1}};
    stack.dump_state(out);
    EXPECT_EQ(out, nlohmann::json::parse(R"({"kept": 1, "high": {"open": false},
        "middle": {"open": true}, "low": {"open": false}})"));
}

// Unwired overlays act on nothing: every action does nothing and every query gives its default.
TEST(GameActionsTest, DefaultsDoNothingAndAnswerTheDefaults) {
    GameActions& none = Ui::no_actions();
    EXPECT_FALSE(none.save_game());
    EXPECT_TRUE(none.can_save());
    EXPECT_FALSE(none.is_in_combat());
    EXPECT_EQ(none.menu_button_rect(), Rect{});
    EXPECT_EQ(none.spells_button_rect(), Rect{});
    EXPECT_GT(none.hero().hp, 0);
    none.request_redraw();
    none.cast_spell(3);
    none.quit_to_title();
}

class GameOverlaysTest : public GameFixture {};

// The hero dies behind the chest prompt: once the spiral has hidden the buttons, closing the
// prompt leaves them hidden under the death sequence; the red fade before it does not hold them.
TEST_F(GameOverlaysTest, ClosingThePromptOverTheSpiralKeepsTheButtonsHidden) {
    for (bool spiral : {false, true}) {
        SCOPED_TRACE(spiral);
        set_floor({"C."});
        game.player = Player();
        game.player.pos = at('C');
        game.death_anim.reset();
        game.chest_popup.open();
        game.player.hp = 0;
        game.update(spiral ? 1.6 : 0.5);
        EXPECT_EQ(game.death_anim.anim_phase,
                  spiral ? DeathAnimation::SPIRAL : DeathAnimation::RED_FADE);
        game.handle_input(InputEvent::key_down(Key::ESCAPE));
        EXPECT_FALSE(game.chest_popup.is_open());
        EXPECT_EQ(game.touch_controls.is_visible(), !spiral);
    }
}

// The state dump names every overlay of the stack, and the touch controls beside them.
TEST_F(GameOverlaysTest, TheDumpListsEveryOverlay) {
    nlohmann::json out;
    game.dump_state(out);
    std::vector<std::string> keys;
    for (const auto& item : out["game"]["overlays"].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"chest_popup", "death", "leave_dialog", "message_log",
                                        "pause_menu", "spell_menu", "touch_controls", "victory"}));
}

}  // namespace
