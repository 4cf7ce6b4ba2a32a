// Painting only what changed: where two passes' records differ, and that replaying the new one
// over the old picture, clipped to that damage, gives the full repaint's pixels exactly.
#include "platform/draw_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/damage.h"
#include "support/printers.h"

namespace {

constexpr int W = 160;
constexpr int H = 100;

// Pixels compare exactly, with no tolerance, so a replayed picture has to go through the same
// arithmetic as a full repaint to count as equal.
struct Pixel {
    double r = 0.0, g = 0.0, b = 0.0;
    bool operator==(const Pixel&) const = default;
};

// A tiny raster: fills round to whole pixels and blend, a texture is a flat colour of its own,
// a text one shade a character, 0.5 * size wide and 0.75 * size above the baseline; quarter
// turns only. Drawing keeps inside the clip when one is set.
class PixelCanvas : public Canvas {
  public:
    PixelCanvas() : pixels(W * H) {}

    // The two edges are rounded separately, not the size, so rectangles that share an edge neither
    // overlap nor leave a gap. Pixels run from the first edge up to but not including the second,
    // cut to the raster.
    void fill_rect(const Rect& rect, const Color& c) override {
        Rect r = _placed(rect);
        const int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
        const int x1 = int(std::lround(r.x + r.w)), y1 = int(std::lround(r.y + r.h));
        for (int y = std::max(y0, 0); y < std::min(y1, H); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, W); ++x) {
                // The clip is asked about one pixel's square at a time. A pixel outside it keeps
                // its old value, which matters for translucent fills: blending one twice would
                // change it.
                if (clip && !clip->intersects({double(x), double(y), 1.0, 1.0}))
                    continue;
                Pixel& p = pixels[size_t(y * W + x)];
                // Source over destination: red at alpha 0.5 over black gives 0.5, and the same
                // fill again gives 0.75. A replay that forgets to clear first, or repeats a call,
                // therefore shows up in the pixels.
                p.r = c.r * c.a + p.r * (1.0 - c.a);
                p.g = c.g * c.a + p.g * (1.0 - c.a);
                p.b = c.b * c.a + p.b * (1.0 - c.a);
            }
        }
    }
    // The side strips are shortened by the width at both ends so that no corner blends twice. {40,
    // 40, 30, 20} at width 2 gives a top at y 40, a bottom at y 58, and sides 16 high starting at
    // y 42.
    void draw_rect_outline(const Rect& rect, const Color& color, double width) override {
        fill_rect({rect.x, rect.y, rect.w, width}, color);
        fill_rect({rect.x, rect.y + rect.h - width, rect.w, width}, color);
        fill_rect({rect.x, rect.y + width, width, rect.h - 2 * width}, color);
        fill_rect({rect.x + rect.w - width, rect.y + width, width, rect.h - 2 * width}, color);
    }
    // Fills the bounding box of the line grown by half the width, which is right for level and
    // upright lines only; a slanted one would fill its whole box. (20, 30) to (120, 30) at width 3
    // becomes {18.5, 28.5, 103, 3}, which rounds to columns 19 to 121 and rows 29 to 31.
    void draw_line(const Vec2& from, const Vec2& to, const Color& color, double width) override {
        fill_rect({std::min(from.x, to.x) - width / 2, std::min(from.y, to.y) - width / 2,
                   std::abs(to.x - from.x) + width, std::abs(to.y - from.y) + width},
                  color);
    }
    void draw_texture(const Texture& texture, const Vec2& position) override {
        if (texture)
            draw_texture_rect(
                texture, {position.x, position.y, double(texture->width), double(texture->height)},
                Colors::WHITE);
    }
    void draw_texture_rect(const Texture& texture, const Rect& dest, const Color& m) override {
        if (!texture)
            return;
        // The colour depends on the length of the name alone: "stone" has 5 letters and gives 5/7,
        // "moss.png" has 8 and gives 1/7. Test textures need lengths that differ modulo 7 to be
        // told apart.
        const double shade = double(texture->name.size() % 7) / 7.0;
        fill_rect(dest, {shade * m.r, 0.5 * m.g, (1.0 - shade) * m.b, m.a});
    }
    // Replaces the earlier transform instead of adding to it, and stays in force for later fills
    // until it is set again or reset.
    void set_transform(const Vec2& translation, double rotation) override {
        _translation = translation;
        _rotation = rotation;
    }
    void reset_transform() override { set_transform({}, 0.0); }
    void draw_text(const Font&, std::string_view text, const Vec2& baseline, int size,
                   const Color& c) override {
        for (size_t i = 0; i < text.size(); ++i) {
            // The cast keeps bytes above 127 from giving a negative remainder. '1' gives 10/13,
            // '0' gives 9/13 and '9' gives 5/13, so swapping one digit changes the pixels of its
            // cell. A space is painted like any other character.
            const double shade = double(static_cast<unsigned char>(text[i]) % 13) / 13.0;
            fill_rect({baseline.x + 0.5 * size * double(i), baseline.y - 0.75 * size, 0.5 * size,
                       0.75 * size},
                      {c.r * shade, c.g, c.b * (1.0 - shade), c.a});
        }
    }
    Vec2 measure_text(const Font&, std::string_view text, int size) override {
        return {0.5 * size * double(text.size()), double(size)};
    }
    FontMetrics font_metrics(const Font&, int size) override {
        return {0.8 * size, 0.2 * size, double(size), 0.75 * size};
    }
    // Relative to the baseline, and has to cover just the cells draw_text fills: "HP 10" at size
    // 10 gives {0, -7.5, 25, 7.5}. Damage worked out from a smaller box would miss painted pixels.
    Rect text_ink_box(const Font&, std::string_view text, int size) override {
        if (text.empty())
            return {};
        return {0.0, -0.75 * size, 0.5 * size * double(text.size()), 0.75 * size};
    }

    // Stored row by row, (x, y) at y * W + x, and black at the start.
    std::vector<Pixel> pixels;
    // Borrowed, not owned: the Damage must outlive the drawing done under it. Null means no
    // clipping.
    const Damage* clip = nullptr;

  private:
    // Quarter turns about the origin, then the move.
    Rect _placed(const Rect& r) const {
        // Masking with 3 wraps any number of turns into 0 to 3, negative ones included: -90
        // degrees is -1 turn, which becomes 3.
        const int turns = int(std::lround(_rotation / (M_PI / 2.0))) & 3;
        Rect out = r;
        // Each pass sends (x, y) to (-y, x) and swaps width and height. {-8, -12, 16, 24} turned
        // once is {-12, -8, 24, 16}, and moved by (100, 60) it lands at {88, 52, 24, 16}.
        for (int i = 0; i < turns; ++i)
            out = {-(out.y + out.h), out.x, out.h, out.w};
        return {out.x + _translation.x, out.y + _translation.y, out.w, out.h};
    }
    Vec2 _translation;
    double _rotation = 0.0;
};

