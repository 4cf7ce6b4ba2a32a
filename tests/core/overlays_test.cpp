// The rules every option-list overlay shares, run once over each of them, then each overlay's
// own rules.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "player.h"
#include "support/fake_platform.h"
#include "ui/chest_popup.h"
#include "ui/death_animation.h"
#include "ui/pause_menu.h"
#include "ui/spell_menu.h"
#include "ui/ui_common.h"
#include "ui/victory_screen.h"

namespace {

// Runs the pause, spell, chest and death overlays through one set of shared rules, then tests
// drawing helpers, each overlay's own behaviour, the victory screen and the hints. A harness gives
// each of the four option lists the same face, and a factory parameter lets one test body run over
// all of them. Overlays call back through an actions object whose functions write names, messages
// and redraws into a log, so tests compare what was called and in which order. Painting goes to a
// recording canvas. Expected rectangles are written for the full view of 1152 x 608, and paints at
// other sizes move them.
constexpr Vec2 FULL{1152, 608};

Vec2 inside(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}
InputEvent release_at(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_RELEASE, p);
}
InputEvent press_at(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_PRESS, p);
}

// What the overlays hand to their callbacks, in order.
struct Log {
    // Names are kept in call order, so a test can compare a whole sequence. Redraws are counted
    // apart from them, which keeps those sequences free of repaint requests.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, Color>> messages;
    int redraws = 0;

    // The lambda holds the log's address, so the log must stay where it is while an overlay may
    // still call it. Emptying it by assignment, as in log = Log{}, is fine: the object stays in
    // place and callbacks wired earlier go on writing to it.
    Ui::Callback note(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
    Ui::Callback redraw() {
        return [this] { ++redraws; };
    }
    // A query that is noted like a callback and gives `result`.
    std::function<bool()> answer(std::string name, const bool& result) {
        // The result is held by reference and read at each call. A test can therefore change its
        // bool after wiring and the next query sees the new value, but that bool must outlive the
        // callback.
        return [this, name, &result] {
            calls.push_back(name);
            return result;
        };
    }
    std::function<void(const std::string&, const Color&)> message() {
        return [this](const std::string& text, const Color& color) {
            messages.emplace_back(text, color);
        };
    }
    // Tells only that the name occurs somewhere, not how often or when. Tests that care about
    // order compare calls directly.
    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name)
                return true;
        return false;
    }
};

// The game's actions as callbacks handed over by name; those left unset do nothing.
struct WiredActions : GameActions {
    // Mostly an unset function is a call that does nothing, but queries need an answer: an unset
    // save reports false, while an unset can_save_query reports true, so a menu wired without it
    // offers saving.
    std::function<bool()> save, can_save_query, in_combat;
    std::function<void(const std::string&, const Color&)> message;
    Ui::Callback quit, redraw, hide, show, open_chest_cb, restart, stop_dungeon, play_victory;
    std::function<Rect()> menu_rect, spells_rect;
    // Indexed by the spell number an overlay passes, in the order shield, teleport, regeneration,
    // invisibility. The lookup uses at(), so a number outside 0 to 3 throws instead of reading
    // past the array.
    std::array<Ui::Callback, 4> casts;

    void request_redraw() override { Ui::call_if_set(redraw); }
    void hide_touch_controls() override { Ui::call_if_set(hide); }
    void show_touch_controls() override { Ui::call_if_set(show); }
    void post_answer(const std::string& text, const Color& color) override {
        Ui::call_if_set(message, text, color);
    }
    bool save_game() override { return save && save(); }
    bool can_save() const override { return can_save_query ? can_save_query() : true; }
    void quit_to_title() override { Ui::call_if_set(quit); }
    Rect menu_button_rect() const override { return menu_rect ? menu_rect() : Rect{}; }
    bool is_in_combat() const override { return in_combat && in_combat(); }
    void cast_spell(int64_t spell) override { Ui::call_if_set(casts.at(size_t(spell))); }
    Rect spells_button_rect() const override { return spells_rect ? spells_rect() : Rect{}; }
    void open_chest() override { Ui::call_if_set(open_chest_cb); }
    void restart_game() override { Ui::call_if_set(restart); }
    void stop_dungeon_music() override { Ui::call_if_set(stop_dungeon); }
    void play_victory_music() override { Ui::call_if_set(play_victory); }
};

// One option-list overlay behind a common face, so the conventions are tested once.
struct Harness {
    // Harnesses are owned and deleted through pointers to this base, so the destructor has to be
    // virtual for the menus and players inside them to be destroyed.
    virtual ~Harness() = default;
    virtual void open() = 0;
    virtual void send(const InputEvent& e) = 0;
    virtual void draw(Canvas& canvas) = 0;
    virtual bool is_open() const = 0;
    virtual int64_t selected() const = 0;
    // The callback that executing option i calls.
    virtual std::string effect_of(int64_t option) const = 0;
    // What a release inside no option does: closes the overlay or nothing.
    virtual bool outside_release_closes() const = 0;
    // Hit rectangles at the full view, as the game's layout fixes them.
    virtual std::vector<Rect> full_view_rects() const = 0;
};

// Without wiring, set_actions is not called and the menu runs on its built-in default actions.
// That is the state the test for unset callbacks needs.
struct PauseHarness : Harness {
    FakeHost& host;
    Log& log;
    WiredActions actions;
    PauseMenu menu;
    // The save callback refers to this member, so it must live as long as the menu can call it.
    // The harness sits behind a unique_ptr and is not moved, which keeps the reference valid.
    bool saved = true;
    PauseHarness(FakeHost& h, Log& l, bool wired) : host(h), log(l), menu(h) {
        if (wired) {
            actions.save = log.answer("save", saved);
            actions.message = log.message();
            actions.quit = log.note("quit");
            actions.redraw = log.redraw();
            actions.menu_rect = [] { return Rect{1092, 12, 48, 48}; };
            actions.hide = log.note("hide");
            actions.show = log.note("show");
            actions.can_save_query = [] { return true; };
            menu.set_actions(actions);
        }
    }
    void open() override { menu.open(); }
    void send(const InputEvent& e) override { menu.handle_input(e); }
    void draw(Canvas& c) override { menu.draw(c, 0.0); }
    bool is_open() const override { return menu.is_open(); }
    int64_t selected() const override { return menu.selected_index; }
    // RESUME has no callback of its own. Choosing it closes the menu, and closing shows the touch
    // controls again, so "show" is the trace it leaves.
    std::string effect_of(int64_t option) const override {
        return std::vector<std::string>{"show", "save", "quit"}[size_t(option)];
    }
    bool outside_release_closes() const override { return true; }
    // The buttons keep 50 px from both sides, 1152 - 2 * 50 = 1052 wide, and follow each other
    // every 120 px: 100 of height and a gap of 20.
    std::vector<Rect> full_view_rects() const override {
        return {{50, 174, 1052, 100}, {50, 294, 1052, 100}, {50, 414, 1052, 100}};
    }
};

