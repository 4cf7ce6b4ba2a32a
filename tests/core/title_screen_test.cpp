/*
 * Drives a TitleScreen as its host would: save files are laid out in memory, the screen is built
 * and started, events go in through handle_input, and the outcome is read from its fields, the
 * host and a recording canvas. A table of input rules runs row by row on fresh titles; later tests
 * check layout, painting, the state dump, music keys and the hint. The save has to be in place
 * before the title starts, because its button text comes from what is found then. active_slot and
 * the log sink outlive a single test, so the fixture resets both.
 */
#include "title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/log.h"
#include "save_manager.h"
#include "support/fake_platform.h"

namespace {

constexpr const char* SAVE_FILE = "savegame_1.json";
constexpr const char* BACKUP_FILE = "savegame_1.json.bak";
constexpr const char* GARBAGE_SAVE = "{ not json";
// 2023-11-14 22:13:20 UTC
constexpr const char* GOOD_SAVE =
    R"({"version": 1, "timestamp": 1700000000.5,
        "player": {"level": 3, "dungeon_level": 5, "monsters_slain": 12}})";

// EMPTY has no file, GARBAGE has one that cannot be read. Both lead to a new game, but a garbage
// file must first be set aside.
enum class Slot { EMPTY, SAVED, GARBAGE };

// Places on the screen, for the one slot.
constexpr Vec2 ON_SLOT{400, 250};
// The delete button spans 831 to 871 across and 205 to 245 down, so this is its centre, and it
// also lies in the slot button (276 to 876, 200 to 300). One press here can therefore touch two
// buttons.
constexpr Vec2 ON_DELETE{851, 225};  // inside the slot button's top-right corner
constexpr Vec2 OUTSIDE{100, 100};
// Centre of the INSTRUCTIONS button, and at the same time the gap between the dialog's buttons,
// which end at 561 and start again at 591. With the dialog open, a release here answers nothing.
constexpr Vec2 ON_INSTRUCTIONS{576, 370};
constexpr Vec2 ON_CREDITS{576, 490};
// Also inside INSTRUCTIONS (276 to 876, 320 to 420), so the open dialog has to take the release
// before the page buttons see it.
constexpr Vec2 ON_DIALOG_DELETE{500, 349};
constexpr Vec2 ON_DIALOG_CANCEL{650, 349};
constexpr Vec2 IN_DIALOG{576, 240};  // inside the dialog, on neither of its buttons

InputEvent press(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_PRESS, p);
}
InputEvent release(Vec2 p) {
    return InputEvent::mouse(InputType::MOUSE_RELEASE, p);
}
InputEvent motion(Vec2 p) {
    return InputEvent::mouse(InputType::POINTER_MOTION, p);
}
InputEvent key(Key k) {
    return InputEvent::key_down(k);
}
// One physical key can arrive as an action press and as a key-down. The same number on both marks
// them as one stroke, and the title answers it once.
InputEvent stroke(InputEvent e, uint64_t number) {
    e.stroke = number;
    return e;
}
InputEvent act(Action a = Action::UI_ACTION) {
    return InputEvent::action_press(a);
}

class TitleScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_log_sink([this](bool, std::string_view line) { log.emplace_back(line); });
        SaveManager::active_slot = 0;
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be removed before the object and
        // its log go away.
        set_log_sink(nullptr);
        SaveManager::active_slot = 0;
    }
    // Clearing first also removes the .bak copy a former row may have left, so a backup seen later
    // was made by the present row.
    void put_slot(Slot slot) {
        host.data.files.clear();
        if (slot == Slot::SAVED)
            host.data.files[SAVE_FILE] = GOOD_SAVE;
        else if (slot == Slot::GARBAGE)
            host.data.files[SAVE_FILE] = GARBAGE_SAVE;
    }
    std::unique_ptr<TitleScreen> make_started() {
        auto title = std::make_unique<TitleScreen>(host, saves);
        title->start();
        return title;
    }

    FakeHost host;
    // saves is built from host.data, so host has to be declared, and thus built, before it.
    SaveManager saves{host.data};
    std::vector<std::string> log;
};