using Scene = std::function<void(Canvas&)>;

Texture texture_named(const std::string& name) {
    auto t = std::make_shared<TextureData>();
    t->width = 16;
    t->height = 16;
    t->name = name;
    return t;
}

const Texture STONE = texture_named("stone");
const Texture MOSS = texture_named("moss.png");
// PixelCanvas ignores the font, so a default one is enough.
const Font FONT = std::make_shared<FontData>();

// The screen's whole repaint: black, then the scene.
std::vector<Pixel> full_paint(const Scene& scene) {
    PixelCanvas canvas;
    scene(canvas);
    return canvas.pixels;
}

// A scene most cases build on: a backdrop, a sidebar text and a tile.
void backdrop(Canvas& c) {
    // Opaque and as large as the screen, so nothing from before the pass shows through. It also
    // meets any damage inside the screen and so belongs in every replay of this scene.
    c.fill_rect({0, 0, W, H}, {0.1, 0.1, 0.2, 1.0});
    c.draw_text(FONT, "HP 10", {100, 20}, 10, Colors::WHITE);
    c.draw_texture(STONE, {8, 70});
}

// A button as the title draws it: a plate, its label, and a border of four lines that pulses.
void labelled_border(Canvas& c, double alpha) {
    backdrop(c);
    c.fill_rect({20, 30, 100, 40}, {0.3, 0.3, 0.3, 1.0});
    c.draw_text(FONT, "CONTINUE", {40, 55}, 12, Colors::WHITE);
    const Color gold = Colors::GOLD.with_alpha(alpha);
    // Unlike draw_rect_outline, these lines overlap in a 3 x 3 square at each corner, where
    // translucent gold blends twice. A replay has to draw both lines that meet there to get the
    // corner right.
    c.draw_line({20, 30}, {120, 30}, gold, 3);
    c.draw_line({120, 30}, {120, 70}, gold, 3);
    c.draw_line({120, 70}, {20, 70}, gold, 3);
    c.draw_line({20, 70}, {20, 30}, gold, 3);
}