struct SpellHarness : Harness {
    FakeHost& host;
    Log& log;
    WiredActions actions;
    SpellMenu menu;
    Player player;
    SpellHarness(FakeHost& h, Log& l, bool wired) : host(h), log(l), menu(h) {
        // Each spell gets one charge, because choosing a spell without charges is refused with a
        // message and would leave no cast in the log.
        player.spell_shield = player.spell_teleport = 1;
        player.spell_regeneration = player.spell_invisibility = 1;
        if (wired) {
            actions.message = log.message();
            actions.redraw = log.redraw();
            actions.casts = {log.note("shield"), log.note("teleport"), log.note("regen"),
                             log.note("invis")};
            actions.in_combat = [] { return false; };
            actions.spells_rect = [] { return Rect{944, 380, 192, 48}; };
            actions.hide = log.note("hide");
            actions.show = log.note("show");
            menu.set_actions(actions);
        }
    }
    void open() override {
        menu.open();
        // Clears the release guard, which has its own test.
        menu.handle_input(release_at({-10, -10}), player);
    }
    void send(const InputEvent& e) override { menu.handle_input(e, player); }
    void draw(Canvas& c) override { menu.draw(c, player, 0.0); }
    bool is_open() const override { return menu.is_open(); }
    int64_t selected() const override { return menu.selected_index; }
    std::string effect_of(int64_t option) const override {
        return std::vector<std::string>{"shield", "teleport", "regen", "invis"}[size_t(option)];
    }
    bool outside_release_closes() const override { return true; }
    // These are the click rectangles, smaller than the painted buttons: the first is painted at
    // (50, 111.5) with 1052 x 100, but takes clicks from (100, 116.5) with 952 x 90. The margin is
    // 50 px at the sides and 5 px above and below.
    std::vector<Rect> full_view_rects() const override {
        return {{100, 116.5, 952, 90},
                {100, 231.5, 952, 90},
                {100, 346.5, 952, 90},
                {100, 461.5, 952, 90}};
    }
};

struct ChestHarness : Harness {
    Log& log;
    WiredActions actions;
    ChestPopup popup;
    ChestHarness(FakeHost& h, Log& l, bool wired) : log(l), popup(h) {
        if (wired) {
            actions.open_chest_cb = log.note("open_chest");
            actions.redraw = log.redraw();
            actions.hide = log.note("hide");
            actions.show = log.note("show");
            popup.set_actions(actions);
        }
    }
    void open() override { popup.open(); }
    void send(const InputEvent& e) override { popup.handle_input(e); }
    void draw(Canvas& c) override { popup.draw(c, 0.0); }
    bool is_open() const override { return popup.is_open(); }
    int64_t selected() const override { return popup.selected_index; }
    // Leaving the chest closed calls nothing but "show", from the popup closing. Opening it calls
    // "open_chest" and then "show" as well, so "open_chest" is the name that tells the two apart.
    std::string effect_of(int64_t option) const override {
        return option == 0 ? "open_chest" : "show";
    }
    bool outside_release_closes() const override { return false; }
    std::vector<Rect> full_view_rects() const override {
        return {{50, 254, 1052, 100}, {50, 374, 1052, 100}};
    }
};

struct DeathHarness : Harness {
    FakeHost& host;
    Log& log;
    WiredActions actions;
    DeathAnimation death;
    Player player;
    DeathHarness(FakeHost& h, Log& l, bool wired) : host(h), log(l), death(h) {
        if (wired) {
            actions.restart = log.note("restart");
            actions.quit = log.note("quit");
            actions.redraw = log.redraw();
            actions.hide = log.note("hide");
            actions.show = log.note("show");
            death.set_actions(actions);
        }
    }
    // Two updates are needed, since time left over when the red fade ends is not carried into the
    // spiral. The first ends the 1.5 s fade. The second gives the spiral 2.0 s, more than the 180
    // * 0.008 = 1.44 s that the full view takes, so the popup is up.
    void open() override {
        death.update(1.5, host.view);
        death.update(2.0, host.view);
    }
    void send(const InputEvent& e) override { death.handle_input(e); }
    void draw(Canvas& c) override { death.draw(c, 0.0, player); }
    // The popup stays until the game screen resets it or is left.
    bool is_open() const override { return death.is_showing_popup(); }
    int64_t selected() const override { return death.selected_index; }
    std::string effect_of(int64_t option) const override {
        return option == 0 ? "restart" : "quit";
    }
    bool outside_release_closes() const override { return false; }
    std::vector<Rect> full_view_rects() const override {
        return {{50, 308, 1052, 100}, {50, 428, 1052, 100}};
    }
};

using Factory = std::function<std::unique_ptr<Harness>(FakeHost&, Log&, bool)>;
struct OverlayCase {
    const char* name;
    Factory make;
};

// Makes a builder for one harness type. The unique_ptr<H> it returns converts to the
// unique_ptr<Harness> that Factory promises, so the parameter list can hold different harnesses
// under one type.
template <typename H>
Factory factory() {
    return [](FakeHost& h, Log& l, bool wired) { return std::make_unique<H>(h, l, wired); };
}

// Each test body here runs once per registered overlay, on a harness that SetUp has wired and
// opened. Opening already logs calls such as "hide", so a test that compares counts takes a
// starting value first.
class OverlayConventions : public ::testing::TestWithParam<OverlayCase> {
  protected:
    void SetUp() override {
        overlay = GetParam().make(host, log, true);
        overlay->open();
    }
    int64_t count() const { return int64_t(overlay->full_view_rects().size()); }
    // Steps down until the option is reached, relying on the selection wrapping round. An option
    // number outside the list would never be reached and the loop would not end.
    void select(int64_t option) {
        while (overlay->selected() != option)
            overlay->send(InputEvent::action_press(Action::UI_DOWN));
    }

    // The harness keeps references to the host and the log. Members are destroyed in reverse
    // order, so with the overlay declared last it goes before the two objects it refers to.
    FakeHost host;
    Log log;
    RecordingCanvas canvas;
    std::unique_ptr<Harness> overlay;
};

TEST_P(OverlayConventions, NavigationWrapsAndAsksForARedrawPerMove) {
    ASSERT_EQ(overlay->selected(), 0);
    // Opening may have asked for redraws of its own, so the three moves are counted from here.
    const int before = log.redraws;
    overlay->send(InputEvent::action_press(Action::UI_UP));
    EXPECT_EQ(overlay->selected(), count() - 1);
    overlay->send(InputEvent::action_press(Action::UI_DOWN));
    EXPECT_EQ(overlay->selected(), 0);
    overlay->send(InputEvent::action_press(Action::UI_DOWN));
    EXPECT_EQ(overlay->selected(), 1);
    EXPECT_EQ(log.redraws, before + 3);
    // A held key's auto-repeat does not move the selection.
    overlay->send(InputEvent::action_press(Action::UI_DOWN, true));
    EXPECT_EQ(overlay->selected(), 1);
}