TEST_F(TitleScreenTest, InputRules) {
    // The defaults describe a title on which nothing happened, so a row names just what its events
    // change. Designated initializers must follow the order of these fields.
    struct Expect {
        bool switched = false;
        bool file_kept = true;   // the slot's file, if there was one, is still there
        bool backed_up = false;  // the slot's file was kept as its one backup copy
        bool confirming = false;
        bool instructions = false;
        bool credits = false;
        bool pressed = false;
        bool hovered = false;
        const char* text = nullptr;  // the slot button's text afterwards (none: as at start)
        int64_t selected = 0;        // the slot, then INSTRUCTIONS (1) and CREDITS (2)
        // selected_index stays 0 while the delete button is chosen: that button shares the slot's
        // row, and this flag tells the two apart.
        bool delete_selected = false;
    };
    struct Row {
        const char* name;
        Slot slot;
        std::vector<InputEvent> events;
        Expect expect;
    };
    // The slot needs a press and a release on it, while INSTRUCTIONS, CREDITS and the dialog's
    // buttons act on a release, wherever the press was. So one click can delete: the press at
    // {851, 225} opens the dialog and the release at {500, 349} answers it. By the keys, the same
    // choosing key cancels or deletes, depending on which dialog button is selected at that
    // moment.
    const std::vector<Row> rows = {
        // Selection with one slot, and keys that do nothing here.
        {"ui_up and ui_down keep the one selection",
         Slot::SAVED,
         {act(Action::UI_UP), act(Action::UI_DOWN)},
         {}},
        {"Escape outside the dialog does nothing", Slot::SAVED, {key(Key::ESCAPE)}, {}},
        {"Y and N outside the dialog do nothing", Slot::SAVED, {key(Key::Y), key(Key::N)}, {}},
        {"the keypad's Enter key is not Enter", Slot::SAVED, {key(Key::KP_ENTER)}, {}},
        // Activation.
        {"ui_action continues", Slot::SAVED, {act()}, {.switched = true}},
        {"Space continues", Slot::SAVED, {key(Key::SPACE)}, {.switched = true}},
        {"Enter starts a new game on an empty slot",
         Slot::EMPTY,
         {key(Key::ENTER)},
         {.switched = true}},
        {"a new game sets an unreadable save aside first",
         Slot::GARBAGE,
         {act()},
         {.switched = true, .file_kept = false, .backed_up = true}},
        {"a chosen slot is chosen once",
         Slot::GARBAGE,
         {key(Key::ENTER), act(), press(ON_SLOT), release(ON_SLOT)},
         {.switched = true, .file_kept = false, .backed_up = true}},
        // Press, then release.
        {"press and release on the slot",
         Slot::SAVED,
         {press(ON_SLOT), release(ON_SLOT)},
         {.switched = true}},
        {"a press alone marks the slot pressed", Slot::SAVED, {press(ON_SLOT)}, {.pressed = true}},
        {"release outside clears the mark and activates nothing",
         Slot::SAVED,
         {press(ON_SLOT), release(OUTSIDE)},
         {}},
        {"a release with no press activates nothing", Slot::SAVED, {release(ON_SLOT)}, {}},
        {"a right-button click activates nothing",
         Slot::SAVED,
         {InputEvent::mouse(InputType::MOUSE_PRESS, ON_SLOT, MouseButton::RIGHT),
          InputEvent::mouse(InputType::MOUSE_RELEASE, ON_SLOT, MouseButton::RIGHT)},
         {}},
        {"press anywhere, release on INSTRUCTIONS",
         Slot::SAVED,
         {press(ON_SLOT), release(ON_INSTRUCTIONS)},
         {.instructions = true}},
        {"a release on CREDITS opens the credits",
         Slot::EMPTY,
         {release(ON_CREDITS)},
         {.credits = true}},
        {"a press on INSTRUCTIONS alone opens nothing", Slot::EMPTY, {press(ON_INSTRUCTIONS)}, {}},
        // The delete button and its dialog.
        {"a press on the delete button opens the dialog and presses the slot",
         Slot::SAVED,
         {press(ON_DELETE)},
         {.confirming = true, .pressed = true}},
        {"without a save the delete button's place only presses the slot",
         Slot::EMPTY,
         {press(ON_DELETE)},
         {.pressed = true}},
        {"the release of that press leaves the dialog open",
         Slot::SAVED,
         {press(ON_DELETE), release(ON_DELETE)},
         {.confirming = true, .pressed = true}},
        {"Y deletes",
         Slot::SAVED,
         {press(ON_DELETE), key(Key::Y)},
         {.file_kept = false, .text = "NEW GAME"}},
        {"a release on DELETE deletes",
         Slot::SAVED,
         {press(ON_DELETE), release(ON_DIALOG_DELETE)},
         {.file_kept = false, .text = "NEW GAME"}},
        // The press that opened the dialog is over once the dialog is: no button stays drawn
        // pressed, and a later release on the slot is no click.
        {"N cancels and clears the press", Slot::SAVED, {press(ON_DELETE), key(Key::N)}, {}},
        {"Escape cancels", Slot::SAVED, {press(ON_DELETE), key(Key::ESCAPE)}, {}},
        {"a release on CANCEL cancels",
         Slot::SAVED,
         {press(ON_DELETE), release(ON_DIALOG_CANCEL)},
         {}},
        {"a release on the slot after CANCEL activates nothing",
         Slot::SAVED,
         {press(ON_DELETE), release(ON_DIALOG_CANCEL), release(ON_SLOT)},
         {}},
        // The dialog's choice starts on CANCEL; Left reaches DELETE, Right comes back.
        {"a choosing key cancels by default", Slot::SAVED, {press(ON_DELETE), act()}, {}},
        {"Left, then a choosing key deletes",
         Slot::SAVED,
         {press(ON_DELETE), act(Action::UI_LEFT), key(Key::SPACE)},
         {.file_kept = false, .text = "NEW GAME"}},
        {"Left, Right, then a choosing key cancels",
         Slot::SAVED,
         {press(ON_DELETE), act(Action::UI_LEFT), act(Action::UI_RIGHT), key(Key::ENTER)},
         {}},
        {"the pointer over DELETE selects it",
         Slot::SAVED,
         {press(ON_DELETE), motion(ON_DIALOG_DELETE), act()},
         {.file_kept = false, .text = "NEW GAME"}},
        // Every button by the keys: Up and Down through the slot, INSTRUCTIONS and CREDITS,
        // Right to a saved slot's delete button.
        {"Down selects INSTRUCTIONS", Slot::SAVED, {act(Action::UI_DOWN)}, {.selected = 1}},
        {"Down and a choosing key open the instructions",
         Slot::SAVED,
         {act(Action::UI_DOWN), act()},
         {.instructions = true, .selected = 1}},
        {"Up wraps round to CREDITS, Enter opens them",
         Slot::EMPTY,
         {act(Action::UI_UP), key(Key::ENTER)},
         {.credits = true, .selected = 2}},
        {"Right selects the delete button, a choosing key asks",
         Slot::SAVED,
         {act(Action::UI_RIGHT), act()},
         {.confirming = true, .delete_selected = true}},
        {"Left comes back to the slot",
         Slot::SAVED,
         {act(Action::UI_RIGHT), act(Action::UI_LEFT)},
         {}},
        {"an empty slot has no delete button to reach",
         Slot::EMPTY,
         {act(Action::UI_RIGHT), act()},
         {.switched = true}},
        {"the pointer over CREDITS selects it", Slot::SAVED, {motion(ON_CREDITS)}, {.selected = 2}},
        {"the pointer over the delete button selects it",
         Slot::SAVED,
         {motion(ON_DELETE)},
         {.hovered = true, .delete_selected = true}},
        // One Enter is one choice: its "ui_action" press asks, its key-down (the same stroke)
        // does not answer the dialog too.
        {"one Enter opens the dialog and leaves it open",
         Slot::SAVED,
         {act(Action::UI_RIGHT), stroke(act(), 9), stroke(key(Key::ENTER), 9)},
         {.confirming = true, .delete_selected = true}},
        {"the dialog ignores releases beside its buttons and presses on them",
         Slot::SAVED,
         {press(ON_DELETE), release(IN_DIALOG), release(ON_INSTRUCTIONS), press(ON_DIALOG_DELETE),
          motion(OUTSIDE)},
         {.confirming = true, .pressed = true}},
        // Hover.
        {"the pointer over the slot hovers it", Slot::SAVED, {motion(ON_SLOT)}, {.hovered = true}},
        {"leaving the slot ends the hover", Slot::SAVED, {motion(ON_SLOT), motion(OUTSIDE)}, {}},
        // The pages take every event while they show.
        {"the instructions take every event",
         Slot::SAVED,
         {release(ON_INSTRUCTIONS), act(), key(Key::SPACE), press(ON_SLOT), release(ON_SLOT),
          press(ON_DELETE), motion(ON_SLOT), release(ON_CREDITS)},
         {.instructions = true}},
        {"Escape closes the instructions, then the title takes input again",
         Slot::SAVED,
         {release(ON_INSTRUCTIONS), key(Key::ESCAPE), act()},
         {.switched = true}},
        {"the credits take every event",
         Slot::EMPTY,
         {release(ON_CREDITS), key(Key::ENTER), press(ON_DELETE), release(ON_INSTRUCTIONS)},
         {.credits = true}},
        {"CLOSE on the credits closes them",
         Slot::EMPTY,
         {release(ON_CREDITS), press({576, 550}), release({576, 550})},
         {}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put_slot(row.slot);
        host.switched_to.clear();
        // No real slot is -5, so a title that chose slot 0 can be told from one that left the
        // value alone; starting at 0 would hide the difference.
        SaveManager::active_slot = -5;
        auto title = make_started();
        std::string text_at_start = title->buttons.at(0).text;
        for (const InputEvent& e : row.events)
            title->handle_input(e);
        const Expect& x = row.expect;
        // The whole list is compared, so a second switch fails as much as a missing one. In the
        // row that chooses an already chosen slot, four events still leave just one "game".
        EXPECT_EQ(host.switched_to,
                  x.switched ? std::vector<std::string>{"game"} : std::vector<std::string>{});
        EXPECT_EQ(SaveManager::active_slot, x.switched ? 0 : -5);
        bool had_file = row.slot != Slot::EMPTY;
        EXPECT_EQ(host.data.exists(SAVE_FILE), had_file && x.file_kept);
        // A deletion and a new game over garbage both take the save file away, but just the second
        // leaves a backup.
        EXPECT_EQ(host.data.exists(BACKUP_FILE), x.backed_up);
        if (x.backed_up) {
            EXPECT_EQ(host.data.files[BACKUP_FILE], GARBAGE_SAVE);
        }
        EXPECT_EQ(title->confirming_delete, x.confirming);
        // Slot numbers start at 0, so -1 stands for no slot; the dialog must not leave the old
        // number behind when it closes.
        EXPECT_EQ(title->delete_slot, x.confirming ? 0 : -1);
        EXPECT_EQ(title->instructions_screen.is_open(), x.instructions);
        EXPECT_EQ(title->credits_screen.is_open(), x.credits);
        ASSERT_EQ(title->buttons.size(), 1u);
        EXPECT_EQ(title->buttons[0].is_pressed, x.pressed);
        EXPECT_EQ(title->buttons[0].is_hovered, x.hovered);
        EXPECT_EQ(title->buttons[0].text, x.text ? std::string(x.text) : text_at_start);
        EXPECT_EQ(title->selected_index, x.selected);
        EXPECT_EQ(title->delete_selected, x.delete_selected);
    }
}

TEST_F(TitleScreenTest, SlotButtonsFollowTheSaveAsItIsNow) {
    put_slot(Slot::EMPTY);
    auto empty = make_started();
    EXPECT_EQ(empty->buttons[0].text, "NEW GAME");
    EXPECT_TRUE(empty->buttons[0].is_new_game);

    put_slot(Slot::SAVED);
    auto saved = make_started();
    EXPECT_EQ(saved->buttons[0].text, "CONTINUE");
    EXPECT_FALSE(saved->buttons[0].is_new_game);
    ASSERT_TRUE(saved->slot_info[0].has_value());
    // 1700000000.5 is 22:13:20 UTC, and the text goes down to the minute, so the seconds are left
    // out.
    EXPECT_EQ(saved->slot_info[0]->formatted_time, "2023-11-14 22:13");

    put_slot(Slot::GARBAGE);
    EXPECT_EQ(make_started()->buttons[0].text, "NEW GAME");
}

TEST_F(TitleScreenTest, Layout) {
    put_slot(Slot::SAVED);
    auto title = make_started();
    // Centred on a screen 1152 wide: (1152 - 600) / 2 = 276. The three large buttons are 100 high
    // and 120 apart, at 200, 320 and 440.
    EXPECT_EQ(title->buttons[0].rect, (Rect{276, 200, 600, 100}));
    EXPECT_EQ(TitleScreen::delete_button_rect(0), (Rect{831, 205, 40, 40}));
    EXPECT_EQ(title->instructions_button_rect, (Rect{276, 320, 600, 100}));
    EXPECT_EQ(title->credits_button_rect, (Rect{276, 440, 600, 100}));
    // (1152 - 400) / 2 = 376 and, on a height of 608, (608 - 180) / 2 = 214. The dialog covers
    // parts of the slot and INSTRUCTIONS buttons, so input has to reach it first while it is open.
    EXPECT_EQ(TitleScreen::confirm_dialog_rect(), (Rect{376, 214, 400, 180}));
    EXPECT_EQ(TitleScreen::confirm_yes_rect(), (Rect{441, 324, 120, 50}));
    EXPECT_EQ(TitleScreen::confirm_no_rect(), (Rect{591, 324, 120, 50}));
    // The title lays itself out on the fixed screen, whatever the view.
    host.view = {800, 900};
    EXPECT_EQ(make_started()->buttons[0].rect, (Rect{276, 200, 600, 100}));
}

TEST_F(TitleScreenTest, RepaintsEveryFrameAndPulses) {
    auto title = make_started();
    int before = host.redraw_requests;
    title->update(0.25);
    title->update(0.5);
    EXPECT_EQ(host.redraw_requests, before + 2);
    EXPECT_DOUBLE_EQ(title->anim_time, 0.75);

    RecordingCanvas canvas;
    title->draw(canvas);
    const DrawOp* name = canvas.find_text("SWORD OF MIRETHUL");
    ASSERT_NE(name, nullptr);
    // The expected widths take a character as half the text size, so 17 characters at 48 are 24 *
    // 17 = 408 and the text starts at (1152 - 408) / 2 = 372.
    EXPECT_EQ(name->from, (Vec2{(1152 - 24.0 * 17) / 2, 100}));
    EXPECT_EQ(name->value, 48);
    // 1.5 is twice the 0.75 seconds on the clock, so alpha is about 0.7 + 0.3 * 0.997 = 0.999. The
    // sine keeps it between 0.4 and 1.0, so the name never fades out.
    EXPECT_DOUBLE_EQ(name->color.a, 0.7 + 0.3 * std::sin(1.5));
}

TEST_F(TitleScreenTest, PaintsThePreviewAndTheDeleteButton) {
    put_slot(Slot::SAVED);
    auto title = make_started();
    RecordingCanvas canvas;
    title->draw(canvas);
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_EQ(canvas.ops[0].kind, DrawOp::FILL);
    EXPECT_EQ(canvas.ops[0].color, Colors::BLACK);
    struct Line {
        std::string text;
        Vec2 baseline;
        int size;
        Color color;
    };
    // The slot's own lines start 20 inside the button (276 + 20 = 296). Centred ones start after
    // half the spare width: 21 characters at 12 make 252, so (1152 - 252) / 2 = 450. INSTRUCTIONS
    // is gray because the slot has the selection.
    for (const Line& l : {
             Line{"A Roguelike Adventure", {(1152 - 12.0 * 21) / 2, 145}, 24, Colors::GRAY},
             Line{"CONTINUE", {296, 230}, 24, Colors::WHITE},
             Line{"Lvl 3 | Depth 5 | 12 kills", {296, 256}, 18, Colors::LIGHT_GRAY},
             Line{"2023-11-14 22:13", {296, 280}, 14, Ui::DIM_GRAY},
             Line{"X", {843, 233}, 20, Colors::DARK_GRAY},
             // Capitals centred on the button's middle (cap height 21 at size 28 here).
             Line{"INSTRUCTIONS", {276 + (600 - 14.0 * 12) / 2, 320 + 60}, 28, Colors::GRAY},
             Line{"Tap a slot to play", {(1152 - 8.0 * 18) / 2, 568}, 16, Colors::DARK_GRAY},
         }) {
        const DrawOp* op = canvas.find_text(l.text);
        ASSERT_NE(op, nullptr) << l.text;
        EXPECT_EQ(op->from, l.baseline) << l.text;
        EXPECT_EQ(op->value, l.size) << l.text;
        EXPECT_EQ(op->color, l.color) << l.text;
    }
    // The selected slot: the lighter background and a pulsing gold outline.
    bool found_background = false;
    // Other fills are skipped by their rectangle. The flag is needed since, without a fill of
    // exactly this size, the colour check would not run at all.
    for (const auto& op : canvas.ops) {
        if (op.kind == DrawOp::FILL && op.rect == title->buttons[0].rect) {
            found_background = true;
            EXPECT_EQ(op.color, (Color{0.2, 0.2, 0.3, 1.0}));
        }
    }
    EXPECT_TRUE(found_background);
    EXPECT_EQ(canvas.find_text("DELETE SAVE?"), nullptr);

    // The pointer selects what it enters: the X turns indian red, then INSTRUCTIONS lights up
    // and the slot no longer does (one button looks selected, never two).
    title->handle_input(motion(ON_DELETE));
    // The canvas adds to what it holds, so old operations are cleared; otherwise a search could
    // find the X of the first paint, still dark gray.
    canvas.ops.clear();
    title->draw(canvas);
    EXPECT_EQ(canvas.find_text("X")->color, Colors::INDIAN_RED);
    title->handle_input(motion(ON_INSTRUCTIONS));
    canvas.ops.clear();
    title->draw(canvas);
    EXPECT_EQ(canvas.find_text("INSTRUCTIONS")->color, Colors::WHITE);
    EXPECT_EQ(canvas.find_text("CONTINUE")->color, Colors::GRAY);
}

TEST_F(TitleScreenTest, PaintsNewGameCentredAndTheDialogOnTop) {
    put_slot(Slot::EMPTY);
    auto title = make_started();
    RecordingCanvas canvas;
    title->draw(canvas);
    const DrawOp* label = canvas.find_text("NEW GAME");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->from, (Vec2{276 + (600 - 14.0 * 8) / 2, 200 + std::floor((100 + 21) / 2.0)}));
    EXPECT_EQ(canvas.find_text("X"), nullptr);

    put_slot(Slot::SAVED);
    title = make_started();
    title->handle_input(press(ON_DELETE));
    canvas.ops.clear();
    title->draw(canvas);
    auto texts = canvas.texts();
    // Gives the place in paint order, where a later text lies on top. A text that is missing gives
    // the size of the list.
    auto at = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) - texts.begin();
    };
    EXPECT_LT(at("Tap a slot to play"), at("DELETE SAVE?"));
    const DrawOp* heading = canvas.find_text("DELETE SAVE?");
    // Centred in the dialog: 12 characters at 14 make 168, so x is 376 + (400 - 168) / 2 = 492,
    // and 40 below the dialog's top at 214 gives 254.
    EXPECT_EQ(heading->from, (Vec2{376 + (400 - 14.0 * 12) / 2, 254}));
    EXPECT_EQ(heading->color, Colors::INDIAN_RED);
    EXPECT_EQ(canvas.find_text("Your save will be permanently deleted!")->from.y, 284);
    EXPECT_EQ(canvas.find_text("DELETE")->color, Colors::INDIAN_RED);
    // White marks the selected choice, which is CANCEL when the dialog opens, so a hasty Enter
    // deletes nothing.
    EXPECT_EQ(canvas.find_text("CANCEL")->color, Colors::WHITE);
}