// One change between two passes. Both scenes are run several times, on records and on real
// canvases, so they must draw the same thing each time.
struct Case {
    const char* name;
    Scene before;
    Scene after;
    bool damaged;
    double most_area;  // the damage stays this small (pixels)
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"nothing changed", [](Canvas& c) { backdrop(c); }, [](Canvas& c) { backdrop(c); }, false,
         0.0},
        {"a rectangle moved",
         [](Canvas& c) {
             backdrop(c);
             c.fill_rect({10, 10, 8, 8}, Colors::RED);
         },
         [](Canvas& c) {
             backdrop(c);
             // Both the old and the new place need painting. Each 8 x 8 square is allowed one
             // spare pixel on every side, hence 2 * 10 * 10 = 200.
             c.fill_rect({30, 10, 8, 8}, Colors::RED);
         },
         true, 2 * 10 * 10},
        {"a border recoloured (a pulse's alpha): its sides only",
         [](Canvas& c) {
             backdrop(c);
             c.draw_rect_outline({40, 40, 30, 20}, Colors::GOLD.with_alpha(0.4), 2);
         },
         [](Canvas& c) {
             backdrop(c);
             // Four strips with a pixel to spare around them: 2 * 32 * 4 + 2 * 4 * 14 = 368. One
             // box around the whole border would be about 32 x 22 = 704 and fail.
             c.draw_rect_outline({40, 40, 30, 20}, Colors::GOLD.with_alpha(0.9), 2);
         },
         true, 2 * 32 * 4 + 2 * 4 * 14},
        {"a border pulsing around its label: the label is not painted again",
         [](Canvas& c) {
             backdrop(c);
             c.fill_rect({20, 30, 100, 40}, {0.3, 0.3, 0.3, 1.0});
             c.draw_rect_outline({20, 30, 100, 40}, Colors::GOLD.with_alpha(0.5), 3);
             c.draw_text(FONT, "CONTINUE", {40, 55}, 12, Colors::WHITE);
         },
         [](Canvas& c) {
             backdrop(c);
             c.fill_rect({20, 30, 100, 40}, {0.3, 0.3, 0.3, 1.0});
             // The label fills x 40 to 88 and y 46 to 55, well inside the border. The limit of
             // 1340 has no room for the whole plate of 100 x 40 = 4000.
             c.draw_rect_outline({20, 30, 100, 40}, Colors::GOLD.with_alpha(0.8), 3);
             c.draw_text(FONT, "CONTINUE", {40, 55}, 12, Colors::WHITE);
         },
         true, 2 * 102 * 5 + 2 * 5 * 32},
        {"a border of four lines pulsing around its label",
         [](Canvas& c) { labelled_border(c, 0.5); }, [](Canvas& c) { labelled_border(c, 0.9); },
         true, 2 * 106 * 6 + 2 * 6 * 46},
        {"a text changed, same length", [](Canvas& c) { backdrop(c); },
         [](Canvas& c) {
             c.fill_rect({0, 0, W, H}, {0.1, 0.1, 0.2, 1.0});
             // Only the last two characters differ, but the limit allows the whole text: 25 x 7.5
             // pixels with some room around it.
             c.draw_text(FONT, "HP 09", {100, 20}, 10, Colors::WHITE);
             c.draw_texture(STONE, {8, 70});
         },
         true, 30 * 12},
        {"a text grew", [](Canvas& c) { backdrop(c); },
         [](Canvas& c) {
             c.fill_rect({0, 0, W, H}, {0.1, 0.1, 0.2, 1.0});
             // The new text is 30 wide and the old one 25, so the damage has to reach as far as
             // the longer of the two.
             c.draw_text(FONT, "HP 100", {100, 20}, 10, Colors::WHITE);
             c.draw_texture(STONE, {8, 70});
         },
         true, 35 * 12},
        {"a glow under a tile brightens (overlapping)",
         [](Canvas& c) {
             backdrop(c);
             c.fill_rect({60, 60, 24, 24}, {1.0, 0.9, 0.5, 0.1});
             c.draw_texture(MOSS, {64, 64});
         },
         [](Canvas& c) {
             backdrop(c);
             // The tile on top is the same in both passes, yet it lies within the changed glow.
             // Replaying the glow alone would paint over it, so the tile has to be drawn again as
             // well.
             c.fill_rect({60, 60, 24, 24}, {1.0, 0.9, 0.5, 0.3});
             c.draw_texture(MOSS, {64, 64});
         },
         true, 26 * 26},
        {"the same two overlapping rectangles in the other order",
         [](Canvas& c) {
             backdrop(c);
             c.fill_rect({20, 20, 20, 20}, Colors::RED);
             c.fill_rect({30, 30, 20, 20}, Colors::BLUE);
         },
         [](Canvas& c) {
             backdrop(c);
             // Both passes hold the same calls, so comparing them as a set would find no change.
             // The order decides the 10 x 10 overlap at (30, 30), which turns from blue to red.
             c.fill_rect({30, 30, 20, 20}, Colors::BLUE);
             c.fill_rect({20, 20, 20, 20}, Colors::RED);
         },
         true, 32 * 32},
        {"a call added in the middle", [](Canvas& c) { backdrop(c); },
         [](Canvas& c) {
             c.fill_rect({0, 0, W, H}, {0.1, 0.1, 0.2, 1.0});
             // The text and the tile now come one place later in the record. Matching calls by
             // index alone would call them changed too and go past the 7 x 7 limit.
             c.fill_rect({50, 50, 5, 5}, Colors::GREEN);
             c.draw_text(FONT, "HP 10", {100, 20}, 10, Colors::WHITE);
             c.draw_texture(STONE, {8, 70});
         },
         true, 7 * 7},
        {"a call removed at the end",
         [](Canvas& c) {
             backdrop(c);
             // The new pass has no call to show for this line, so its place, {9, 49, 52, 2}, can
             // come only from the old record. The replayed backdrop then covers it.
             c.draw_line({10, 50}, {60, 50}, Colors::CYAN, 2);
         },
         [](Canvas& c) { backdrop(c); }, true, 54 * 6},
        {"the same tile under another transform",
         [](Canvas& c) {
             backdrop(c);
             c.set_transform({100, 60}, 0.0);
             c.draw_texture_rect(MOSS, {-8, -8, 16, 16}, Colors::WHITE);
             c.reset_transform();
         },
         [](Canvas& c) {
             backdrop(c);
             c.set_transform({100, 60}, M_PI / 2.0);
             // On screen the tile goes from {92, 52, 16, 16} to {88, 52, 24, 16}. Damage has to be
             // measured after the transform, since the recorded rectangles lie around the origin.
             c.draw_texture_rect(MOSS, {-8, -12, 16, 24}, Colors::WHITE);
             c.reset_transform();
         },
         true, 30 * 30},
        {"another texture in the same place",
         [](Canvas& c) {
             backdrop(c);
             c.draw_texture(MOSS, {120, 70});
         },
         [](Canvas& c) {
             backdrop(c);
             c.draw_texture(STONE, {120, 70});
         },
         true, 18 * 18},
        {"changes all over join into a few parts",
         [](Canvas& c) {
             backdrop(c);
             for (int i = 0; i < 8; ++i)
                 c.fill_rect({double(5 + 19 * i), double(5 + 11 * i), 4, 4}, Colors::RED);
         },
         [](Canvas& c) {
             backdrop(c);
             // Eight separate squares change colour. The area limit is the whole screen, so this
             // case rests on the number of parts and on the pixels.
             for (int i = 0; i < 8; ++i)
                 c.fill_rect({double(5 + 19 * i), double(5 + 11 * i), 4, 4}, Colors::YELLOW);
         },
         true, W * H},
    };
    return table;
}