// Also fixes that an auto-repeated SPACE chooses, although an auto-repeated move does nothing.
TEST_P(OverlayConventions, ChoosingExecutesTheSelectedOption) {
    const std::vector<InputEvent> choosers{InputEvent::action_press(Action::UI_ACTION),
                                           InputEvent::key_down(Key::ENTER),
                                           InputEvent::key_down(Key::SPACE, true)};
    for (int64_t option = 0; option < count(); ++option) {
        for (const InputEvent& chooser : choosers) {
            // Choosing closes most of these overlays and resets their selection, so each pairing
            // of option and key starts with a fresh one. The log is emptied before opening;
            // otherwise a name left from the round before would satisfy the check.
            overlay = GetParam().make(host, log, true);
            log = Log{};
            overlay->open();
            select(option);
            overlay->send(chooser);
            EXPECT_TRUE(log.called(overlay->effect_of(option))) << option;
        }
    }
}

// The events go one after another to the same overlay, so a single one that chose, moved or closed
// would show in the checks at the end. A mouse press on a button is among them: buttons act on the
// release, and on that of the left button alone.
TEST_P(OverlayConventions, KeypadEnterAndOtherEventsChooseNothing) {
    for (const InputEvent& e :
         {InputEvent::key_down(Key::KP_ENTER), InputEvent::key_up(Key::ENTER),
          InputEvent::action_release(Action::UI_ACTION), InputEvent::key_down(Key::OTHER),
          press_at(inside(overlay->full_view_rects()[0])),
          InputEvent::mouse(InputType::MOUSE_RELEASE, inside(overlay->full_view_rects()[0]),
                            MouseButton::RIGHT),
          InputEvent::mouse(InputType::POINTER_MOTION, inside(overlay->full_view_rects()[0]))})
        overlay->send(e);
    EXPECT_TRUE(overlay->is_open());
    EXPECT_EQ(overlay->selected(), 0);
    EXPECT_FALSE(log.called(overlay->effect_of(0)));
}

// Until something is painted, hits are tested against the layout of the full view, whatever the
// host's view says by then.
TEST_P(OverlayConventions, ReleaseBeforeAnyPaintHitsTheFullViewRectangles) {
    host.view = {800, 400};  // never painted at this size
    const std::vector<Rect> rects = overlay->full_view_rects();
    const int64_t last = count() - 1;
    // The point is the exact top-left corner, so this also fixes that a rectangle's left and top
    // edges belong to it.
    overlay->send(release_at({rects[size_t(last)].x, rects[size_t(last)].y}));
    EXPECT_TRUE(log.called(overlay->effect_of(last)));
}

TEST_P(OverlayConventions, ReleasesFollowTheViewSizeOfTheLastPaint) {
    host.view = {800, 500};
    overlay->draw(canvas);
    host.view = FULL;  // a resize after the paint changes nothing until the next paint
    const std::vector<Rect> full = overlay->full_view_rects();
    // The lists stay centred in height: a view 108 px lower moves them up by 54. The x of a button
    // stays the same because the side margin is fixed.
    const double shift_y = (500.0 - 608.0) / 2.0;
    const Rect& last = full.back();
    // The last option's rectangle as painted in the smaller view, near its top-left corner.
    const Vec2 hit{last.x + 2, last.y + shift_y + 2};
    // For the pause menu this is (52, 362), inside QUIT at 360 to 460 as painted, but inside SAVE
    // at 294 to 394 by the full view. In each of the four overlays the full view's rectangles
    // would pick the option before the last, so a wrong layout fails here.
    overlay->send(release_at(hit));
    EXPECT_TRUE(log.called(overlay->effect_of(count() - 1)));
}

TEST_P(OverlayConventions, ReleaseInsideNoOptionFollowsTheOverlaysRule) {
    const Rect first = overlay->full_view_rects()[0];
    // One pixel left of the first option and level with it. For the spell menu that is x = 99,
    // still on the painted button but outside its click rectangle.
    overlay->send(release_at({first.x - 1, first.y + 1}));
    EXPECT_EQ(overlay->is_open(), !overlay->outside_release_closes());
    EXPECT_EQ(overlay->selected(), 0);
    for (int64_t option = 0; option < count(); ++option) {
        // "show" is left out because closing by an outside release calls it too, so for such an
        // option it does not prove that anything was chosen.
        if (overlay->effect_of(option) != "show") {
            EXPECT_FALSE(log.called(overlay->effect_of(option)));
        }
    }
}

// Passing false leaves the overlay without actions from the test. Each option is then painted and
// chosen by key and by click, and the test passes when all of that runs through without throwing
// and leaves the log empty.
TEST_P(OverlayConventions, UnsetCallbacksAreSkipped) {
    Log unused;
    for (int64_t option = 0; option < count(); ++option) {
        auto bare = GetParam().make(host, unused, false);
        bare->open();
        while (bare->selected() != option)
            bare->send(InputEvent::action_press(Action::UI_DOWN));
        bare->draw(canvas);
        bare->send(InputEvent::key_down(Key::ENTER));
        // After ENTER most overlays are closed, so these releases also check that a closed overlay
        // takes clicks quietly. The death popup stays open and handles them for real.
        bare->send(release_at({5, 5}));
        bare->send(release_at(inside(bare->full_view_rects()[size_t(option)])));
    }
    EXPECT_TRUE(unused.calls.empty());
    EXPECT_EQ(unused.redraws, 0);
}

