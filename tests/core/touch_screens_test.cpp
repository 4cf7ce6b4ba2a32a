// The touch layout of every screen off the board: the title and its pages, each overlay of the
// game. On a host that asks for it, every tap target the dump lists is a thumb's size, apart
// from the others and inside the column; every text drawn is large enough and inside the
// column; a tap at each target's centre does what it says. The usual layout keeps every
// rectangle where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/log.h"
#include "save_manager.h"
#include "support/fake_platform.h"
#include "title_screen.h"
#include "ui/ui_common.h"

namespace {

// What the page asks for on a phone held sideways at 844 x 390 (0.6 CSS px a view px).
const Host::TouchLayout PHONE{52 / 0.6, 10 / 0.6, 8 / 0.6, 192 / 0.6 - 64};
// And at 740 x 360 (0.504).
const Host::TouchLayout SMALL_PHONE{52 / 0.504, 10 / 0.504, 8 / 0.504, 192 / 0.504 - 64};

// The title reads slot index 0 from this file: the rows that store a save under this name then
// look at slot_info[0].
constexpr const char* SAVE_FILE = "savegame_1.json";
constexpr const char* SAVED_GAME =
    R"({"version": 1, "timestamp": 1700000000.5,
        "player": {"level": 3, "dungeon_level": 5, "monsters_slain": 12}})";
// With this save the title offers new_game where SAVED_GAME gives continue, and tapping it asks a
// question first instead of starting a game at once.
constexpr const char* WON_GAME =
    R"({"version": 1, "timestamp": 1700000000.5,
        "player": {"level": 9, "dungeon_level": 17, "monsters_slain": 1234,
                   "has_sword_of_korvalen": true}})";
constexpr const char* LONG_MESSAGE =
    "A long message about a fight that went on and on, longer than a line of the column";

// One entry of the dump's "targets" list, reduced to what the tests compare: the name to tap by
// and the rectangle, in view pixels.
struct Target {
    std::string name;
    Rect rect;
};

// Reads every field with at() and get(), which throw on a missing key or a wrong type. A dump
// without "targets" therefore fails the test and is not taken for an empty list. The dump's order
// is kept.
std::vector<Target> targets_of(const nlohmann::json& dump) {
    std::vector<Target> out;
    for (const nlohmann::json& t : dump.at("targets")) {
        out.push_back({t.at("name").get<std::string>(),
                       {t.at("x").get<double>(), t.at("y").get<double>(), t.at("w").get<double>(),
                        t.at("h").get<double>()}});
    }
    return out;
}

// Keeps the order, so comparing the result with an expected list also checks the sequence in which
// a screen offers its targets.
std::vector<std::string> names_of(const std::vector<Target>& targets) {
    std::vector<std::string> names;
    for (const Target& t : targets)
        names.push_back(t.name);
    return names;
}

// Shared edges count as inside, and there is no tolerance: a rectangle that sticks out by a
// rounding error fails.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
// The comparisons are strict, so rectangles that merely touch along an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Returns the larger of the horizontal and vertical gaps, not the diagonal distance, because being
// far enough apart along one axis is enough. For {0, 0, 10, 10} and {30, 14, 10, 10}, dx is 20 and
// dy is 4, so the result is 20. Touching and overlapping rectangles both give 0, which is why
// callers test for overlap separately.
double gap_between(const Rect& a, const Rect& b) {
    const double dx = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const double dy = std::max({0.0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    return std::max(dx, dy);
}
// The point a tap is aimed at: {276, 200, 600, 100} gives (576, 250).
Vec2 centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The layout's rules over what was painted and what the dump offers to a finger.
void check_layout(const std::string& where, const RecordingCanvas& canvas,
                  const std::vector<Target>& targets) {
    // Names the screen in each failure below, since many screens go through these same checks.
    SCOPED_TRACE(where);
    // The loops below pass without checking anything when the list is empty, so an empty list has
    // to fail here.
    EXPECT_FALSE(targets.empty());
    for (const Target& t : targets) {
        EXPECT_GE(t.rect.w, Ui::TOUCH_TARGET) << t.name;
        EXPECT_GE(t.rect.h, Ui::TOUCH_TARGET) << t.name;
        EXPECT_TRUE(inside(t.rect, Ui::TOUCH_COLUMN)) << t.name;
    }
    // j starts after i, so each pair is compared once and no target is compared with itself.
    for (size_t i = 0; i < targets.size(); ++i) {
        for (size_t j = i + 1; j < targets.size(); ++j) {
            EXPECT_FALSE(overlaps(targets[i].rect, targets[j].rect))
                << targets[i].name << " " << targets[j].name;
            EXPECT_GE(gap_between(targets[i].rect, targets[j].rect), Ui::TOUCH_GAP)
                << targets[i].name << " " << targets[j].name;
        }
    }
    // Counts the texts so that a screen that painted none cannot pass the loop below unnoticed.
    size_t texts = 0;
    for (const DrawOp& op : canvas.ops) {
        if (op.kind != DrawOp::TEXT)
            continue;
        ++texts;
        // For a TEXT operation, name is the string drawn, which makes the failure readable, and
        // value is held against the smallest text size allowed.
        EXPECT_GE(op.value, Ui::TOUCH_TEXT) << op.name;
        EXPECT_TRUE(inside(op.rect, Ui::TOUCH_COLUMN))
            << op.name << " at " << op.rect.x << ", " << op.rect.y << " " << op.rect.w;
    }
    EXPECT_GT(texts, 0u);
}

InputEvent press(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_PRESS, p);
}
InputEvent release(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_RELEASE, p);
}