TEST(DrawRecordTest, DamageThenReplayGivesTheFullRepaintsPixels) {
    for (const Case& test : cases()) {
        SCOPED_TRACE(test.name);
        PixelCanvas measurer;
        DrawRecord last(measurer);
        DrawRecord next(measurer);
        test.before(last);
        test.after(next);

        Damage damage;
        // Called on the new record with the old one as argument; the differences are added to the
        // damage passed in.
        next.damage_since(last, damage);
        // Snapping comes before the measuring and the clipping, so that both work with whole
        // pixels inside the screen.
        damage.snap({0, 0, W, H});
        EXPECT_EQ(!damage.empty(), test.damaged);
        EXPECT_LE(damage.area(), test.most_area);
        EXPECT_LE(damage.size(), Damage::MAX_RECTS);

        // The kept picture of the last pass, painted again only inside the damage.
        PixelCanvas kept;
        // Outside the damage these old pixels stay as they are. The final comparison therefore
        // fails if the damage misses a changed pixel, as well as if the replay paints one wrongly.
        kept.pixels = full_paint(test.before);
        kept.clip = &damage;
        // A full repaint starts from black, so the damaged part must too. The bounds may be larger
        // than the parts, but the clip set above keeps the black inside them.
        kept.fill_rect(damage.bounds(), Colors::BLACK);
        next.replay(kept, damage);
        EXPECT_TRUE(kept.pixels == full_paint(test.after));
    }
}

