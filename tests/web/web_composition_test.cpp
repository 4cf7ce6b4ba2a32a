/*
 * Checks how the page's layout numbers become a canvas arrangement and how canvas points map back
 * to the game's view. The six numbers first pass through checked(), which turns implausible ones
 * into an empty layout; update() then picks the arrangement from the layout and from whether
 * buttons show, and reports whether anything changed. Size, offset, pieces and to_view() follow
 * from the last update, so the order of the calls within a test matters.
 */
#include "platform/web/web_composition.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

using Kind = WebComposition::Kind;

// An upright 390 x 844 phone as the page reports it: 60 CSS px buttons, 10 apart, 8 from the
// edges, with the dungeon's 896 view px across 390 CSS px.
constexpr double SCALE = 390.0 / 896.0;
// Dividing by SCALE turns CSS px into view px, so a 60 px button becomes about 138. The order is
// button, gap, margin, column width, then height and width of the area below; an upright layout
// has no column, a sideways one no area.
const std::array<double, 6> UPRIGHT{60 / SCALE, 10 / SCALE, 8 / SCALE, 0, 1090, 896};

TEST(WebComposition, TakesOnlyLayoutsAPageCanMean) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::array<double, 6> landscape{86.7, 16.7, 13.3, 256.4, 0, 0};
    EXPECT_EQ(WebComposition::checked(landscape), (Host::TouchLayout{86.7, 16.7, 13.3, 256.4}));
    const Host::TouchLayout upright = WebComposition::checked(UPRIGHT);
    EXPECT_TRUE(upright.is_upright());
    EXPECT_EQ(upright.below, 1090);
    EXPECT_EQ(upright.below_width, 896);
    struct Case {
        const char* why;
        std::array<double, 6> values;
    };
    // Each row spoils an otherwise plausible layout in one respect. A bad value is not clamped or
    // replaced by itself: the whole layout is dropped and the default one comes back.
    for (const Case& c : {
             Case{"no button", {0, 16, 13, 0, 1090, 896}},
             Case{"not a number", {nan, 16, 13, 0, 1090, 896}},
             Case{"endless", {138, 23, 18, 0, inf, 896}},
             Case{"negative", {138, 23, 18, 0, 1090, -896}},
             Case{"huge", {138, 23, 18, 0, 1090, 1e9}},
             Case{"a column and an area at once", {138, 23, 18, 100, 1090, 896}},
             Case{"an area too low for the pad", {138, 23, 18, 0, 400, 896}},
             Case{"an area far taller than any screen", {138, 23, 18, 0, 2500, 896}},
             Case{"an area too narrow for the buttons", {138, 23, 18, 0, 1090, 500}},
             Case{"wider than the view", {138, 23, 18, 0, 1090, 1200}},
             Case{"a width without an area", {86.7, 16.7, 13.3, 256.4, 0, 896}},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WebComposition::checked(c.values), Host::TouchLayout{});
    }
}

TEST(WebComposition, ChoosesByTheLayoutAndTheButtons) {
    WebComposition composition;
    const Host::TouchLayout upright = WebComposition::checked(UPRIGHT);
    EXPECT_EQ(composition.kind(), Kind::VIEW);
    EXPECT_FALSE(composition.update({}, true, 0.0));
    EXPECT_TRUE(composition.update(upright, true, 0.0));
    EXPECT_EQ(composition.kind(), Kind::BOARD);
    EXPECT_STREQ(composition.name(), "board");
    EXPECT_EQ(composition.canvas_size(), (Vec2{896, 608 + 128 + 1090}));
    EXPECT_FALSE(composition.update(upright, true, 0.0));
    // A menu hides the buttons: only the centred column, across the canvas, in the middle
    // of the board's height (1826 px at 896 wide, 1304 at 640).
    EXPECT_TRUE(composition.update(upright, false, 0.0));
    EXPECT_EQ(composition.kind(), Kind::COLUMN);
    // Same proportions as the board: 1826 * 640 / 896 is about 1304. The 640 px column is the
    // middle of the 1152 px view, hence the offset -(1152 - 640) / 2 = -256, and (1304 - 608) / 2
    // = 348 centres it vertically.
    EXPECT_EQ(composition.canvas_size(), (Vec2{640, 1304}));
    EXPECT_EQ(composition.offset(), -256);
    EXPECT_EQ(composition.top(), 348);
    // Turned sideways: the whole view beside the touch column, and back.
    const Host::TouchLayout sideways{86.7, 16.7, 13.3, 256.4};
    EXPECT_TRUE(composition.update(sideways, true, 256.4));
    EXPECT_EQ(composition.kind(), Kind::VIEW);
    EXPECT_EQ(composition.offset(), 256.4);
    EXPECT_EQ(composition.top(), 0);
    EXPECT_EQ(composition.canvas_size(), (Vec2{1152 + 256.4, 608}));
    EXPECT_TRUE(composition.update(upright, true, 0.0));
    EXPECT_EQ(composition.kind(), Kind::BOARD);
    EXPECT_EQ(composition.offset(), 0);
    EXPECT_TRUE(composition.update({}, true, 0.0));
    EXPECT_EQ(composition.kind(), Kind::VIEW);
    EXPECT_EQ(composition.canvas_size(), (Vec2{1152, 608}));
}