// The log sink and the active slot are global state shared by all tests in the program. Both are
// set before each test and put back after it, so a slot chosen by a tap in one test cannot decide
// which save the next one works on.
class TouchScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_log_sink([](bool, std::string_view) {});
        SaveManager::active_slot = 0;
    }
    void TearDown() override {
        // Takes the silent sink out again, so tests that run later do not inherit it.
        set_log_sink(nullptr);
        SaveManager::active_slot = 0;
    }
};

// A title screen on a phone, with what its slot holds.
struct TouchTitle {
    // The layout and the save go into the host before the screen is built and started, so start()
    // already finds them. A null save leaves the slot without a file.
    explicit TouchTitle(const char* save, Host::TouchLayout layout = PHONE) {
        host.layout = layout;
        if (save)
            host.data.files[SAVE_FILE] = save;
        title = std::make_unique<TitleScreen>(host, saves);
        title->start();
    }
    // Painting and dumping happen back to back with no input or update between them, so the canvas
    // and the returned list describe the same state of the screen.
    std::vector<Target> paint_and_list(RecordingCanvas& canvas) {
        title->draw(canvas);
        nlohmann::json dump;
        title->dump_state(dump);
        return targets_of(dump);
    }
    // A full tap: press and release at the same point. Both events are sent even when the press
    // already changed the screen, so the release must not undo the result or trigger something on
    // what has just opened.
    void tap(const Rect& r) {
        title->handle_input(press(centre(r)));
        title->handle_input(release(centre(r)));
    }

    // The order of these members matters. The save manager is built from host.data, and the screen
    // from both, so the host has to be constructed first; destruction runs in reverse, and the
    // screen goes while the others still exist.
    FakeHost host;
    SaveManager saves{host.data};
    std::unique_ptr<TitleScreen> title;
};

// A game screen on a phone: a new adventure.
struct TouchGame {
    // As with the title, the layout is set before the screen is built, so the game starts in it.
    // No save is stored.
    explicit TouchGame(Host::TouchLayout layout = PHONE) {
        host.layout = layout;
        game = std::make_unique<GameScreen>(host, saves);
        game->start();
    }
    // The top overlay alone is painted: the board beneath it is not the column's.
    std::vector<Target> paint_and_list(RecordingCanvas& canvas, Overlay& top) {
        // Only the given overlay is painted, but the dump comes from the whole game screen. The
        // caller must pass the overlay that is on top, or the texts and the targets would belong
        // to different screens.
        top.draw(canvas, 0.0);
        nlohmann::json dump;
        game->dump_state(dump);
        return targets_of(dump);
    }
    void tap(const Rect& r) {
        game->handle_input(press(centre(r)));
        game->handle_input(release(centre(r)));
    }
    // Searches all the switches recorded so far, not just the last one, so it stays true once the
    // title has been asked for.
    bool went_to_title() const {
        return std::find(host.switched_to.begin(), host.switched_to.end(), "title") !=
               host.switched_to.end();
    }