// A call that does not meet the damage is not drawn again: the replay is small.
TEST(DrawRecordTest, ReplayDrawsOnlyCallsThatCanTouchTheDamage) {
    PixelCanvas measurer;
    DrawRecord record(measurer);
    record.fill_rect({0, 0, W, H}, Colors::BLACK);
    record.draw_text(FONT, "far away", {100, 90}, 10, Colors::WHITE);
    record.set_transform({20, 20}, 0.0);
    // Recorded at the origin but placed at {20, 20, 4, 4}, inside the damage. A test on the bare
    // rectangle, ignoring the transform, would leave it out.
    record.fill_rect({0, 0, 4, 4}, Colors::RED);
    record.reset_transform();
    record.draw_texture(STONE, {120, 10});

    Damage damage;
    damage.add({18, 18, 8, 8});
    // Replaying into a second record instead of a raster lets the test count and read the calls
    // that come through.
    DrawRecord seen(measurer);
    record.replay(seen, damage);
    // Only the background and the red square are left. Setting a transform is no entry of its own;
    // each entry carries its translation. The assert stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, DrawRecord::Kind::FILL);
    EXPECT_EQ(seen[1].rect, (Rect{0, 0, 4, 4}));
    EXPECT_EQ(seen[1].translation, (Vec2{20, 20}));
}

// Recording the same pass again and again keeps to the room it has.
TEST(DrawRecordTest, SteadyPassesKeepTheirRoom) {
    PixelCanvas measurer;
    DrawRecord last(measurer);
    DrawRecord next(measurer);
    std::vector<const void*> seen;
    for (int frame = 0; frame < 4; ++frame) {
        // After the first swap this record still holds an older pass, which has to go before the
        // new one is recorded. Clearing must keep the storage for the addresses below to repeat.
        next.clear();
        backdrop(next);
        // The text alternates between capitals and small letters, so each pass differs from the
        // one before. The first is compared with an empty record.
        next.draw_text(FONT, frame % 2 ? "pulse" : "PULSE", {10, 40}, 12, Colors::GOLD);
        Damage damage;
        next.damage_since(last, damage);
        EXPECT_FALSE(damage.empty());
        last.swap(next);
        // The address of the first entry stands for the buffer. It would change if the storage
        // were given up or had to grow.
        seen.push_back(&last[0]);
    }
    // Two buffers take turns.
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
    // The backdrop makes three entries, so index 3 is the text. The last frame is number 3, which
    // is odd and so has the small letters.
    EXPECT_EQ(last.text_of(last[3]), "pulse");
}