// The lambda turns the case's name into the end of the test's name. GoogleTest wants such names
// unique and made of letters, digits and underscores, so a new case needs a name like that.
INSTANTIATE_TEST_SUITE_P(Overlays, OverlayConventions,
                         ::testing::Values(OverlayCase{"pause", factory<PauseHarness>()},
                                           OverlayCase{"spell", factory<SpellHarness>()},
                                           OverlayCase{"chest", factory<ChestHarness>()},
                                           OverlayCase{"death", factory<DeathHarness>()}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- shared drawing

TEST(UiCommon, BorderIsFourLinesCentredOnTheEdgesInDrawingOrder) {
    RecordingCanvas canvas;
    Ui::draw_rect_border(canvas, {10, 20, 100, 50}, Colors::RED, 3);
    ASSERT_EQ(canvas.ops.size(), 4u);
    // Clockwise from the top-left corner, each line starting where the last one ended. The lines
    // run on the rectangle's edges themselves, so half of the width of 3 falls outside it.
    const std::vector<std::pair<Vec2, Vec2>> expected{
        {{10, 20}, {110, 20}}, {{110, 20}, {110, 70}}, {{110, 70}, {10, 70}}, {{10, 70}, {10, 20}}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(canvas.ops[i].kind, DrawOp::LINE);
        EXPECT_EQ(canvas.ops[i].from, expected[i].first);
        EXPECT_EQ(canvas.ops[i].to, expected[i].second);
        EXPECT_EQ(canvas.ops[i].value, 3);
    }
}

TEST(UiCommon, ButtonLabelIsCentredOnItsCapitals) {
    RecordingCanvas canvas;
    const Ui::ButtonStyle style{Colors::BLACK, Colors::GRAY, Colors::WHITE};
    Ui::draw_button(canvas, nullptr, {50, 174, 1052, 100}, style, "RESUME");
    const DrawOp* label = canvas.find_text("RESUME");
    ASSERT_NE(label, nullptr);
    // 6 characters at size 32 measure 96 wide and 32 high.
    EXPECT_DOUBLE_EQ(label->from.x, 50 + (1052 - 96) / 2.0);
    // Capitals centred on the button's middle (cap height 24 at size 32 here).
    EXPECT_DOUBLE_EQ(label->from.y, 174 + (100 + 24) / 2.0);
    // The background has to be the first thing painted, or it would cover the label.
    EXPECT_EQ(canvas.ops[0].kind, DrawOp::FILL);

    // The baseline lands on a whole pixel, so that the glyphs stay sharp.
    canvas.ops.clear();
    // Here the centred baseline would be 111.5 + (100 + 24) / 2 = 173.5, and it is rounded down to
    // 173.
    Ui::draw_button(canvas, nullptr, {50, 111.5, 1052, 100}, style, "RESUME");
    EXPECT_DOUBLE_EQ(canvas.find_text("RESUME")->from.y, 173);
}

// ---- pause menu

class PauseMenuTest : public ::testing::Test {
  protected:
    // Starts from empty actions, so nothing from an earlier wiring in the same test remains.
    // Passing {} for the rectangle makes the menu button empty, and passing {} for can_save means
    // saving is allowed.
    void wire(std::function<Rect()> rect, std::function<bool()> can_save) {
        actions = WiredActions();
        actions.save = log.answer("save", saved);
        actions.message = log.message();
        actions.quit = log.note("quit");
        actions.redraw = log.redraw();
        actions.menu_rect = std::move(rect);
        actions.hide = log.note("hide");
        actions.show = log.note("show");
        actions.can_save_query = std::move(can_save);
        menu.set_actions(actions);
    }
    FakeHost host;
    Log log;
    WiredActions actions;
    RecordingCanvas canvas;
    PauseMenu menu{host};
    // Read through the callbacks at the moment of the call, so a test can step on or off the
    // temple, or make saving fail, without wiring the menu again.
    bool on_temple = false;
    bool saved = true;
};

TEST_F(PauseMenuTest, SaveIsOfferedOnlyOnTheTemple) {
    wire({}, [this] { return on_temple; });
    menu.open();
    menu.draw(canvas, 0.0);
    ASSERT_NE(canvas.find_text("SAVE (Temple only)"), nullptr);
    EXPECT_EQ(canvas.find_text("SAVE GAME"), nullptr);
    EXPECT_EQ(canvas.find_text("SAVE (Temple only)")->color, Ui::DIM_GRAY);

    // Refusing to save leaves the menu open with SAVE still selected. Both the fresh press and the
    // auto-repeat are answered, which gives two messages.
    menu.handle_input(InputEvent::action_press(Action::UI_DOWN));
    menu.handle_input(InputEvent::key_down(Key::SPACE));
    menu.handle_input(InputEvent::key_down(Key::SPACE, true));
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].first, "You can only save at a temple!");
    EXPECT_EQ(log.messages[0].second, Colors::ORANGE);
    EXPECT_FALSE(log.called("save"));
    EXPECT_TRUE(menu.is_open());
    EXPECT_EQ(menu.selected_index, PauseMenu::SAVE);

    // Nothing is reopened or wired anew: the menu asks whether saving is allowed at each paint and
    // each choice, so the label and the effect change at once.
    on_temple = true;
    canvas.ops.clear();
    menu.draw(canvas, 0.0);
    EXPECT_NE(canvas.find_text("SAVE GAME"), nullptr);
    menu.handle_input(InputEvent::key_down(Key::ENTER));
    // The single "hide" is from opening at the start. The save runs before the menu closes and
    // shows the controls, and closing puts the selection back to the first option.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "save", "show"}));
    EXPECT_EQ(log.messages.back().first, "Game saved at the temple!");
    EXPECT_EQ(log.messages.back().second, Colors::GREEN);
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(menu.selected_index, 0);
}

// SAVE GAME on the temple tells what became of the save, by key and by a click alike.
TEST_F(PauseMenuTest, SaveTellsWhetherTheGameWasWritten) {
    struct Case {
        bool written;
        bool by_click;
        const char* text;
        Color color;
    };
    const Case cases[] = {
        {true, false, "Game saved at the temple!", Colors::GREEN},
        {false, false, "The game could not be saved!", Colors::ORANGE},
        {false, true, "The game could not be saved!", Colors::ORANGE},
    };
    wire({}, [] { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(c.by_click ? " by click" : " by key"));
        // The log must be emptied in each round, since the checks below want exactly one message
        // and a "save" from this round.
        log = Log();
        saved = c.written;
        menu.open();
        menu.draw(canvas, 0.0);
        if (c.by_click) {
            menu.handle_input(release_at(inside(menu.get_option_rects()[PauseMenu::SAVE])));
        } else {
            menu.handle_input(InputEvent::action_press(Action::UI_DOWN));
            menu.handle_input(InputEvent::key_down(Key::ENTER));
        }
        EXPECT_TRUE(log.called("save"));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].first, c.text);
        EXPECT_EQ(log.messages[0].second, c.color);
        // The menu closes whether or not the game was written, so the message is what tells the
        // player of a failure.
        EXPECT_FALSE(menu.is_open());
    }
}

TEST_F(PauseMenuTest, ReleaseOnTheMenuButtonKeepsItOpenAndAnEmptyRectangleDoesNot) {
    // The button covers x 1092 to 1140 and y 12 to 60. The release at (1100, 20) lies in it and
    // outside all options, and the menu stays open; (10, 10) lies in neither and closes it.
    wire([] { return Rect{1092, 12, 48, 48}; }, {});
    menu.open();
    menu.handle_input(release_at({1100, 20}));
    EXPECT_TRUE(menu.is_open());
    menu.handle_input(release_at({10, 10}));
    EXPECT_FALSE(menu.is_open());

    // An empty rectangle contains no point, so the same release at (1100, 20) now counts as
    // outside and closes the menu.
    wire([] { return Rect{}; }, {});
    menu.open();
    menu.handle_input(release_at({1100, 20}));
    EXPECT_FALSE(menu.is_open());
}

TEST_F(PauseMenuTest, PaintsTheSelectionPulseAndTheHoverBackground) {
    wire({}, {});
    menu.open();
    // The pointer is on the second button while the selection is on the first, so the two
    // highlights can be told apart. They share a background colour, but the label turns white for
    // the selected button alone.
    host.pointer = {60, 300};  // over SAVE GAME
    const double t = 0.3;
    menu.draw(canvas, t);
    EXPECT_EQ(canvas.ops[0].rect, (Rect{0, 0, 1152, 608}));
    EXPECT_EQ(canvas.ops[0].color, (Color{0.06, 0.06, 0.1, 1}));
    std::vector<DrawOp> button_fills;
    // A fill of height 100 is a button; the page's background is 608 high and is left out this
    // way.
    for (const auto& op : canvas.ops)
        if (op.kind == DrawOp::FILL && op.rect.h == 100)
            button_fills.push_back(op);
    ASSERT_EQ(button_fills.size(), 3u);
    EXPECT_EQ(button_fills[0].color, (Color{0.25, 0.22, 0.35, 1}));  // selected
    EXPECT_EQ(button_fills[1].color, (Color{0.25, 0.22, 0.35, 1}));  // hovered
    EXPECT_EQ(button_fills[2].color, (Color{0.18, 0.18, 0.25, 1}));
    EXPECT_EQ(canvas.find_text("RESUME")->color, Colors::WHITE);
    EXPECT_EQ(canvas.find_text("SAVE GAME")->color, Colors::LIGHT_GRAY);
    // The selected button's border changes its alpha as 0.6 + 0.4 * sin(4t), between 0.2 and 1.0.
    // At t = 0.3 that is 0.6 + 0.4 * sin(1.2), about 0.97.
    bool pulsing = false;
    for (const auto& op : canvas.ops)
        pulsing = pulsing || (op.kind == DrawOp::LINE && op.color.r == 1.0 &&
                              std::abs(op.color.a - (0.6 + 0.4 * std::sin(4 * t))) < 1e-12);
    EXPECT_TRUE(pulsing);
    const DrawOp* hint = canvas.find_text("Tap anywhere outside buttons to close");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->from.y, 608 - 40);
    EXPECT_EQ(canvas.find_text("PAUSED")->from.y, 100);
}