    // Declared in the order of dependence, as in TouchTitle: the game uses the host and the save
    // manager and must be destroyed before them.
    FakeHost host;
    SaveManager saves{host.data};
    std::unique_ptr<GameScreen> game;
};

// Each row names a state of the title, how to reach it, and the taps it offers with a check for
// each. A row runs once for the layout and once more per tap, in both phone layouts: the saved
// slot has four taps, so it builds 2 * (1 + 4) = 10 titles.
TEST_F(TouchScreensTest, TitleScreensFitAThumbAndEachTapDoesWhatItSays) {
    using Setup = std::function<void(TouchTitle&)>;
    using Check = std::function<bool(TouchTitle&)>;
    const auto none = [](TouchTitle&) {};
    // Compares the whole list, so exactly one switch is accepted; a tap whose press and release
    // each started the game would fail.
    const auto to_game = [](TouchTitle& t) {
        return t.host.switched_to == std::vector<std::string>{"game"};
    };
    // The taps serve twice: their names, in order, are the complete list of targets expected, and
    // their checks say what each tap must do.
    struct Row {
        const char* name;
        const char* save;
        Setup setup;
        std::vector<std::pair<std::string, Check>> taps;
    };
    const std::vector<Row> rows = {
        {"an empty slot",
         nullptr,
         none,
         {{"new_game", to_game},
          {"instructions", [](TouchTitle& t) { return t.title->instructions_screen.is_open(); }},
          {"credits", [](TouchTitle& t) { return t.title->credits_screen.is_open(); }}}},
        {"a saved slot",
         SAVED_GAME,
         none,
         {{"continue", to_game},
          {"delete_slot", [](TouchTitle& t) { return t.title->confirming_delete; }},
          {"instructions", [](TouchTitle& t) { return t.title->instructions_screen.is_open(); }},
          {"credits", [](TouchTitle& t) { return t.title->credits_screen.is_open(); }}}},
        {"a won slot",
         WON_GAME,
         none,
         {{"new_game", [](TouchTitle& t) { return t.title->confirming_new_game; }},
          {"delete_slot", [](TouchTitle& t) { return t.title->confirming_delete; }},
          {"instructions", [](TouchTitle& t) { return t.title->instructions_screen.is_open(); }},
          {"credits", [](TouchTitle& t) { return t.title->credits_screen.is_open(); }}}},
        {"the delete question",
         SAVED_GAME,
         [](TouchTitle& t) { t.tap(TitleScreen::touch_delete_button_rect(0)); },
         {{"delete", [](TouchTitle& t) { return !t.title->slot_info[0].has_value(); }},
          {"cancel",
           [](TouchTitle& t) {
               // A closed question alone would not tell cancel from delete, so the save must also
               // still be there.
               return !t.title->confirming_delete && t.title->slot_info[0].has_value();
           }}}},
        {"the new game question",
         WON_GAME,
         [](TouchTitle& t) { t.tap(t.title->buttons[0].rect); },
         {{"new_game", to_game},
          {"cancel", [](TouchTitle& t) { return !t.title->confirming_new_game; }}}},
        {"the instructions",
         nullptr,
         [](TouchTitle& t) { t.title->instructions_screen.open(); },
         {{"close", [](TouchTitle& t) { return !t.title->instructions_screen.is_open(); }}}},
        {"the credits",
         nullptr,
         [](TouchTitle& t) { t.title->credits_screen.open(); },
         {{"close", [](TouchTitle& t) { return !t.title->credits_screen.is_open(); }}}},
        {"a browser that keeps nothing",
         nullptr,
         [](TouchTitle& t) { t.host.data.keeps_none = true; },
         {{"new_game", to_game},
          {"instructions", [](TouchTitle& t) { return t.title->instructions_screen.is_open(); }},
          {"credits", [](TouchTitle& t) { return t.title->credits_screen.is_open(); }}}},
    };
    for (const Host::TouchLayout& layout : {PHONE, SMALL_PHONE}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            {
                // This title is only painted and listed, never tapped, so the layout is checked in
                // the state the row's setup left.
                TouchTitle t(row.save, layout);
                row.setup(t);
                RecordingCanvas canvas;
                const std::vector<Target> targets = t.paint_and_list(canvas);
                check_layout(row.name, canvas, targets);
                std::vector<std::string> expected;
                for (const auto& tap : row.taps)
                    expected.push_back(tap.first);
                // An exact match in both directions: a target missing from the row's taps fails
                // just like one the screen does not offer.
                EXPECT_EQ(names_of(targets), expected);
            }
            for (const auto& [name, check] : row.taps) {
                // A fresh title for each tap, because a tap may delete the save or leave the
                // screen, and the next one needs the row's starting state.
                TouchTitle t(row.save, layout);
                row.setup(t);
                RecordingCanvas canvas;
                const std::vector<Target> targets = t.paint_and_list(canvas);
                const auto it = std::find_if(targets.begin(), targets.end(),
                                             [&](const Target& x) { return x.name == name; });
                // Has to stop the test, not merely record a failure: the iterator is dereferenced
                // next.
                ASSERT_NE(it, targets.end()) << name;
                t.tap(it->rect);
                EXPECT_TRUE(check(t)) << "a tap on " << name;
            }
        }
    }
}