// A record that forwards draws every call on the real canvas as it records it.
TEST(DrawRecordTest, ForwardedCallsReachTheCanvasAsRecorded) {
    for (const Case& test : cases()) {
        SCOPED_TRACE(test.name);
        PixelCanvas canvas;
        DrawRecord record(canvas);
        record.forward_to(&canvas);
        test.after(record);
        // Transforms have to be forwarded along with the drawing calls, or the turned tile would
        // land in the wrong place.
        EXPECT_TRUE(canvas.pixels == full_paint(test.after));
        EXPECT_GT(record.size(), 0u);
    }
}

TEST(DamageTest, PartsJoinAndSnap) {
    struct Step {
        const char* name;
        std::vector<Rect> added;
        std::vector<Rect> expected;  // after snapping to the 100 x 100 view
    };
    // The joins expected here fit a comparison of areas. Two 10 x 10 squares shifted by 2 cover 12
    // x 12 = 144, less than 200, and join; side by side they make 200 and join; touching at a
    // corner they would need 400 and stay apart. In the last row the ninth part, at x 4, joins the
    // one at x 0 into {0, 0, 6, 2}.
    const std::vector<Step> steps = {
        {"nothing", {}, {}},
        {"an empty rectangle adds nothing", {{5, 5, 0, 3}}, {}},
        {"one, grown to whole pixels", {{1.5, 2.25, 3.0, 3.5}}, {{1, 2, 4, 4}}},
        {"apart ones stay apart", {{0, 0, 2, 2}, {50, 50, 2, 2}}, {{0, 0, 2, 2}, {50, 50, 2, 2}}},
        {"a little apart: one", {{0, 0, 10, 10}, {2, 2, 10, 10}}, {{0, 0, 12, 12}}},
        {"inside another: one", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {{0, 0, 10, 10}}},
        {"a frame's sides meet at the corners and stay four",
         {{0, 0, 50, 3}, {0, 37, 50, 3}, {0, 0, 3, 40}, {47, 0, 3, 40}},
         {{0, 0, 50, 3}, {0, 37, 50, 3}, {0, 0, 3, 40}, {47, 0, 3, 40}}},
        {"touching ones that make a rectangle join",
         {{0, 0, 10, 10}, {10, 0, 10, 10}},
         {{0, 0, 20, 10}}},
        {"touching at a corner stay apart",
         {{0, 0, 10, 10}, {10, 10, 10, 10}},
         {{0, 0, 10, 10}, {10, 10, 10, 10}}},
        {"cut to the view", {{-5, 90, 10, 20}}, {{0, 90, 5, 10}}},
        {"outside the view: nothing", {{200, 200, 5, 5}}, {}},
        {"past eight, the closest pair joins",
         {{0, 0, 2, 2},
          {90, 0, 2, 2},
          {0, 90, 2, 2},
          {90, 90, 2, 2},
          {30, 0, 2, 2},
          {60, 0, 2, 2},
          {30, 90, 2, 2},
          {60, 90, 2, 2},
          {4, 0, 2, 2}},
         {{0, 0, 6, 2},
          {90, 0, 2, 2},
          {0, 90, 2, 2},
          {90, 90, 2, 2},
          {30, 0, 2, 2},
          {60, 0, 2, 2},
          {30, 90, 2, 2},
          {60, 90, 2, 2}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Damage damage;
        for (const Rect& r : step.added)
            damage.add(r);
        damage.snap({0, 0, 100, 100});
        std::vector<Rect> got(damage.begin(), damage.end());
        auto by_place = [](const Rect& a, const Rect& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        };
        std::vector<Rect> expected = step.expected;
        std::sort(got.begin(), got.end(), by_place);
        std::sort(expected.begin(), expected.end(), by_place);
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