// Closing by toggle must put the selection back, or the next opening would start on QUIT, where
// UI_UP had wrapped to from the first option.
TEST_F(PauseMenuTest, ToggleResetsTheSelectionBothWays) {
    wire({}, {});
    menu.toggle();
    menu.handle_input(InputEvent::action_press(Action::UI_UP));
    EXPECT_EQ(menu.selected_index, PauseMenu::QUIT);
    menu.toggle();
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(menu.selected_index, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "show"}));
    menu.handle_input(InputEvent::key_down(Key::ENTER));  // closed: ignored
    EXPECT_FALSE(log.called("save"));
}

// ---- spell menu

class SpellMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        actions.message = log.message();
        actions.redraw = log.redraw();
        actions.casts = {log.note("shield"), log.note("teleport"), log.note("regen"),
                         log.note("invis")};
        // Read at each query, so a test can start or end a fight while the menu is open.
        actions.in_combat = [this] { return fighting; };
        actions.spells_rect = [] { return Rect{944, 380, 192, 48}; };
        actions.hide = log.note("hide");
        actions.show = log.note("show");
        menu.set_actions(actions);
        // Teleport and invisibility are left without charges, so the menu has both spells that can
        // be cast and spells that are refused.
        player.spell_shield = 2;
        player.spell_regeneration = 1;
    }
    void release(Vec2 p) { menu.handle_input(release_at(p), player); }

    FakeHost host;
    Log log;
    WiredActions actions;
    Player player;
    SpellMenu menu{host};
    bool fighting = false;
};

// Both ways of opening are refused, each with its own message, and neither hides the controls nor
// asks for a redraw. The fight is checked on opening alone: a menu that is already open can still
// be closed during one.
TEST_F(SpellMenuTest, RefusesToOpenDuringAFight) {
    fighting = true;
    menu.toggle();
    menu.open();
    EXPECT_FALSE(menu.is_open());
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].first, "Can't cast spells during combat!");
    EXPECT_EQ(log.messages[0].second, Colors::ORANGE);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(log.redraws, 0);

    fighting = false;
    menu.toggle();
    ASSERT_TRUE(menu.is_open());
    fighting = true;
    menu.toggle();  // closing asks nothing
    EXPECT_FALSE(menu.is_open());
}

TEST_F(SpellMenuTest, FirstReleaseAfterEveryOpeningIsIgnored) {
    // x = 1000 and y = 400 lie in the spells button, 944 to 1136 by 380 to 428, and in the
    // regeneration rectangle, 100 to 1052 by 346.5 to 436.5. Without the guard, letting go of the
    // button that opened the menu would cast the spell.
    const Vec2 on_regeneration{1000, 400};  // the spells button overlaps this click rectangle
    menu.toggle();
    release(on_regeneration);
    EXPECT_TRUE(menu.is_open());
    EXPECT_FALSE(log.called("regen"));
    release({200, 160});  // SHIELD
    EXPECT_TRUE(log.called("shield"));
    EXPECT_FALSE(menu.is_open());

    // The guard is set again by each opening, and by open() as well as toggle(). The same point
    // that cast SHIELD a moment ago now does nothing.
    menu.open();
    release({200, 160});
    EXPECT_TRUE(menu.is_open());
    EXPECT_EQ(log.calls.size(), 4u);  // hide, shield, show, hide
}

TEST_F(SpellMenuTest, ClickMarginsAndTheSpellsButton) {
    menu.open();
    release({-1, -1});  // the guard
    // 20 px inside SHIELD's painted left edge: a margin, which closes.
    release({70, 160});
    EXPECT_FALSE(menu.is_open());
    EXPECT_FALSE(log.called("shield"));

    menu.open();
    release({-1, -1});
    // x = 1100 is beyond the click rectangles, which end at 1052, but within the spells button. A
    // release there is neither a choice nor a click outside, so the menu stays open.
    release({1100, 400});  // in the spells button, outside every click rectangle
    EXPECT_TRUE(menu.is_open());
    // SHIELD is painted from y = 111.5 but takes clicks from 116.5. At 114 the release is in the
    // margin between them and closes the menu as any outside release does.
    release({500, 114});  // 2.5 px below the painted top of SHIELD: margin
    EXPECT_FALSE(menu.is_open());
}

// After the refusal the cursor is still on teleport, so one more step down reaches regeneration.
// That cast closes the menu and resets the selection.
TEST_F(SpellMenuTest, NoChargesGivesTheGreyMessageAndStaysOpen) {
    menu.open();
    menu.handle_input(InputEvent::action_press(Action::UI_DOWN), player);
    menu.handle_input(InputEvent::key_down(Key::ENTER), player);
    EXPECT_TRUE(menu.is_open());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, "No teleport charges remaining!");
    EXPECT_EQ(log.messages[0].second, Colors::GRAY);
    EXPECT_FALSE(log.called("teleport"));
    menu.handle_input(InputEvent::action_press(Action::UI_DOWN), player);
    menu.handle_input(InputEvent::action_press(Action::UI_ACTION), player);
    EXPECT_TRUE(log.called("regen"));
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(menu.selected_index, 0);
}

TEST_F(SpellMenuTest, PaintsChargesAndEmptySpells) {
    RecordingCanvas canvas;
    menu.open();
    menu.draw(canvas, player, 0.0);
    const DrawOp* shield = canvas.find_text("SHIELD (2)");
    ASSERT_NE(shield, nullptr);
    // In a button the name's baseline is 45 px below the top and the description's 75 px. The tops
    // are 115 px apart, so regeneration, the third, starts at 111.5 + 2 * 115 = 341.5.
    EXPECT_EQ(shield->from.y, 111.5 + 45);
    EXPECT_EQ(shield->color, Colors::WHITE);
    EXPECT_EQ(canvas.find_text("TELEPORT (0)")->color, Ui::DIM_GRAY);
    EXPECT_EQ(canvas.find_text("Warp to a random location")->color, Ui::DIM_GRAY);
    EXPECT_EQ(canvas.find_text("Double healing rate (stacks)")->from.y, 341.5 + 75);
    EXPECT_EQ(canvas.find_text("SPELLS")->from.y, 80);
    EXPECT_EQ(canvas.find_text("SPELLS")->color, Colors::MEDIUM_PURPLE);
    // The hint is centred between INVISIBILITY's border (558) and the frame's (586.5), not on
    // INVISIBILITY: cap height 13.5 at size 18 here.
    const DrawOp* hint = canvas.find_text("Tap anywhere outside buttons to close");
    ASSERT_NE(hint, nullptr);
    // Works out as 558 + 42 / 2 = 579.
    EXPECT_EQ(hint->from.y, std::floor(558 + (28.5 + 13.5) / 2));
    EXPECT_EQ(hint->value, 18);
    EXPECT_EQ(hint->color, Ui::DIM_GRAY);
}