// The instructions scroll through a picture, the text and the monsters' grid: at every place,
// what shows is in the column and large enough.
TEST_F(TouchScreensTest, ThePagesTextStaysInTheColumnWhereverItScrolls) {
    TouchTitle t(nullptr);
    for (ScrollPage* page :
         std::vector<ScrollPage*>{&t.title->instructions_screen, &t.title->credits_screen}) {
        // One title serves both pages, so each is opened here and closed at the end of its turn.
        page->open();
        RecordingCanvas first;
        page->draw(first, 0.0);
        // Read after a first paint. A page that does not scroll would have every pass below look
        // at the same place, so that is a failure.
        ASSERT_GT(page->max_scroll, 0.0);
        // Goes one step past the end and clamps, so the last position is painted even when it is
        // no multiple of 50. With max_scroll 120 the offsets 0, 50, 100, 150 paint at 0, 50, 100
        // and 120. The failure text shows the offset before clamping.
        for (double offset = 0; offset <= page->max_scroll + 50; offset += 50) {
            page->scroll_offset = std::min(offset, page->max_scroll);
            RecordingCanvas canvas;
            page->draw(canvas, 0.0);
            std::vector<TapTarget> targets;
            // The page is asked for its targets directly, not through the title's dump, then
            // converted to the type check_layout takes.
            page->list_targets(targets);
            std::vector<Target> listed;
            for (const TapTarget& target : targets)
                listed.push_back({target.name, target.rect});
            check_layout(std::string(page->dump_name()) + " at " + std::to_string(offset), canvas,
                         listed);
            // No text runs into CLOSE.
            for (const DrawOp& op : canvas.ops) {
                // CLOSE is left out because the button's own label lies within its rectangle.
                if (op.kind == DrawOp::TEXT && op.name != "CLOSE") {
                    EXPECT_FALSE(overlaps(op.rect, page->get_close_button_rect())) << op.name;
                }
            }
        }
        page->close();
    }
}

