/*
 * Checks the text and behaviour of two scrolling pages, instructions and credits, against a fake
 * host and a canvas that records paint operations. Text tests pin which line index holds which
 * kind of line, because the layout tests turn those indexes into pixel positions. The
 * parameterised fixture runs the same opening, scrolling, dragging and closing checks on both
 * pages, and a second fixture checks where lines, icons, grid and scroll bar land. A page must be
 * opened and painted before its scroll range and button position mean anything, so nearly all
 * tests begin that way. The last tests rebind keys on the host and check the generated text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "ui/credits_screen.h"
#include "ui/instructions_screen.h"

namespace {

// ---- The text of both pages ----

TEST(LineKindTest, DecidesFromTheTextAlone) {
    struct Case {
        std::string text;
        LineKind kind;
    };
    // The empty line and the marker equal their own upper-case form and are under 20 characters,
    // so a plain heading test would claim them too: BLANK and MARKER must be decided before
    // HEADING. The 19 and 20 character rows fix the length limit.
    const std::vector<Case> cases = {
        {"", LineKind::BLANK},
        {"{{MONSTER_GRID}}", LineKind::MARKER},
        {"HOW TO PLAY", LineKind::HEADING},
        {"ABCDEFGHIJKLMNOPQRS", LineKind::HEADING},  // 19 characters
        {"ABCDEFGHIJKLMNOPQRST", LineKind::BODY},    // 20 characters
        {"1 - 2", LineKind::HEADING},                // no letters: its own upper-case form
        {"Thanks to the following...", LineKind::BODY},
        {"MUSIC!", LineKind::HEADING},
        {"Music", LineKind::BODY},
        {"  stairs", LineKind::BODY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_kind(c.text), c.kind) << '"' << c.text << '"';
}

// Walks the page by the table below. A section is a heading, one blank line, then paragraphs, and
// two blank lines part it from the next heading. Inserting or removing a line shifts the later
// indexes, which the pixel checks further down also use (33, 41, 62 and 95).
TEST(InstructionsTextTest, HasTheSectionsWhereThePageLaysThemOut) {
    const auto& lines = InstructionsScreen::INSTRUCTIONS;
    struct Section {
        size_t line;
        std::string heading;
        size_t body_lines;
    };
    const std::vector<Section> sections = {
        {1, "HOW TO PLAY", 2}, {7, "MOVEMENT", 3},    {15, "ACT BUTTON", 4}, {24, "COMBAT", 4},
        {33, "THE TEMPLE", 3}, {41, "STAIRS", 3},     {49, "CHESTS", 7},     {62, "GOLD", 4},
        {71, "SPELLS", 6},     {82, "PAUSE MENU", 4}, {90, "MONSTERS", 2},   {98, "TIPS", 5},
    };
    // The fixed indexes below reach up to 109, so the test stops here if the size differs.
    ASSERT_EQ(lines.size(), 110u);
    std::vector<size_t> headings;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (line_kind(lines[i]) == LineKind::HEADING)
            headings.push_back(i);
        if (line_kind(lines[i]) == LineKind::BODY) {
            EXPECT_LE(lines[i].size(), 46u) << "line " << i;
        }
        EXPECT_EQ(line_kind(lines[i]) == LineKind::MARKER, i == 95) << "line " << i;
    }
    ASSERT_EQ(headings.size(), sections.size());
    for (size_t s = 0; s < sections.size(); ++s) {
        const Section& sec = sections[s];
        EXPECT_EQ(headings[s], sec.line);
        EXPECT_EQ(lines[sec.line], sec.heading);
        EXPECT_EQ(lines[sec.line + 1], "") << sec.heading;
        if (sec.line > 1) {
            EXPECT_EQ(lines[sec.line - 1], "") << sec.heading;
            EXPECT_EQ(lines[sec.line - 2], "") << sec.heading;
        }
        // The section runs to the two blank lines before the next heading (or the farewell).
        size_t end = s + 1 < sections.size() ? sections[s + 1].line - 2 : 105;
        EXPECT_EQ(lines[end - 1].empty(), false) << sec.heading << " ends on a blank line";
        size_t body = 0;
        for (size_t i = sec.line + 2; i < end; ++i) {
            // The comparison adds 1 for a body line and 0 otherwise, so blank lines are not
            // counted, nor is the marker that ends the MONSTERS section.
            body += line_kind(lines[i]) == LineKind::BODY;
            // Paragraphs are one blank line apart, never two.
            EXPECT_FALSE(lines[i].empty() && lines[i + 1].empty()) << "line " << i;
        }
        EXPECT_EQ(body, sec.body_lines) << sec.heading;
    }
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(line_kind(lines[107]), LineKind::BODY);
    EXPECT_EQ(lines[105], "");
    EXPECT_EQ(lines[106], "");
    EXPECT_EQ(lines[108], "");
    EXPECT_EQ(lines[109], "");
}

// A list item starts with a dash and a space, and its continuation is indented by exactly two
// spaces. A continuation must directly follow an item or another continuation, so a blank line
// ends the item.
TEST(InstructionsTextTest, ListItemsAndTheirContinuations) {
    const auto& lines = InstructionsScreen::INSTRUCTIONS;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        EXPECT_EQ(line.starts_with("-"), line.starts_with("- ")) << "line " << i;
        if (line.starts_with(" ")) {
            EXPECT_TRUE(line.starts_with("  ") && line[2] != ' ') << "line " << i;
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(lines[i - 1].starts_with("- ") || lines[i - 1].starts_with("  "))
                << "line " << i << " continues no list item";
        }
    }
    // The five tips are list items.
    for (size_t i = 100; i <= 104; ++i)
        EXPECT_TRUE(lines[i].starts_with("- ")) << "line " << i;
}

TEST(CreditsTextTest, LinesHeadingsAndBlanks) {
    const auto& lines = CreditsScreen::CREDITS;
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[2], "CREDITS");
    EXPECT_EQ(lines[6], "Thanks to the following...");
    EXPECT_EQ(lines[10], "PLAYTESTERS");
    EXPECT_EQ(lines[16], "MUSIC");
    EXPECT_EQ(lines[24], "And you, the player.");
    for (size_t i = 0; i < lines.size(); ++i) {
        LineKind expected = LineKind::BLANK;
        if (i == 2 || i == 10 || i == 16)
            expected = LineKind::HEADING;
        else if (i == 6 || i == 12 || i == 18 || i == 24)
            expected = LineKind::BODY;
        EXPECT_EQ(line_kind(lines[i]), expected) << "line " << i;
    }
}

// ---- Page mechanics, once for both pages ----

struct PageKind {
    // Also becomes the suffix of the test's name through the generator in
    // INSTANTIATE_TEST_SUITE_P, so it may hold only letters, digits and underscores.
    // KeysAndThePadScroll compares it with "instructions" to choose a line height.
    std::string name;
    std::function<std::unique_ptr<ScrollPage>(Host&)> make;
    double max_scroll;  // at 1152 x 608
};

// Builds a fresh page for each test and counts its two callbacks. The helpers send events through
// handle_input, as a running program would, while tests read scroll_offset, is_dragging and
// glide_speed straight from the page.
class PageTest : public ::testing::TestWithParam<PageKind> {
  protected:
    void SetUp() override {
        // The page is made but left closed, so a test can check the closed state first. The
        // callbacks capture this fixture, which owns the page and so is there as long as the page
        // can call them.
        page = GetParam().make(host);
        page->set_callbacks([this] { ++closes; }, [this] { ++redraws; });
    }
    void open_and_paint() {
        page->open();
        paint();
    }
    void paint() {
        // Clearing first means that canvas.ops holds one frame only; otherwise a search could find
        // a line at the position it had before scrolling.
        canvas.ops.clear();
        page->draw(canvas, font, 0.0);
    }
    void send(const InputEvent& e) { page->handle_input(e); }
    void press(double x, double y) { send(InputEvent::mouse(InputType::MOUSE_PRESS, {x, y})); }
    void release(double x, double y) { send(InputEvent::mouse(InputType::MOUSE_RELEASE, {x, y})); }
    void motion(double x, double y) { send(InputEvent::mouse(InputType::POINTER_MOTION, {x, y})); }
    void wheel(InputType t) { send(InputEvent::mouse(t, {576, 300})); }
    // Members are destroyed in reverse order of declaration, so the page goes before the host it
    // was made with. Keep host declared above page.
    FakeHost host;
    RecordingCanvas canvas;
    Font font;
    std::unique_ptr<ScrollPage> page;
    int closes = 0;
    int redraws = 0;
};

// The page measures itself while drawing: max_scroll is 0 until the first paint, and the CLOSE
// rectangle follows the view size at the latest one. The button is 160 wide, centred, with its top
// 80 above the bottom edge: (1152 - 160) / 2 = 496 and 608 - 80 = 528.
TEST_P(PageTest, MaxScrollAndLayoutComeFromTheLastPaint) {
    EXPECT_EQ(page->max_scroll, 0);
    wheel(InputType::WHEEL_DOWN);  // closed: ignored
    page->open();
    wheel(InputType::WHEEL_DOWN);
    EXPECT_EQ(page->scroll_offset, 0) << "nothing to scroll before the first paint";
    paint();
    EXPECT_DOUBLE_EQ(page->max_scroll, GetParam().max_scroll);
    EXPECT_EQ(page->get_close_button_rect(), (Rect{496, 528, 160, 50}));
    const DrawOp* label = canvas.find_text("CLOSE");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->value, 24);

    host.view = {1000, 800};
    paint();
    EXPECT_EQ(page->get_close_button_rect(), (Rect{420, 720, 160, 50}));
    // The point (500, 550) lies inside the old rectangle but well above the new one, whose top is
    // at 720. Staying open shows that the hit test uses the repainted rectangle.
    release(500, 550);  // where CLOSE was at the old size
    EXPECT_TRUE(page->is_open());
    release(430, 730);
    EXPECT_FALSE(page->is_open());
}

// A wheel notch moves 40 pixels. Neither page's range is a multiple of 40 (792 is 19 notches and
// 32 pixels), so the last step has to be cut short to land exactly on the maximum. 200 notches
// make 8000 pixels, more than the longer page's 4119.34375.
TEST_P(PageTest, WheelStepsStopAtBothEnds) {
    open_and_paint();
    double max = page->max_scroll;
    wheel(InputType::WHEEL_UP);
    EXPECT_EQ(page->scroll_offset, 0);
    wheel(InputType::WHEEL_DOWN);
    wheel(InputType::WHEEL_DOWN);
    EXPECT_EQ(page->scroll_offset, 80);
    wheel(InputType::WHEEL_UP);
    EXPECT_EQ(page->scroll_offset, 40);
    for (int i = 0; i < 200; ++i)
        wheel(InputType::WHEEL_DOWN);
    EXPECT_EQ(page->scroll_offset, max);
    int before = redraws;
    wheel(InputType::WHEEL_DOWN);
    EXPECT_EQ(page->scroll_offset, max);
    // A notch at the end still asks for one redraw although the offset does not change.
    EXPECT_EQ(redraws, before + 1);
}

TEST_P(PageTest, DragFollowsThePointerAndHoldsAtTheEnds) {
    open_and_paint();
    // Starts away from both ends so that the drag has room either way. The page moves against the
    // pointer: from a press at 400, moving to 300 adds 100 and gives 300, and moving on to 450
    // gives 200 - 50 = 150.
    page->scroll_offset = 200;
    press(300, 400);
    EXPECT_TRUE(page->is_dragging);
    motion(300, 300);
    EXPECT_EQ(page->scroll_offset, 300);
    motion(300, 450);
    EXPECT_EQ(page->scroll_offset, 150);
    motion(300, 100000);
    EXPECT_EQ(page->scroll_offset, 0);
    motion(300, -100000);
    EXPECT_EQ(page->scroll_offset, page->max_scroll);
    release(300, 200);
    EXPECT_FALSE(page->is_dragging);
    EXPECT_TRUE(page->is_open());
    motion(300, 400);  // no drag any more
    EXPECT_EQ(page->scroll_offset, page->max_scroll);
    // Only the left button, the helper's default, is expected to start a drag; the right one must
    // leave the page alone.
    send(InputEvent::mouse(InputType::MOUSE_PRESS, {300, 400}, MouseButton::RIGHT));
    EXPECT_FALSE(page->is_dragging);
}

// CLOSE acts on release, so a drag that happens to end on the button must not close the page. Only
// vertical movement counts: the drag from (100, 544) to (576, 553) goes 476 pixels sideways but 9
// down and still closes, while 10 pixels up or down does not.
TEST_P(PageTest, ReleaseOnCloseClosesOnlyAfterATapOrAShortDrag) {
    struct Case {
        const char* what;
        Vec2 press;  // (-1, -1): no press
        Vec2 release;
        bool closes;
    };
    // CLOSE spans x from 496 to 656 and y from 528 to 578. The right and bottom edges lie outside
    // it, so releases at x = 656 and at y = 578 leave the page open.
    const std::vector<Case> cases = {
        {"press and release on CLOSE", {576, 553}, {576, 553}, true},
        {"release on CLOSE with no press", {-1, -1}, {500, 530}, true},
        {"drag of 9 px ending on CLOSE", {100, 544}, {576, 553}, true},
        {"drag of 10 px ending on CLOSE", {100, 543}, {576, 553}, false},
        {"drag of 10 px upward ending on CLOSE", {100, 563}, {576, 553}, false},
        {"release just outside CLOSE", {576, 553}, {656, 553}, false},
        {"release on CLOSE's bottom edge", {576, 553}, {576, 578}, false},
    };
    for (const auto& c : cases) {
        // Some cases close the page and others leave it open, so each one reopens and repaints it
        // and sets the counter back to 0.
        page->open();
        paint();
        closes = 0;
        if (c.press.x >= 0) {
            // A press on the button itself must not begin a drag, while a press elsewhere must.
            // Either way the release has to leave is_dragging false.
            press(c.press.x, c.press.y);
            EXPECT_EQ(page->is_dragging, !page->get_close_button_rect().contains(c.press))
                << c.what;
        }
        release(c.release.x, c.release.y);
        EXPECT_EQ(!page->is_open(), c.closes) << c.what;
        EXPECT_EQ(closes, c.closes ? 1 : 0) << c.what;
        EXPECT_FALSE(page->is_dragging) << c.what;
    }
}

// A touch drag event carries its movement since the last one, so the offset changes by minus its
// vertical part and the sideways 25 is ignored. No press comes first: -120 gives 120, then +50
// gives 70, and larger movements stop at the ends.
TEST_P(PageTest, TouchDragMovesTheOffsetByItsVerticalMovement) {
    open_and_paint();
    send(InputEvent::touch_drag({300, 300}, {25, -120}));
    EXPECT_EQ(page->scroll_offset, 120);
    send(InputEvent::touch_drag({300, 300}, {0, 50}));
    EXPECT_EQ(page->scroll_offset, 70);
    send(InputEvent::touch_drag({300, 300}, {0, 1000}));
    EXPECT_EQ(page->scroll_offset, 0);
    send(InputEvent::touch_drag({300, 300}, {0, -100000}));
    EXPECT_EQ(page->scroll_offset, page->max_scroll);
}

// A flick (a quick finger drag let go of while moving) carries the page on, slower and slower,
// until it stops; a touch stops it at once; a slow drag, a drag held still before the lift
// and the mouse's drag leave the page where the finger left it.
TEST_P(PageTest, AFlickGlidesOnUntilItStopsOrIsTouched) {
    constexpr double FRAME = 1.0 / 60.0;
    // Plays a finger drag frame by frame: one movement, then one update, so the page can tell
    // speed from distance over time. With -30 a frame at 60 frames a second that is 1800 pixels a
    // second, and with -2 it is 120. The optional pause runs updates without movement before the
    // lift, about a dozen frames for 0.2 seconds.
    auto flick = [&](double dy_per_frame, int frames, double still_before_lift) {
        page->scroll_offset = 0;
        press(576, 400);
        for (int i = 0; i < frames; ++i) {
            send(InputEvent::touch_drag({576, 400}, {0, dy_per_frame}));
            page->update(FRAME);
        }
        for (double t = 0; t < still_before_lift; t += FRAME)
            page->update(FRAME);
        release(576, 400);
    };
    open_and_paint();
    // The credits page is the tighter one with a range of 792. The lift comes at 180, which leaves
    // 612 pixels, enough for the glide of more than 300 expected below.
    ASSERT_GT(page->max_scroll, 780);  // room for the whole glide below

    flick(-30, 6, 0);  // 1800 px a second upward: the page moves on down
    const double lifted_at = page->scroll_offset;
    EXPECT_DOUBLE_EQ(lifted_at, 180);
    EXPECT_GT(page->glide_speed, 1000);
    double last = lifted_at;
    for (int i = 0; i < 10; ++i) {
        page->update(FRAME);
        EXPECT_GT(page->scroll_offset, last) << "frame " << i;
        last = page->scroll_offset;
    }
    // The limit of 600 frames, ten seconds of page time, keeps a glide that never stops from
    // hanging the test; the check after the loop then reports it.
    for (int i = 0; i < 600 && page->glide_speed != 0; ++i)
        page->update(FRAME);
    EXPECT_EQ(page->glide_speed, 0) << "the glide never ends";
    EXPECT_GT(page->scroll_offset, lifted_at + 300);
    EXPECT_LT(page->scroll_offset, lifted_at + 1200);

    // A touch while gliding holds the page there.
    flick(-30, 6, 0);
    page->update(FRAME);
    press(576, 300);
    const double held = page->scroll_offset;
    EXPECT_EQ(page->glide_speed, 0);
    // One more update after the press shows that the glide is really over and not just paused for
    // the frame of the touch.
    page->update(FRAME);
    EXPECT_EQ(page->scroll_offset, held);
    release(576, 300);

    // No glide after a slow drag, a drag held still before the lift, or the mouse.
    flick(-2, 30, 0);
    EXPECT_EQ(page->glide_speed, 0) << "a slow drag";
    flick(-30, 6, 0.2);
    EXPECT_EQ(page->glide_speed, 0) << "held still";
    // The mouse moves 200 pixels within one frame, far faster than the flick, and still must not
    // start a glide. What matters is that the movement came as pointer motion and not as a touch
    // drag.
    page->scroll_offset = 0;
    press(576, 400);
    motion(576, 200);
    page->update(FRAME);
    release(576, 200);
    EXPECT_EQ(page->glide_speed, 0) << "the mouse";
    EXPECT_EQ(page->scroll_offset, 200);

    // A glide stops at the end of the page, and on closing.
    page->scroll_offset = page->max_scroll - 50;
    press(576, 400);
    send(InputEvent::touch_drag({576, 400}, {0, -30}));
    page->update(FRAME);
    release(576, 400);
    for (int i = 0; i < 5; ++i)
        page->update(FRAME);
    EXPECT_EQ(page->scroll_offset, page->max_scroll);
    EXPECT_EQ(page->glide_speed, 0);
}

// The keyboard and the pad scroll as the wheel does, each key from where the last left off.
TEST_P(PageTest, KeysAndThePadScroll) {
    open_and_paint();
    const double max = page->max_scroll;
    // A view of 608 less the margins (200) and a line.
    const double line = GetParam().name == "instructions" ? InstructionsScreen::LINE_HEIGHT
                                                          : CreditsScreen::LINE_HEIGHT;
    // One page step is the visible text height less one line, so a line stays in sight between
    // steps: 408 - 34 = 374 for instructions and 408 - 40 = 368 for credits. The min covers a page
    // whose whole range is shorter than a step.
    const double page_step = std::min(max, 408.0 - line);
    struct Row {
        const char* name;
        InputEvent event;
        double offset_after;
    };
    // The rows run in order on one page, and each expected offset builds on the row before it.
    // Reordering them or adding one in the middle changes the later values; Page Up returns to 0
    // only because Page Down has just moved one step from the top.
    const Row rows[] = {
        {"Up at the top", InputEvent::action_press(Action::UI_UP), 0},
        {"Down", InputEvent::action_press(Action::UI_DOWN), 40},
        {"Down held (repeat)", InputEvent::action_press(Action::UI_DOWN, true), 80},
        {"Up", InputEvent::action_press(Action::UI_UP), 40},
        {"Home", InputEvent::key_down(Key::HOME), 0},
        {"Page Down", InputEvent::key_down(Key::PAGE_DOWN), page_step},
        {"Page Up", InputEvent::key_down(Key::PAGE_UP), 0},
        {"Space", InputEvent::key_down(Key::SPACE), page_step},
        {"End", InputEvent::key_down(Key::END), max},
        {"Page Down at the end", InputEvent::key_down(Key::PAGE_DOWN), max},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        send(row.event);
        EXPECT_DOUBLE_EQ(page->scroll_offset, row.offset_after);
    }
    EXPECT_TRUE(page->is_open());
}

TEST_P(PageTest, EscapeClosesAndNoOtherKeyScrollsOrCloses) {
    open_and_paint();
    page->scroll_offset = 80;
    // Starting from 80 leaves room to move both ways, so a key that scrolled by mistake would
    // show. Letting go of Escape is in the list because only pressing it closes the page.
    for (const InputEvent& e :
         {InputEvent::action_press(Action::UI_ACTION), InputEvent::key_down(Key::ENTER),
          InputEvent::key_down(Key::S), InputEvent::key_up(Key::ESCAPE),
          InputEvent::action_press(Action::UI_LEFT)}) {
        send(e);
    }
    EXPECT_TRUE(page->is_open());
    EXPECT_EQ(page->scroll_offset, 80);
    send(InputEvent::key_down(Key::ESCAPE));
    EXPECT_FALSE(page->is_open());
    EXPECT_EQ(closes, 1);
    send(InputEvent::key_down(Key::ESCAPE));  // closed: ignored
    EXPECT_EQ(closes, 1);
}

// Escape closes the page in the middle of a drag, with no release. Opening must therefore clear
// both the offset and the drag itself, and asks for exactly one redraw.
TEST_P(PageTest, EveryOpeningStartsAtTheTop) {
    open_and_paint();
    press(300, 400);
    motion(300, 200);
    EXPECT_GT(page->scroll_offset, 0);
    send(InputEvent::key_down(Key::ESCAPE));
    int before = redraws;
    page->open();
    EXPECT_EQ(page->scroll_offset, 0);
    EXPECT_FALSE(page->is_dragging);
    EXPECT_EQ(redraws, before + 1);
    motion(300, 0);  // the old drag does not carry over
    EXPECT_EQ(page->scroll_offset, 0);
}

// This page never gets set_callbacks. Opening, scrolling and closing each report to a callback
// elsewhere in these tests, so here all three must cope with having none.
TEST_P(PageTest, WorksWithoutCallbacks) {
    auto bare = GetParam().make(host);
    bare->open();
    bare->draw(canvas, font, 0);
    bare->handle_input(InputEvent::mouse(InputType::WHEEL_DOWN, {0, 0}));
    bare->handle_input(InputEvent::key_down(Key::ESCAPE));
    EXPECT_FALSE(bare->is_open());
}

TEST_P(PageTest, ClosedPagePaintsNothing) {
    paint();
    EXPECT_TRUE(canvas.ops.empty());
}

TEST_P(PageTest, ParchmentOrItsFlatColourFillsTheView) {
    open_and_paint();
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_EQ(canvas.ops[0].kind, DrawOp::TEXTURE_RECT);
    EXPECT_EQ(canvas.ops[0].name, "assets/parchment.png");
    EXPECT_EQ(canvas.ops[0].rect, (Rect{0, 0, 1152, 608}));

    host.res.missing.insert("assets/parchment.png");
    // A new page is made after the picture is marked missing, since the fixture's page has already
    // painted with it.
    auto plain = GetParam().make(host);
    plain->open();
    canvas.ops.clear();
    plain->draw(canvas, font, 0);
    EXPECT_EQ(canvas.ops[0].kind, DrawOp::FILL);
    EXPECT_EQ(canvas.ops[0].rect, (Rect{0, 0, 1152, 608}));
    EXPECT_EQ(canvas.ops[0].color, (Color{0.85, 0.75, 0.55, 1.0}));
}

TEST_P(PageTest, CloseButtonPulsesOnlyUnderThePointer) {
    open_and_paint();
    // Collects the opacity of the line operations in the frame. The border of CLOSE gives four,
    // one for each side, and the size checks below fail if the page draws other lines.
    auto border_alphas = [&] {
        std::vector<double> alphas;
        for (const auto& op : canvas.ops) {
            if (op.kind == DrawOp::LINE)
                alphas.push_back(op.color.a);
        }
        return alphas;
    };
    host.pointer = {10, 10};
    canvas.ops.clear();
    page->draw(canvas, font, 1.0);
    auto plain = border_alphas();
    ASSERT_EQ(plain.size(), 4u);
    host.pointer = {576, 553};
    canvas.ops.clear();
    // Both frames are drawn at time 1.0 so that only the pointer differs between them. Under the
    // pointer the border's opacity is 0.7 + 0.3 * sin(4), about 0.47.
    page->draw(canvas, font, 1.0);
    auto hovered = border_alphas();
    ASSERT_EQ(hovered.size(), 4u);
    EXPECT_DOUBLE_EQ(hovered[0], 0.7 + 0.3 * std::sin(4.0));
    EXPECT_NE(plain[0], hovered[0]);
}

INSTANTIATE_TEST_SUITE_P(BothPages, PageTest,
                         ::testing::Values(PageKind{"instructions",
                                                    [](Host& h) -> std::unique_ptr<ScrollPage> {
                                                        return std::make_unique<InstructionsScreen>(
                                                            h);
                                                    },
                                                    4119.34375},
                                           PageKind{"credits",
                                                    [](Host& h) -> std::unique_ptr<ScrollPage> {
                                                        return std::make_unique<CreditsScreen>(h);
                                                    },
                                                    792}),
                         [](const auto& info) { return info.param.name; });

// ---- Each page's own layout ----

class PageLayoutTest : public ::testing::Test {
  protected:
    // Sets the offset directly, without going through events. Tests paint once at 0 before they
    // scroll, because the page's scroll range is 0 until a first paint has measured it.
    template <typename P>
    void paint(P& page, double offset) {
        page.scroll_offset = offset;
        canvas.ops.clear();
        page.draw(canvas, font, 0.0);
    }
    // Finds the scroll bar by its left edge, 30 pixels in from the right of the view. The fills
    // come back in paint order: first the track, then the thumb. An empty result means that no bar
    // was painted.
    std::vector<Rect> indicator(double view_width) const {
        std::vector<Rect> out;
        for (const auto& op : canvas.ops) {
            if (op.kind == DrawOp::FILL && op.rect.x == view_width - 30)
                out.push_back(op.rect);
        }
        return out;
    }
    // Texts painted in the text colours of the pages (the CLOSE label excluded).
    std::vector<const DrawOp*> page_texts() const {
        std::vector<const DrawOp*> out;
        for (const auto& op : canvas.ops) {
            if (op.kind == DrawOp::TEXT && op.name != "CLOSE")
                out.push_back(&op);
        }
        return out;
    }

    FakeHost host;
    RecordingCanvas canvas;
    Font font;
};

TEST_F(PageLayoutTest, InstructionsAtTheTopShowOnlyTheHeaderPicture) {
    InstructionsScreen page(host);
    page.open();
    paint(page, 0);
    // The first text line has its baseline at 597.34375, below the content area, which ends at
    // 508. At offset 0 there is room for the picture alone.
    EXPECT_TRUE(page_texts().empty());
    ASSERT_EQ(canvas.count(DrawOp::TEXTURE_RECT, "assets/instructions.png"), 1u);
    for (const auto& op : canvas.ops) {
        if (op.name == "assets/instructions.png") {
            EXPECT_EQ(op.rect, (Rect{80, 10, 992, 547.34375}));
        }
    }
    auto bar = indicator(1152);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0], (Rect{1122, 120, 8, 368}));
    // The thumb takes the share of the 368 pixel track that the visible 408 pixels take of the
    // whole content. At full scroll its bottom must meet the bottom of the track, 120 + 368 = 488.
    EXPECT_DOUBLE_EQ(bar[1].h, 368.0 * 408.0 / (408.0 + 4119.34375));
    EXPECT_EQ(bar[1].y, 120);

    paint(page, page.max_scroll);
    bar = indicator(1152);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_DOUBLE_EQ(bar[1].y + bar[1].h, 120 + 368);
    EXPECT_EQ(canvas.count(DrawOp::TEXTURE_RECT, "assets/instructions.png"), 0u);
}

TEST_F(PageLayoutTest, InstructionsLinesHeadingsAndIcons) {
    InstructionsScreen page(host);
    page.open();
    paint(page, 0);
    // "THE TEMPLE" (line 33) has its baseline at 597.34375 + 33 * 34 - offset; bring it to 300.
    double offset = 597.34375 + 33 * 34 - 300;
    paint(page, offset);
    const DrawOp* heading = canvas.find_text("THE TEMPLE");
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(heading->from.y, 300);
    EXPECT_EQ(heading->value, 32);
    EXPECT_EQ(heading->color, ScrollPage::HEADING_COLOR);
    double text_width = 16.0 * 10;  // the recording canvas: 0.5 * size per character
    // A heading and its icon are centred as one block: 160 of text, a gap of 8 and 32 of icon make
    // 200, so the text starts at 476 and the icon at 644. The icon's top is 28 above the text's
    // baseline.
    EXPECT_DOUBLE_EQ(heading->from.x, (1152 - (text_width + 8 + 32)) / 2);
    bool icon_found = false;
    for (const auto& op : canvas.ops) {
        if (op.name == "assets/temple.png") {
            icon_found = true;
            EXPECT_EQ(op.rect, (Rect{heading->from.x + text_width + 8, 272, 32, 32}));
        }
    }
    EXPECT_TRUE(icon_found);

    const DrawOp* body = canvas.find_text(std::string(InstructionsScreen::INSTRUCTIONS[35]));
    ASSERT_NE(body, nullptr);
    EXPECT_DOUBLE_EQ(body->from.y, 300 + 2 * 34);
    EXPECT_EQ(body->value, 24);
    EXPECT_EQ(body->color, ScrollPage::BODY_COLOR);
    EXPECT_DOUBLE_EQ(body->from.x,
                     (1152 - 12.0 * double(InstructionsScreen::INSTRUCTIONS[35].size())) / 2);

    // Painted lines run from 34 above the content area to its bottom.
    for (const DrawOp* t : page_texts()) {
        EXPECT_GE(t->from.y, 100 - 34) << t->name;
        EXPECT_LE(t->from.y, 508) << t->name;
    }
    const DrawOp* heading_above = canvas.find_text("STAIRS");  // line 41: 300 + 272
    EXPECT_EQ(heading_above, nullptr);
}

TEST_F(PageLayoutTest, OnlyFourHeadingsCarryAnIcon) {
    InstructionsScreen page(host);
    for (std::string_view line : InstructionsScreen::INSTRUCTIONS) {
        if (line_kind(line) != LineKind::HEADING)
            continue;
        Texture icon = page._get_header_tile(line);
        bool expected =
            line == "THE TEMPLE" || line == "STAIRS" || line == "CHESTS" || line == "GOLD";
        EXPECT_EQ(icon != nullptr, expected) << line;
    }
    EXPECT_EQ(page._get_header_tile("CHESTS")->name, "assets/chest.png");
    EXPECT_EQ(page._get_header_tile("STAIRS")->name, "assets/stairs.png");
    EXPECT_EQ(page._get_header_tile("GOLD")->name, "assets/gold.png");

    // A missing icon leaves its heading centred alone.
    host.res.missing.insert("assets/gold.png");
    // The page is made after the picture is marked missing. Without an icon GOLD is centred by its
    // own 64 pixels and starts at 544; reserving the icon's space would put it at 524.
    InstructionsScreen plain(host);
    plain.open();
    paint(plain, 0);
    paint(plain, 597.34375 + 62 * 34 - 300);
    const DrawOp* gold = canvas.find_text("GOLD");
    ASSERT_NE(gold, nullptr);
    EXPECT_DOUBLE_EQ(gold->from.x, (1152 - 16.0 * 4) / 2);
}

TEST_F(PageLayoutTest, MonsterGridRowsColumnsAndCulling) {
    InstructionsScreen page(host);
    page.open();
    paint(page, 0);
    // The grid's top is where line 95 would stand: 597.34375 + 95 * 34 - offset; bring it to 150.
    double grid_top = 597.34375 + 95 * 34;
    host.res.missing.insert("assets/werebear.png");
    InstructionsScreen sparse(host);
    sparse.open();
    paint(sparse, 0);
    paint(sparse, grid_top - 150);
    // Four columns 180 apart, placed evenly about the middle of the view at 576. The eleven names
    // fill rows of 4, 4 and 3, with the rows 90 apart.
    const double centres[] = {306, 486, 666, 846};
    for (size_t i = 0; i < 11; ++i) {
        std::string name(InstructionsScreen::MONSTER_NAMES[i]);
        const DrawOp* label = canvas.find_text(name);
        ASSERT_NE(label, nullptr) << name;
        double top = 150 + double(i / 4) * 90;
        EXPECT_DOUBLE_EQ(label->from.y, top + 64) << name;
        EXPECT_DOUBLE_EQ(label->from.x, centres[i % 4] - 8.0 * double(name.size()) / 2) << name;
        EXPECT_EQ(label->value, 16);
        std::string path = "assets/" + name + ".png";
        // The prefix "assets/" is 7 characters long, so index 7 is the first letter of the name,
        // and only that letter is lowered to get the picture's file name.
        path[7] = char(std::tolower(path[7]));
        size_t pictures = canvas.count(DrawOp::TEXTURE_RECT, path);
        // A monster without its picture keeps its place and its name; only the picture is left
        // out.
        EXPECT_EQ(pictures, name == "Werebear" ? 0u : 1u) << name;
    }
    // Lines after the marker follow the grid's 290 pixels.
    const DrawOp* tips = canvas.find_text("TIPS");
    ASSERT_NE(tips, nullptr);
    EXPECT_DOUBLE_EQ(tips->from.y, 150 + 290 + 2 * 34);

    // The first row ends 48 px below its top: at top 51 it is skipped, at top 52 drawn.
    paint(sparse, grid_top - 51);
    EXPECT_EQ(canvas.find_text("Slime"), nullptr);
    EXPECT_NE(canvas.find_text("Skeleton"), nullptr);
    paint(sparse, grid_top - 52);
    EXPECT_NE(canvas.find_text("Slime"), nullptr);
}

TEST_F(PageLayoutTest, CreditsLinesAtTheTopAndAtTheEnd) {
    CreditsScreen page(host);
    page.open();
    paint(page, 0);
    struct Expected {
        const char* text;
        double y;
        int size;
        Color color;
    };
    for (const Expected& e : {
             Expected{"CREDITS", 180, 32, ScrollPage::HEADING_COLOR},
             Expected{"Thanks to the following...", 340, 24, ScrollPage::BODY_COLOR},
             Expected{"PLAYTESTERS", 500, 32, ScrollPage::HEADING_COLOR},
         }) {
        const DrawOp* op = canvas.find_text(e.text);
        ASSERT_NE(op, nullptr) << e.text;
        EXPECT_EQ(op->from.y, e.y) << e.text;
        EXPECT_EQ(op->value, e.size) << e.text;
        EXPECT_EQ(op->color, e.color) << e.text;
        EXPECT_DOUBLE_EQ(op->from.x, (1152 - 0.5 * e.size * std::string(e.text).size()) / 2);
    }
    // The next line with text is 12, at 100 + 12 * 40 = 580, below the content area. Blank lines
    // paint no text, so three is the full count.
    EXPECT_EQ(page_texts().size(), 3u);
    auto bar = indicator(1152);
    ASSERT_EQ(bar.size(), 2u);
    // The 30 lines of 40 make 1200 pixels of content, so the thumb is 368 * 408 / 1200 = 125.12.
    EXPECT_DOUBLE_EQ(bar[1].h, 125.12);

    paint(page, 792);
    // Line 24 at 100 - 792 + 960; the lines before 19 are above the painted band.
    const DrawOp* last = canvas.find_text("And you, the player.");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->from.y, 268);
    EXPECT_EQ(canvas.find_text("MUSIC"), nullptr);  // line 16 at y = -52
    EXPECT_EQ(canvas.find_text(std::string(CreditsScreen::CREDITS[18])), nullptr);  // y = 28
}

TEST_F(PageLayoutTest, TallViewHasNothingToScroll) {
    CreditsScreen page(host);
    page.set_callbacks(nullptr, nullptr);
    // With margins of 200 a view of 1400 shows 1200 pixels, exactly the height of the credits.
    // This is the smallest view with no scroll range, so the bar disappears and wheel, touch and
    // mouse drags must all leave the offset at 0.
    host.view = {1152, 1400};
    page.open();
    paint(page, 0);
    EXPECT_EQ(page.max_scroll, 0);
    EXPECT_TRUE(indicator(1152).empty());
    page.handle_input(InputEvent::mouse(InputType::WHEEL_DOWN, {576, 300}));
    page.handle_input(InputEvent::touch_drag({576, 300}, {0, -200}));
    page.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, {576, 300}));
    page.handle_input(InputEvent::mouse(InputType::POINTER_MOTION, {576, 100}));
    EXPECT_EQ(page.scroll_offset, 0);
}

}  // namespace

namespace {

// The section layout every form of the page's text keeps.
void expect_layout(const std::array<std::string, 110>& lines) {
    std::array<std::string_view, 110> views;
    for (size_t i = 0; i < lines.size(); ++i)
        views[i] = lines[i];
    std::vector<size_t> headings;
    for (size_t i = 0; i < views.size(); ++i) {
        if (line_kind(views[i]) == LineKind::HEADING)
            headings.push_back(i);
        if (line_kind(views[i]) == LineKind::BODY) {
            EXPECT_LE(views[i].size(), 46u) << "line " << i << ": " << views[i];
        }
        // Blank lines stay blank, text lines stay text, and each line keeps its kind.
        EXPECT_EQ(line_kind(views[i]), line_kind(InstructionsScreen::INSTRUCTIONS[i]))
            << "line " << i << ": " << views[i];
    }
}

}  // namespace

// The page names the keys bound: the written text for the defaults, the bound keys' names
// otherwise, every line where the layout wants it.
TEST(InstructionsTextTest, NamesTheKeysBound) {
    FakeHost host;
    // With no entry in bound_keys the default keys apply, and the generated text must equal the
    // written text character for character.
    std::array<std::string, 110> defaults = InstructionsScreen::text_for_keys(host);
    for (size_t i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(defaults[i], InstructionsScreen::INSTRUCTIONS[i]) << "line " << i;

    host.bound_keys[Action::UI_UP] = {"W"};
    host.bound_keys[Action::UI_LEFT] = {"A"};
    host.bound_keys[Action::UI_DOWN] = {"X", "Keypad 2"};
    host.bound_keys[Action::UI_RIGHT] = {"D"};
    host.bound_keys[Action::UI_ACTION] = {"Return", "G", "Left Shift", "Keypad Enter"};
    host.bound_keys[Action::UI_FLEE] = {"Right Shift"};
    host.bound_keys[Action::UI_SPELLS] = {"Q"};
    host.bound_keys[Action::UI_PAUSE] = {"P"};
    host.bound_keys[Action::UI_MUTE] = {"Keypad 0"};
    host.bound_keys[Action::UI_VOLUME_DOWN] = {"Page Down"};
    host.bound_keys[Action::UI_VOLUME_UP] = {"Page Up"};
    std::array<std::string, 110> rebound = InstructionsScreen::text_for_keys(host);
    expect_layout(rebound);
    EXPECT_EQ(rebound[9], "Walk with W A X D (up left down right)");
    EXPECT_EQ(rebound[17], "The ACT button, Space, Enter, G, Left Shift");
    // A long key name calls for shorter wording. The form used for short names, "To flee, press
    // ..., B on a gamepad, or ACT,", would come to 51 characters with Right Shift, over the limit
    // of 46.
    EXPECT_EQ(rebound[29], "To flee: Right Shift, B on a pad, or ACT,");
    EXPECT_EQ(rebound[73], "Q, Y on a gamepad or the SPELLS button");
    EXPECT_EQ(rebound[84], "P, Start on a gamepad or the menu");
    EXPECT_EQ(rebound[87], "Music keys: Keypad 0, Page Down, Page Up");

    // The page shows what was bound when it was made.
    InstructionsScreen page(host);
    // The text is worked out when the page is made, so a page that exists before a rebinding has
    // to be made again to show the new keys.
    EXPECT_EQ(page.lines, rebound);
}

// Every key bound to a walking direction is named: rebinding one key keeps the others that
// still walk on the page, the keypad as one.
TEST(InstructionsTextTest, NamesEveryWalkingKeyStillBound) {
    struct Case {
        const char* name;
        std::map<Action, std::vector<std::string>> keys;
        std::string walk;
        std::string more;
    };
    const std::vector<Case> cases = {
        {"up moved to W, Up kept",
         {{Action::UI_UP, {"W", "Up"}}},
         "Walk with W Left Down Right",
         "also Up, H J L Y U B N, the keypad or the pad"},
        {"only the four arrows",
         {{Action::UI_UP, {"Up"}},
          {Action::UI_DOWN, {"Down"}},
          {Action::UI_LEFT, {"Left"}},
          {Action::UI_RIGHT, {"Right"}},
          {Action::UI_UP_LEFT, {}},
          {Action::UI_UP_RIGHT, {}},
          {Action::UI_DOWN_LEFT, {}},
          {Action::UI_DOWN_RIGHT, {}}},
         "Walk with Up Left Down Right",
         "or the pad; two keys at once walk diagonally."},
        {"a named key beside the letters",
         {{Action::UI_UP, {"W", "Left Shift"}}, {Action::UI_UP_LEFT, {"Q"}}},
         "Walk with W Left Down Right",
         "also Left Shift, H J L Q U B N, the keypad"},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps one case's bindings out of the next.
        FakeHost host;
        for (const auto& [action, names] : c.keys)
            host.bound_keys[action] = names;
        const auto lines = InstructionsScreen::text_for_keys(host);
        expect_layout(lines);
        EXPECT_EQ(lines[9], c.walk) << c.name;
        EXPECT_EQ(lines[10], c.more) << c.name;
    }
}

// A second key of the act, flee or music actions is named too, never dropped.
TEST(InstructionsTextTest, NamesEveryKeyOfTheOtherActions) {
    FakeHost host;
    const auto defaults = InstructionsScreen::text_for_keys(host);
    // The written text names the defaults: Keypad Enter and the keypad's - and + included.
    EXPECT_NE(defaults[18].find("Keypad Enter"), std::string::npos);
    EXPECT_NE(defaults[87].find("Keypad -"), std::string::npos);
    EXPECT_NE(defaults[87].find("Keypad +"), std::string::npos);

    host.bound_keys[Action::UI_ACTION] = {"Return", "G", "Left Shift", "Keypad Enter"};
    host.bound_keys[Action::UI_FLEE] = {"F", "R"};
    host.bound_keys[Action::UI_VOLUME_UP] = {"=", "Page Up"};
    const auto lines = InstructionsScreen::text_for_keys(host);
    expect_layout(lines);
    EXPECT_EQ(lines[17], "The ACT button, Space, Enter, G, Left Shift");
    EXPECT_EQ(lines[18], "Keypad Enter or pad A acts where you stand:");
    // Two short names joined by a slash still fit the longer wording at 43 characters, so the line
    // keeps "press" and "gamepad".
    EXPECT_EQ(lines[29], "To flee, press F/R, B on a gamepad, or ACT,");
    EXPECT_NE(lines[87].find("=/Page Up"), std::string::npos) << lines[87];
}

// Each kind's few words stand under its name in the monster grid.
TEST(InstructionsTextTest, TheGridShowsEachKindsWords) {
    FakeHost host;
    RecordingCanvas canvas;
    InstructionsScreen page(host);
    page.open();
    const Font font = host.res.load_font("fonts/alagard.ttf");
    // This first paint sets the scroll range before the offset is moved by hand.
    page.draw(canvas, font, 0.0);
    // Brings the top of the grid to 150. The names then stand at 214, 304 and 394 with their words
    // 16 lower, the last at 410, so all three rows fit above 508 and one paint shows every kind.
    page.scroll_offset = 597.34375 + 95 * 34 - 150;
    canvas.ops.clear();
    page.draw(canvas, font, 0.0);
    for (size_t i = 0; i < ENEMY_DATA.size(); ++i) {
        const DrawOp* name = canvas.find_text(ENEMY_DATA[i].name);
        const DrawOp* words = canvas.find_text(ENEMY_DATA[i].description);
        ASSERT_NE(name, nullptr) << ENEMY_DATA[i].name;
        ASSERT_NE(words, nullptr) << ENEMY_DATA[i].name;
        EXPECT_DOUBLE_EQ(words->from.y, name->from.y + 16) << ENEMY_DATA[i].name;
    }
}