TEST_F(TitleScreenTest, OpenPagePaintsOverEverythingWithTheTitleClock) {
    auto title = make_started();
    title->handle_input(release(ON_INSTRUCTIONS));
    title->update(2.0);
    RecordingCanvas canvas;
    title->draw(canvas);
    auto texts = canvas.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "CLOSE");
    // DumpState finds 0.0 here on a page that was not opened. Once the page is open and drawn the
    // value must be large, or the lower part of its text could not be reached.
    EXPECT_GT(title->instructions_screen.max_scroll, 4000);
    // Closing the page asks the title to repaint.
    int before = host.redraw_requests;
    title->handle_input(key(Key::ESCAPE));
    EXPECT_GT(host.redraw_requests, before);
    EXPECT_FALSE(title->instructions_screen.is_open());
}

TEST_F(TitleScreenTest, DumpState) {
    put_slot(Slot::SAVED);
    auto title = make_started();
    // The motion gives the hover, and the press opens the dialog without ending it, so the slot is
    // dumped as both hovered and pressed while the dialog waits.
    title->handle_input(motion(ON_SLOT));
    title->handle_input(press(ON_DELETE));
    nlohmann::json out;
    title->dump_state(out);
    const auto& t = out["title"];
    // Whole objects are compared, so a key added to the dump fails here too, while the order of
    // the keys does not matter.
    EXPECT_EQ(t["buttons"], nlohmann::json::parse(R"([{"text": "CONTINUE", "slot": 0,
        "is_new_game": false, "is_hovered": true, "is_pressed": true}])"));
    EXPECT_EQ(t["selected_index"], 0);
    EXPECT_EQ(t["confirming_delete"], true);
    EXPECT_EQ(t["delete_slot"], 0);
    EXPECT_EQ(t["instructions"], nlohmann::json::parse(R"({"open": false, "scroll_offset": 0.0,
        "max_scroll": 0.0, "is_dragging": false})"));
    EXPECT_EQ(t["credits"]["open"], false);
    EXPECT_EQ(title->screen_name(), "title");
}

}  // namespace