// Works like the title's test, with an opener that also returns the overlay it brought up, so that
// this one alone can be painted.
TEST_F(TouchScreensTest, GameOverlaysFitAThumbAndEachTapDoesWhatItSays) {
    using Open = std::function<Overlay&(TouchGame&)>;
    using Check = std::function<bool(TouchGame&)>;
    struct Row {
        const char* name;
        Open open;
        std::vector<std::pair<std::string, Check>> taps;
    };
    const auto charged = [](TouchGame& g) -> Overlay& {
        // One charge of each spell, given before the menu is opened, so that a single cast brings
        // the count to exactly 0.
        g.game->player.spell_shield = 1;
        g.game->player.spell_teleport = 1;
        g.game->player.spell_regeneration = 1;
        g.game->player.spell_invisibility = 1;
        g.tap(g.game->touch_controls.btn_spells->rect());
        return g.game->spell_menu;
    };
    // Builds the check for one spell from a pointer to its charge counter. A cast counts as done
    // when the menu has closed and that counter went from 1 to 0; a refused spell would leave the
    // charge in place.
    const auto cast = [](int64_t Player::*charges) {
        return [charges](TouchGame& g) {
            return !g.game->spell_menu.is_open() && g.game->player.*charges == 0;
        };
    };
    const std::vector<Row> rows = {
        {"the pause menu",
         // Opened by its button, as a finger does.
         [](TouchGame& g) -> Overlay& {
             g.tap(g.game->touch_controls.btn_menu->rect());
             return g.game->pause_menu;
         },
         {{"resume", [](TouchGame& g) { return !g.game->pause_menu.is_open(); }},
          // Away from the temple it only says so, and stays.
          {"save_game",
           [](TouchGame& g) {
               // Both halves are needed: the menu must stay open, and the message proves that the
               // tap was taken and not ignored.
               return g.game->pause_menu.is_open() &&
                      g.game->current_message == "You can only save at a temple!";
           }},
          {"quit_to_title",
           [](TouchGame& g) { return g.went_to_title() || g.game->leave_dialog.is_open(); }},
          {"message_log", [](TouchGame& g) { return g.game->message_log_page.is_open(); }}}},
        {"the spell menu",
         charged,
         {{"shield", cast(&Player::spell_shield)},
          {"teleport", cast(&Player::spell_teleport)},
          {"regeneration", cast(&Player::spell_regeneration)},
          {"invisibility", cast(&Player::spell_invisibility)}}},
        {"the spell menu without charges",
         [](TouchGame& g) -> Overlay& {
             // Set to zero explicitly, so the row does not depend on the charges a new adventure
             // starts with.
             g.game->player.spell_shield = 0;
             g.game->player.spell_teleport = 0;
             g.game->player.spell_regeneration = 0;
             g.game->player.spell_invisibility = 0;
             g.tap(g.game->touch_controls.btn_spells->rect());
             return g.game->spell_menu;
         },
         {{"shield",
           [](TouchGame& g) {
               // Only this spell's wording is pinned; the others just need some refusal. Each tap
               // has its own game, so the text cannot be left over from an earlier one.
               return g.game->spell_menu.refusal == "No shield charges remaining!";
           }},
          {"teleport", [](TouchGame& g) { return !g.game->spell_menu.refusal.empty(); }},
          {"regeneration", [](TouchGame& g) { return !g.game->spell_menu.refusal.empty(); }},
          {"invisibility", [](TouchGame& g) { return !g.game->spell_menu.refusal.empty(); }}}},
        {"the chest prompt",
         [](TouchGame& g) -> Overlay& {
             g.game->chest_popup.open();
             return g.game->chest_popup;
         },
         {{"open_chest", [](TouchGame& g) { return !g.game->chest_popup.is_open(); }},
          {"leave_it", [](TouchGame& g) { return !g.game->chest_popup.is_open(); }}}},
        {"the leave question",
         [](TouchGame& g) -> Overlay& {
             g.game->leave_dialog.open(false);
             return g.game->leave_dialog;
         },
         {{"leave", [](TouchGame& g) { return g.went_to_title(); }},
          {"stay",
           [](TouchGame& g) { return !g.game->leave_dialog.is_open() && !g.went_to_title(); }}}},
        {"the message log",
         [](TouchGame& g) -> Overlay& {
             // Thirty entries, each longer than a line, so the page is checked with far more text
             // than a new game would give it.
             for (int i = 0; i < 30; ++i)
                 g.game->message_log.add(LONG_MESSAGE, Colors::WHITE);
             g.game->message_log_page.open();
             return g.game->message_log_page;
         },
         {{"close", [](TouchGame& g) { return !g.game->message_log_page.is_open(); }}}},
        {"the death sequence's choice",
         [](TouchGame& g) -> Overlay& {
             // Jumps straight to the phase that shows the choice, without playing the earlier
             // ones. With hp at 0 beforehand, a positive value afterwards shows that try_again
             // took effect.
             g.game->player.hp = 0;
             g.game->death_anim.anim_phase = DeathAnimation::POPUP;
             return g.game->death_anim;
         },
         {{"try_again", [](TouchGame& g) { return g.game->player.hp > 0; }},
          {"quit_to_title", [](TouchGame& g) { return g.went_to_title(); }}}},
        {"the victory",
         [](TouchGame& g) -> Overlay& {
             g.game->victory_screen.show(17);
             return g.game->victory_screen;
         },
         {{"quit_to_title", [](TouchGame& g) { return g.went_to_title(); }}}},
    };
    for (const Host::TouchLayout& layout : {PHONE, SMALL_PHONE}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            {
                TouchGame g(layout);
                // The reference points into this game, so g must outlive it; every pass keeps the
                // two in one scope.
                Overlay& top = row.open(g);
                RecordingCanvas canvas;
                const std::vector<Target> targets = g.paint_and_list(canvas, top);
                check_layout(row.name, canvas, targets);
                std::vector<std::string> expected;
                for (const auto& tap : row.taps)
                    expected.push_back(tap.first);
                EXPECT_EQ(names_of(targets), expected);
            }
            for (const auto& [name, check] : row.taps) {
                TouchGame g(layout);
                Overlay& top = row.open(g);
                RecordingCanvas canvas;
                const std::vector<Target> targets = g.paint_and_list(canvas, top);
                const auto it = std::find_if(targets.begin(), targets.end(),
                                             [&](const Target& x) { return x.name == name; });
                ASSERT_NE(it, targets.end()) << name;
                g.tap(it->rect);
                EXPECT_TRUE(check(g)) << "a tap on " << name;
            }
        }
    }
}