TEST(WebComposition, EveryPieceMapsBackExactly) {
    WebComposition composition;
    ASSERT_TRUE(composition.update(WebComposition::checked(UPRIGHT), true, 0.0));
    const auto& parts = composition.board_parts();
    // Unscaled pieces that never overlap on the canvas, all inside it.
    const Vec2 canvas = composition.canvas_size();
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& a = parts[i];
        EXPECT_GE(a.canvas.x, 0) << i;
        EXPECT_LE(a.canvas.x + a.view.w, canvas.x) << i;
        EXPECT_LE(a.canvas.y + a.view.h, canvas.y + 1e-9) << i;
        // Compares each pair once, with strict inequalities, so pieces that merely share an edge
        // do not count as overlapping.
        for (size_t j = i + 1; j < parts.size(); ++j) {
            const auto& b = parts[j];
            EXPECT_FALSE(a.canvas.x < b.canvas.x + b.view.w && b.canvas.x < a.canvas.x + a.view.w &&
                         a.canvas.y < b.canvas.y + b.view.h && b.canvas.y < a.canvas.y + a.view.h)
                << i << " " << j;
        }
    }
    struct Case {
        const char* what;
        Vec2 canvas;
        Vec2 view;
    };
    // The dungeon maps to itself, the button area moves up by the band's 128 px (1700 becomes
    // 1572), and the statistics pieces have shifts of their own: for Kills it is +448 and -400, so
    // canvas (680, 719) becomes (1128, 319). Gaps in the band give a point far outside the view,
    // while a drag past the canvas keeps the shift of the nearest piece, so the finger's movement
    // stays continuous.
    for (const Case& c : {
             Case{"the message row", {40, 10}, {40, 10}},
             Case{"a dungeon cell", {5 * 32 + 16, 2 * 32 + 16}, {5 * 32 + 16, 2 * 32 + 16}},
             Case{"the dungeon's last cell", {895.5, 607.5}, {895.5, 607.5}},
             Case{"HP in the first piece", {32 + 10, 608 + 16 + 32 + 5}, {928 + 10, 64 + 5}},
             Case{"Gold in the second piece", {32 + 224 + 3, 608 + 16 + 32 + 1}, {931, 160 + 1}},
             Case{"Kills in the third piece", {32 + 448 + 200, 608 + 16 + 95}, {1128, 319}},
             Case{"the band's left margin", {10, 620}, {-1152, -608}},
             Case{"beside the statistics", {800, 650}, {-1152, -608}},
             Case{"the button area's top", {0, 736}, {0, 608}},
             Case{"a button", {500, 1700}, {500, 1572}},
             Case{"a finger dragged below the canvas", {100, 2000}, {100, 1872}},
             Case{"a finger dragged above it", {100, -20}, {100, -20}},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(composition.to_view(c.canvas), c.view);
    }
    // The column and the whole view move by their offset; above and below the column is
    // outside the view.
    ASSERT_TRUE(composition.update(WebComposition::checked(UPRIGHT), false, 0.0));
    // x loses the offset of -256 and y the top of 348: (320, 598) becomes (576, 250). Canvas
    // heights 100 and 1200 become -248 and 852, either side of the view's 0 to 608.
    EXPECT_EQ(composition.to_view({320, 348 + 250}), (Vec2{576, 250}));
    EXPECT_EQ(composition.to_view({0, 348}), (Vec2{256, 0}));
    EXPECT_LT(composition.to_view({320, 100}).y, 0);
    EXPECT_GT(composition.to_view({320, 1200}).y, 608);
    ASSERT_TRUE(composition.update({86.7, 16.7, 13.3, 256.4}, true, 256.4));
    EXPECT_EQ(composition.to_view({256.4 + 576, 250}), (Vec2{576, 250}));
}

}  // namespace