// ---- chest popup

TEST(ChestPopupTest, OptionsEscapeAndOutsideReleases) {
    FakeHost host;
    Log log;
    ChestPopup popup(host);
    WiredActions actions;
    actions.open_chest_cb = log.note("open_chest");
    actions.redraw = log.redraw();
    actions.hide = log.note("hide");
    actions.show = log.note("show");
    popup.set_actions(actions);
    popup.open();
    // The first button ends at y = 354 and the second starts at 374, so 364 hits neither. Unlike
    // the pause and spell menus, this popup stays open on such a release.
    popup.handle_input(release_at({576, 364}));  // between the two buttons
    EXPECT_TRUE(popup.is_open());
    popup.handle_input(InputEvent::key_down(Key::ESCAPE));
    EXPECT_FALSE(popup.is_open());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "show"}));

    popup.open();
    popup.handle_input(release_at({60, 380}));  // LEAVE IT
    EXPECT_FALSE(popup.is_open());
    EXPECT_FALSE(log.called("open_chest"));

    popup.open();
    EXPECT_EQ(popup.selected_index, ChestPopup::OPEN);
    popup.handle_input(InputEvent::key_down(Key::SPACE));
    // The chest is opened first and the controls come back after it. The two calls are read from
    // the end of the log because earlier openings have already left entries.
    EXPECT_EQ(log.calls.back(), "show");
    EXPECT_EQ(log.calls[log.calls.size() - 2], "open_chest");

    RecordingCanvas canvas;
    popup.open();
    popup.draw(canvas, 0.0);
    const DrawOp* warning = canvas.find_text("It might be trapped...");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->color, Colors::INDIAN_RED);
    EXPECT_EQ(warning->from.y, 160);
    EXPECT_NE(canvas.find_text("Press ESC or select LEAVE IT to close"), nullptr);
}

// ---- death sequence

class DeathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        actions.restart = log.note("restart");
        actions.quit = log.note("quit");
        actions.redraw = log.redraw();
        actions.hide = log.note("hide");
        actions.show = log.note("show");
        death.set_actions(actions);
    }
    FakeHost host;
    Log log;
    WiredActions actions;
    Player player;
    DeathAnimation death{host};
};

TEST_F(DeathTest, RedFadeThenSpiralThenPopup) {
    EXPECT_FALSE(death.is_active());
    // The tint grows evenly to 0.6 over 1.5 s, so half the time gives 0.3. The touch controls are
    // not hidden yet; that happens when the spiral begins.
    death.update(0.75, FULL);
    EXPECT_DOUBLE_EQ(death.red_alpha, 0.3);
    EXPECT_TRUE(death.is_active());
    EXPECT_EQ(death.anim_phase, DeathAnimation::RED_FADE);
    EXPECT_FALSE(log.called("hide"));
    // 0.75 + 0.8 passes the end of the fade by 0.05 s. That surplus is dropped: the tint stops at
    // 0.6, both timers stand at zero and no square is black yet.
    death.update(0.8, FULL);
    EXPECT_EQ(death.anim_phase, DeathAnimation::SPIRAL);
    EXPECT_DOUBLE_EQ(death.red_alpha, 0.6);
    EXPECT_EQ(death.anim_timer, 0.0);
    EXPECT_EQ(death.spiral_timer, 0.0);
    EXPECT_TRUE(death.blacked_tiles.empty());
    EXPECT_EQ(log.calls, std::vector<std::string>{"hide"});

    // One square turns black every 0.008 s: 0.1 s makes 12 squares in 0.096 s, and the remaining
    // 0.004 s is kept for the next update.
    death.update(0.1, FULL);
    EXPECT_EQ(death.blacked_tiles.size(), 12u);
    EXPECT_NEAR(death.spiral_timer, 0.004, 1e-9);
    death.update(1.0, FULL);
    EXPECT_EQ(death.anim_phase, DeathAnimation::SPIRAL);
    const int redraws = log.redraws;
    // There is time for more squares than are left after 1.1 s, 137 of 180, so the count has to
    // stop at the end of the list. The popup comes up in that same update, with one redraw however
    // many squares it blackened.
    death.update(0.5, FULL);
    EXPECT_EQ(death.blacked_tiles.size(), 180u);
    EXPECT_TRUE(death.is_showing_popup());
    EXPECT_EQ(log.redraws, redraws + 1);
    // With the popup up, updates still ask for a redraw each.
    death.update(0.1, FULL);
    EXPECT_EQ(log.redraws, redraws + 2);
}