// The bare board offers nothing but its touch buttons, which are listed with them.
TEST_F(TouchScreensTest, TheBareBoardListsNoTargets) {
    TouchGame g;
    nlohmann::json dump;
    g.game->dump_state(dump);
    // The key must be present and hold an empty array: at() throws if it is missing, and null does
    // not equal an array.
    EXPECT_EQ(dump.at("targets"), nlohmann::json::array());
}

// A phone turned while a screen shows: the next frame places everything for the new layout,
// and asks for a paint.
TEST_F(TouchScreensTest, ScreensFollowTheLayoutWhileTheyShow) {
    TouchTitle t(SAVED_GAME, Host::TouchLayout{});
    // A copy, taken before the layout changes, because update() moves the button itself.
    const Rect usual = t.title->buttons[0].rect;
    t.host.layout = PHONE;
    const int before = t.host.redraw_requests;
    // Nothing but the host's layout has changed since the count was taken, so this one frame has
    // to notice it and ask for the paint.
    t.title->update(0.016);
    EXPECT_GT(t.host.redraw_requests, before);
    EXPECT_EQ(t.title->buttons[0].rect, TitleScreen::touch_slot_button_rect(0, true));
    EXPECT_EQ(t.title->instructions_button_rect, TitleScreen::touch_page_button_rect(0));
    t.host.layout = {};
    t.title->update(0.016);
    EXPECT_EQ(t.title->buttons[0].rect, usual);

    TouchGame g(Host::TouchLayout{});
    g.game->pause_menu.open();
    RecordingCanvas canvas;
    g.game->pause_menu.draw(canvas, 0.0);
    // Kept by value, to compare with the rectangles after the layout has gone to the phone's and
    // back.
    const std::vector<Rect> wide = g.game->pause_menu.get_option_rects();
    g.host.layout = PHONE;
    g.game->update(0.016);
    EXPECT_TRUE(inside(g.game->pause_menu.get_option_rects()[0], Ui::TOUCH_COLUMN));
    EXPECT_TRUE(inside(g.game->pause_menu.log_button_rect(), Ui::TOUCH_COLUMN));
    g.host.layout = {};
    // No update runs between the layout change and this call, so the rectangles must follow the
    // host's layout as it is when they are asked for.
    EXPECT_EQ(g.game->pause_menu.get_option_rects(), wide);
}

// Keys and the pad go through the same stops in both layouts.
TEST_F(TouchScreensTest, KeysWalkTheSameStopsInTheTouchLayout) {
    // The same key presses and the same expected stops for both layouts: the layout may move the
    // buttons, but not the order in which keys reach them.
    for (const Host::TouchLayout& layout : {Host::TouchLayout{}, PHONE}) {
        TouchTitle t(SAVED_GAME, layout);
        t.title->handle_input(InputEvent::action_press(Action::UI_RIGHT));
        EXPECT_TRUE(t.title->delete_selected);
        t.title->handle_input(InputEvent::action_press(Action::UI_ACTION));
        EXPECT_TRUE(t.title->confirming_delete);
        // Closes the question first, so that the DOWN presses act on the title's list. The first
        // one gives index 1, which shows that the delete button, reached sideways, takes no index
        // of its own.
        t.title->handle_input(InputEvent::key_down(Key::ESCAPE));
        t.title->handle_input(InputEvent::action_press(Action::UI_DOWN));
        EXPECT_EQ(t.title->selected_index, 1);
        t.title->handle_input(InputEvent::action_press(Action::UI_DOWN));
        EXPECT_EQ(t.title->selected_index, 2);

        TouchGame g(layout);
        g.game->pause_menu.open();
        g.game->handle_input(InputEvent::action_press(Action::UI_DOWN));
        g.game->handle_input(InputEvent::action_press(Action::UI_DOWN));
        g.game->handle_input(InputEvent::action_press(Action::UI_DOWN));
        // Three steps over three stops go 1, 2 and back to 0; with the log as a fourth stop the
        // index would be 3.
        EXPECT_EQ(g.game->pause_menu.selected_index, 0);  // three stops, the log not among them
    }
}