// The music keys work on the title and over its pages, and choose nothing there.
TEST_F(TitleScreenTest, MusicKeysTakeEffectAndChooseNothing) {
    auto title = make_started();
    title->handle_input(InputEvent::action_press(Action::UI_MUTE));
    EXPECT_TRUE(host.level.muted);
    title->instructions_screen.open();
    // The open page takes other input for itself, yet this key still gets through: the volume goes
    // to 90, the mute set above is lifted and the page stays open.
    title->handle_input(InputEvent::action_press(Action::UI_VOLUME_DOWN));
    EXPECT_EQ(host.level.volume, 90);
    EXPECT_FALSE(host.level.muted);
    EXPECT_TRUE(title->instructions_screen.is_open());
    EXPECT_TRUE(host.switched_to.empty());
}

// The title's hint fits the device: a tap on a touch screen, else a click or the Enter key,
// or the pad's A.
TEST_F(TitleScreenTest, TheHintFitsTheDevice) {
    struct Case {
        bool pad, touch;
        const char* hint;
    };
    // A pad in use outweighs a touch screen: the third row has both and expects the pad's hint.
    for (const Case& c : {Case{false, true, "Tap a slot to play"},
                          Case{false, false, "Click a slot or press Enter to play"},
                          Case{true, true, "Press A on a slot to play"}}) {
        // The rows share one host, so both values are written for each row, before its title is
        // made and drawn.
        host.held.set_pad_in_use(c.pad);
        host.held.set_touch_screen(c.touch);
        auto title = make_started();
        RecordingCanvas canvas;
        title->draw(canvas);
        const DrawOp* hint = canvas.find_text(c.hint);
        ASSERT_NE(hint, nullptr) << c.hint;
        EXPECT_EQ(hint->from.y, 568) << c.hint;
    }
}