TEST_F(DeathTest, SpiralOrderRunsClockwiseFromTheTopLeftCorner) {
    death.update(1.5, FULL);
    const std::vector<GridPos>& s = death.spiral_tiles;
    // The view is cut into squares of 64: 1152 / 64 = 18 columns, and 608 / 64 = 9.5 rounded up to
    // 10 rows, so the bottom row reaches past the view.
    ASSERT_EQ(s.size(), 180u);
    for (int64_t c = 0; c < 18; ++c)
        EXPECT_EQ(s[size_t(c)], (GridPos{c, 0}));
    EXPECT_EQ(s[18], (GridPos{17, 1}));
    EXPECT_EQ(s[26], (GridPos{17, 9}));
    EXPECT_EQ(s[27], (GridPos{16, 9}));  // the bottom row, leftward
    EXPECT_EQ(s[43], (GridPos{0, 9}));
    EXPECT_EQ(s[44], (GridPos{0, 8}));  // the left column, upward
    EXPECT_EQ(s[51], (GridPos{0, 1}));
    EXPECT_EQ(s[52], (GridPos{1, 1}));  // the next ring
    // The rings hold 52, 44, 36, 28 and 20 squares, so the last one starts at index 160. It runs
    // along row 4 from column 4 to 13, then back along row 5, which fills 170 to 179.
    for (int64_t i = 0; i < 10; ++i)
        EXPECT_EQ(s[size_t(170 + i)], (GridPos{13 - i, 5}));
    // With 180 entries and 180 different ones, no square is visited twice and none is left out.
    std::set<GridPos> unique(s.begin(), s.end());
    EXPECT_EQ(unique.size(), 180u);

    DeathAnimation odd(host);
    odd.update(1.5, {130, 70});  // 3 x 2 squares, the last ones reaching past the view
    EXPECT_EQ(odd.spiral_tiles,
              (std::vector<GridPos>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
}

TEST_F(DeathTest, AnEmptyViewBringsThePopupAtTheFirstSpiralUpdate) {
    // A width of zero gives no squares at all. The spiral then has nothing to wait for, and even
    // an update of no time ends it, so the player still gets to the choice.
    death.update(2.0, {0, 608});
    EXPECT_EQ(death.anim_phase, DeathAnimation::SPIRAL);
    death.update(0.0, {0, 608});
    EXPECT_TRUE(death.is_showing_popup());
}

TEST_F(DeathTest, CannotBeSkippedAndOffersItsChoiceOnlyAtTheEnd) {
    const std::vector<InputEvent> events{
        InputEvent::key_down(Key::ENTER), InputEvent::action_press(Action::UI_ACTION),
        InputEvent::action_press(Action::UI_DOWN), release_at({60, 440})};
    // The steps stop the sequence in the fade, at the start of the spiral and 0.5 s into it, about
    // 62 squares. Each time a key, an action, a move and a click where QUIT will be are tried, and
    // none may have an effect or be remembered.
    for (double step : {0.5, 1.2, 0.5}) {
        death.update(step, FULL);
        for (const auto& e : events)
            death.handle_input(e);
    }
    EXPECT_FALSE(death.is_showing_popup());
    EXPECT_EQ(death.selected_index, 0);
    EXPECT_FALSE(log.called("restart") || log.called("quit"));
    death.update(2.0, FULL);
    ASSERT_TRUE(death.is_showing_popup());

    death.handle_input(InputEvent::action_press(Action::UI_UP));
    EXPECT_EQ(death.selected_index, DeathAnimation::QUIT);
    // Pressing on the button does nothing; the release at the same point chooses.
    death.handle_input(press_at({60, 320}));
    EXPECT_FALSE(log.called("restart"));
    death.handle_input(release_at({60, 320}));  // TRY AGAIN at (50, 308)
    EXPECT_TRUE(log.called("restart"));
    EXPECT_EQ(death.selected_index, 0);
    // The popup is still up after TRY AGAIN, because it is reset() that ends it and the logged
    // callback does not call that. So a second choice is still taken here.
    death.handle_input(release_at({60, 430}));
    EXPECT_TRUE(log.called("quit"));
}

// All progress has to go, the list of squares included, or the next death would begin with the
// spiral of this one. Showing the controls undoes the hiding done when the spiral began.
TEST_F(DeathTest, ResetReturnsToTheStartAndShowsTheControls) {
    death.update(1.5, FULL);
    death.update(5.0, FULL);
    death.handle_input(InputEvent::action_press(Action::UI_DOWN));
    death.reset();
    EXPECT_FALSE(death.is_active());
    EXPECT_TRUE(death.spiral_tiles.empty());
    EXPECT_TRUE(death.blacked_tiles.empty());
    EXPECT_EQ(death.selected_index, 0);
    EXPECT_EQ(log.calls.back(), "show");
}

TEST_F(DeathTest, PaintsTintSquaresAndThePopup) {
    RecordingCanvas canvas;
    death.update(0.75, FULL);
    death.draw(canvas, 0.0, player);
    // During the fade the tint is the only thing painted. Later the black squares go on top of it,
    // so it stays the first operation.
    ASSERT_EQ(canvas.ops.size(), 1u);
    EXPECT_EQ(canvas.ops[0].color, (Color{0.8, 0.1, 0.1, 0.3}));

    death.update(0.75, FULL);
    // A little more than 2 * 0.008 = 0.016 s, so the count of two does not hang on floating-point
    // rounding.
    death.update(0.0165, FULL);  // two squares
    canvas.ops.clear();
    death.draw(canvas, 0.0, player);
    ASSERT_EQ(canvas.ops.size(), 3u);
    EXPECT_EQ(canvas.ops[1].rect, (Rect{0, 0, 64, 64}));
    EXPECT_EQ(canvas.ops[2].rect, (Rect{64, 0, 64, 64}));
    EXPECT_EQ(canvas.ops[2].color, Colors::BLACK);

    player.level = 4;
    player.dungeon_level = 7;
    player.monsters_slain = 12;
    player.gold_deposited = 340;
    death.update(2.0, FULL);
    canvas.ops.clear();
    death.draw(canvas, 0.25, player);
    const std::vector<std::string> texts = canvas.texts();
    EXPECT_EQ(texts,
              (std::vector<std::string>{"YOU HAVE FALLEN", "Level 4 Hero", "Depth 7 | 12 kills",
                                        "Gold deposited: 340", "TRY AGAIN", "QUIT TO TITLE"}));
    // The title pulses as 0.6 + 0.4 * sin(2t), so a time of 0.25 gives sin(0.5) and an alpha of
    // about 0.79.
    EXPECT_DOUBLE_EQ(canvas.find_text("YOU HAVE FALLEN")->color.a, 0.6 + 0.4 * std::sin(0.5));
    EXPECT_EQ(canvas.find_text("Depth 7 | 12 kills")->from.y, 195);
    // Squares of the bottom row reach past the view's bottom.
    double lowest = 0;
    for (const auto& op : canvas.ops)
        if (op.kind == DrawOp::FILL && op.color == Colors::BLACK)
            lowest = std::max(lowest, op.rect.y + op.rect.h);
    // Ten rows of 64 reach down to 640, which is 32 px below a view of 608.
    EXPECT_EQ(lowest, 640);
}

// ---- victory screen

class VictoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        actions.quit = log.note("quit");
        // The redraw is noted by name here, not counted, so that its place among the other calls
        // can be checked.
        actions.redraw = log.note("redraw");
        actions.stop_dungeon = log.note("stop_dungeon");
        actions.play_victory = log.note("play_victory");
        actions.hide = log.note("hide");
        victory.set_actions(actions);
    }
    FakeHost host;
    Log log;
    WiredActions actions;
    Player player;
    VictoryScreen victory{host};
};

TEST_F(VictoryTest, ShowHidesTheControlsThenSwapsTheMusicThenRedraws) {
    victory.show(17);
    EXPECT_TRUE(victory.is_open());
    EXPECT_EQ(victory.sword_depth, 17);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"hide", "stop_dungeon", "play_victory", "redraw"}));
}

// "Press any key": every fresh key-down or action press, or a release on the button; not
// auto-repeats, modifiers, the fullscreen key, key-ups or clicks beside the button.
TEST_F(VictoryTest, AnyFreshKeyOrAReleaseOnTheButtonQuits) {
    victory.handle_input(InputEvent::key_down(Key::ENTER));  // closed
    victory.show(16);
    log.calls.clear();
    // The screen has not been painted, so the button is where the full view has it, from (50,
    // 428). The release at (60, 420) is 8 px above it.
    for (const InputEvent& e :
         {InputEvent::key_down(Key::SPACE, true), InputEvent::key_down(Key::OTHER, true),
          InputEvent::action_press(Action::UI_ACTION, true), InputEvent::key_down(Key::MODIFIER),
          InputEvent::key_down(Key::F11), InputEvent::key_up(Key::ESCAPE), press_at({60, 440}),
          release_at({60, 420}), InputEvent::action_release(Action::UI_ACTION)})
        victory.handle_input(e);
    EXPECT_TRUE(log.calls.empty());
    for (const InputEvent& e :
         {InputEvent::key_down(Key::SPACE), InputEvent::key_down(Key::ENTER),
          InputEvent::key_down(Key::ESCAPE), InputEvent::key_down(Key::OTHER),
          InputEvent::key_down(Key::S), InputEvent::action_press(Action::UI_ACTION),
          InputEvent::action_press(Action::UI_UP), release_at({50, 428})})
        victory.handle_input(e);
    // The screen stays open after each quit call, since leaving it is up to whoever handles the
    // callback. So eight events give eight calls, the last by a release on the exact corner of the
    // button.
    EXPECT_EQ(log.calls, std::vector<std::string>(8, "quit"));
}