// The usual layout's targets are the rectangles its screens always had.
TEST_F(TouchScreensTest, TheUsualLayoutListsTheRectanglesItAlwaysHad) {
    TouchTitle t(SAVED_GAME, Host::TouchLayout{});
    RecordingCanvas canvas;
    const std::vector<Target> title = t.paint_and_list(canvas);
    ASSERT_EQ(names_of(title),
              (std::vector<std::string>{"continue", "delete_slot", "instructions", "credits"}));
    // Centred in the 1152 wide view: 276 + 600 + 276. The three rows are 120 apart and 100 high,
    // which leaves 20 between them.
    EXPECT_EQ(title[0].rect, (Rect{276, 200, 600, 100}));
    // Lies within the continue button, 5 from its top and right edges, so check_layout's rule
    // against overlaps does not hold for this layout and is not applied here.
    EXPECT_EQ(title[1].rect, (Rect{831, 205, 40, 40}));
    EXPECT_EQ(title[2].rect, (Rect{276, 320, 600, 100}));
    EXPECT_EQ(title[3].rect, (Rect{276, 440, 600, 100}));
    EXPECT_EQ(TitleScreen::delete_button_rect(0), title[1].rect);
    // The centre (851, 225) is inside both continue and delete_slot, and delete_slot must win. The
    // press alone opens the question; no release is sent.
    t.title->handle_input(press(centre(title[1].rect)));
    const std::vector<Target> dialog = t.paint_and_list(canvas);
    ASSERT_EQ(names_of(dialog), (std::vector<std::string>{"delete", "cancel"}));
    EXPECT_EQ(dialog[0].rect, TitleScreen::confirm_yes_rect());
    EXPECT_EQ(dialog[1].rect, TitleScreen::confirm_no_rect());

    TouchGame g(Host::TouchLayout{});
    g.game->pause_menu.open();
    const std::vector<Target> menu = g.paint_and_list(canvas, g.game->pause_menu);
    ASSERT_EQ(names_of(menu),
              (std::vector<std::string>{"resume", "save_game", "quit_to_title", "message_log"}));
    // Recomputed from the view's size and the menu's constants for its three main buttons. The log
    // button is placed apart from them and compared with its own constant below.
    const std::vector<Rect> options = Ui::centered_button_rects(
        {1152, 608}, 3, PauseMenu::BUTTON_SPACING, PauseMenu::BUTTON_OFFSET);
    for (size_t i = 0; i < options.size(); ++i)
        EXPECT_EQ(menu[i].rect, options[i]);
    EXPECT_EQ(menu[3].rect, PauseMenu::LOG_BUTTON_RECT);
    // Closed before the spell menu opens, so the dump lists the spell menu's targets and not those
    // of the pause menu.
    g.game->pause_menu.close();

    g.game->spell_menu.open();
    const std::vector<Target> spells = g.paint_and_list(canvas, g.game->spell_menu);
    EXPECT_EQ(spells.size(), 4u);
    for (size_t i = 0; i < spells.size(); ++i)
        EXPECT_EQ(spells[i].rect, g.game->spell_menu.get_click_rects()[i]);
    // A spell's tap area is smaller than its button: the button's rectangle shrunk by the two
    // click margins.
    EXPECT_EQ(spells[0].rect, Ui::shrink(SpellMenu::button_rects({1152, 608}, 4)[0],
                                         SpellMenu::CLICK_MARGIN_X, SpellMenu::CLICK_MARGIN_Y));
}

}  // namespace