TEST_F(VictoryTest, TheButtonFollowsTheLastPaintAndTheStatisticsUseTheSwordsDepth) {
    // Deliberately not the depth given to show(): the line must read "Reached Depth 18", from
    // where the sword was found, and not 20, where the player is.
    player.dungeon_level = 20;
    player.level = 9;
    player.monsters_slain = 41;
    player.gold_deposited = 900;
    player.battle_skill = 23;
    victory.show(18);
    RecordingCanvas canvas;
    host.view = {1000, 500};
    host.pointer = {60, 330};
    victory.draw(canvas, 0.0, player);
    // This button hangs 180 px above the bottom of the view: 500 - 180 = 320 here, and 608 - 180 =
    // 428 in the full view. It moves by the whole change in height, while the option lists move by
    // half of it.
    EXPECT_EQ(victory.get_button_rect(), (Rect{50, 320, 900, 100}));
    const std::vector<std::string> texts = canvas.texts();
    EXPECT_EQ(texts,
              (std::vector<std::string>{"VICTORY!", "You have retrieved the Sword of Mirethul!",
                                        "Level 9 Hero", "Reached Depth 18", "Monsters Slain: 41",
                                        "Gold Deposited: 900", "Battle Skill: 23", "QUIT TO TITLE",
                                        "Press any key or tap the button to continue"}));
    EXPECT_EQ(canvas.find_text("Battle Skill: 23")->from.y, 360);
    EXPECT_EQ(canvas.find_text("QUIT TO TITLE")->color, Colors::WHITE);
    log.calls.clear();
    // y = 430 is below the painted button, which ends at 420. It would hit if the full view's
    // rectangle were still used after the paint.
    victory.handle_input(release_at({60, 430}));  // the full view's button, not painted
    EXPECT_TRUE(log.calls.empty());
    victory.handle_input(release_at({60, 330}));
    EXPECT_EQ(log.calls, std::vector<std::string>{"quit"});
}

}  // namespace

// With a pad in use, the hints name its buttons rather than taps and keys.
TEST(OverlayHints, NameThePadsButtonsWhenAPadIsInUse) {
    FakeHost host;
    PauseMenu pause(host);
    SpellMenu spells(host);
    ChestPopup chest(host);
    Player player;
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        host.held.set_pad_in_use(pad);
        // A new canvas in each round, so that no hint painted for the other device can be found
        // again.
        RecordingCanvas canvas;
        pause.open();
        spells.open();
        chest.open();
        pause.draw(canvas, 0);
        spells.draw(canvas, player, 0);
        chest.draw(canvas, 0);
        // The pause and spell menus share this hint and paint on one canvas, so the search passes
        // if either has it. The chest popup names a different hint and is checked by its own two
        // lines.
        EXPECT_EQ(canvas.find_text("Press B to close") != nullptr, pad);
        EXPECT_EQ(canvas.find_text("Tap anywhere outside buttons to close") != nullptr, !pad);
        EXPECT_EQ(canvas.find_text("Press B or select LEAVE IT to close") != nullptr, pad);
        EXPECT_EQ(canvas.find_text("Press ESC or select LEAVE IT to close") != nullptr, !pad);
    }
}

// The hints' words fit the device in use: the pad's buttons, a finger's taps, or the mouse's
// clicks and the keys where no touch screen is.
TEST(OverlayHints, SayTapOnlyWithATouchScreen) {
    struct Case {
        bool pad, touch;
        const char* menu;
        const char* victory;
    };
    for (const Case& c : {
             Case{false, true, "Tap anywhere outside buttons to close",
                  "Press any key or tap the button to continue"},
             Case{false, false, "Click outside the buttons or press Escape to close",
                  "Press any key or click the button to continue"},
             Case{true, false, "Press B to close", "Press A or B to continue"},
         }) {
        SCOPED_TRACE(c.menu);
        FakeHost host;
        host.held.set_pad_in_use(c.pad);
        // Both settings are given in each case, on a fresh host, so no case leans on the host's
        // starting state or on the one before it.
        host.held.set_touch_screen(c.touch);
        PauseMenu pause(host);
        SpellMenu spells(host);
        VictoryScreen victory(host);
        Player player;
        RecordingCanvas canvas;
        pause.open();
        spells.open();
        victory.show(16);
        pause.draw(canvas, 0);
        spells.draw(canvas, player, 0);
        victory.draw(canvas, 0, player);
        // Two, since the pause menu and the spell menu must both paint the same hint.
        EXPECT_EQ(canvas.count(DrawOp::TEXT, c.menu), 2u);
        EXPECT_NE(canvas.find_text(c.victory), nullptr);
        // Without a touch screen nothing asks for a tap.
        for (const std::string& text : canvas.texts()) {
            if (!c.touch) {
                EXPECT_EQ(text.find("Tap"), std::string::npos) << text;
                // The leading space limits the search to words that begin with "tap", so letters
                // inside another word do not count.
                EXPECT_EQ(text.find(" tap"), std::string::npos) << text;
            }
        }
    }
}

// More spells than four share the room of four full buttons: none overlaps another, the title
// or the hint, and four keep their full size.
TEST(SpellMenuLayout, MoreSpellsShareTheRoomOfFour) {
    const Vec2 view{1152, 608};
    const std::vector<Rect> four = SpellMenu::button_rects(view, 4);
    EXPECT_EQ(four.front(), (Rect{50, 111.5, 1052, 100}));
    // The room is 4 * 100 + 3 * 15 = 445 px, from 111.5 to 556.5. With the same gaps of 15, five
    // buttons come to (445 - 60) / 5 = 77 px each and six to about 61.7, so it is the height that
    // gives way.
    for (size_t count : {5u, 6u}) {
        const std::vector<Rect> rects = SpellMenu::button_rects(view, count);
        ASSERT_EQ(rects.size(), count);
        EXPECT_DOUBLE_EQ(rects.front().y, four.front().y) << count;
        EXPECT_DOUBLE_EQ(rects.back().y + rects.back().h, four.back().y + four.back().h) << count;
        // Compared with a tolerance because the shared height need not be an exact number in
        // floating point, as with a third of a pixel for six buttons, and the tops add such
        // heights up.
        for (size_t i = 1; i < count; ++i)
            EXPECT_NEAR(rects[i].y - (rects[i - 1].y + rects[i - 1].h), SpellMenu::BUTTON_SPACING,
                        1e-9)
                << count;
    }
}
