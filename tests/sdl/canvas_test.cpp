#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace {

struct Probe {
    int x, y;
    int r, g, b;
};

struct DrawCase {
    std::string name;
    std::function<void(SdlCanvasTest&)> draw;
    std::vector<Probe> probes;
};

// Left half red, right half blue: shows which way a rotation turned it.
Texture halves(SdlCanvasTest& t) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (x < 16)
                rgba.insert(rgba.end(), {255, 0, 0, 255});
            else
                rgba.insert(rgba.end(), {0, 0, 255, 255});
        }
    }
    return t.resources->create_texture(32, 32, rgba, "halves");
}

}  // namespace

TEST_F(SdlCanvasTest, DrawsWhatItIsAsked) {
    const std::vector<DrawCase> cases = {
        {"filled rect",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({10, 10, 20, 20}, Colors::RED);
         },
         {{15, 15, 255, 0, 0}, {29, 29, 255, 0, 0}, {30, 30, 0, 0, 0}, {5, 5, 0, 0, 0}}},
        {"alpha blending over black",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({0, 0, 64, 64}, {1, 1, 1, 0.5});
         },
         {{32, 32, 128, 128, 128}}},
        {"texture at a point",
         [](SdlCanvasTest& t) {
             t.canvas->draw_texture(t.solid(4, 4, 0, 255, 0), {30, 30});
         },
         {{30, 30, 0, 255, 0}, {33, 33, 0, 255, 0}, {29, 30, 0, 0, 0}, {34, 34, 0, 0, 0}}},
        {"texture with one clear pixel, over a fill",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({0, 0, 64, 64}, Colors::RED);
             std::vector<uint8_t> rgba;
             for (int i = 0; i < 16; ++i)
                 rgba.insert(rgba.end(), {0, 255, 0, uint8_t(i == 0 ? 0 : 255)});
             t.canvas->draw_texture(t.resources->create_texture(4, 4, rgba, "holed"), {30, 30});
         },
         {{30, 30, 255, 0, 0}, {31, 30, 0, 255, 0}, {33, 33, 0, 255, 0}}},
        {"texture stretched and tinted",
         [](SdlCanvasTest& t) {
             t.canvas->draw_texture_rect(t.solid(2, 2, 200, 200, 200), {0, 0, 40, 40},
                                         {1, 0.5, 0, 1});
         },
         {{39, 39, 200, 100, 0}, {41, 41, 0, 0, 0}}},
        {"overbright modulation brightens the image",
         [](SdlCanvasTest& t) {
             Texture gray = t.solid(8, 8, 100, 100, 100);
             t.canvas->draw_texture_rect(gray, {0, 0, 8, 8}, Colors::WHITE);
             t.canvas->draw_texture_rect(gray, {20, 0, 8, 8}, {2, 2, 2, 1});
         },
         {{4, 4, 100, 100, 100}, {24, 4, 200, 200, 200}}},
        {"unrotated halves",
         [](SdlCanvasTest& t) {
             t.canvas->set_transform({32, 32}, 0.0);
             t.canvas->draw_texture(halves(t), {-16, -16});
         },
         {{24, 32, 255, 0, 0}, {40, 32, 0, 0, 255}}},
        {"a quarter turn about the cell centre puts the left half on top",
         [](SdlCanvasTest& t) {
             t.canvas->set_transform({32, 32}, std::numbers::pi / 2);
             t.canvas->draw_texture(halves(t), {-16, -16});
         },
         {{32, 24, 255, 0, 0}, {32, 40, 0, 0, 255}, {20, 20, 255, 0, 0}, {12, 32, 0, 0, 0}}},
        {"translated fill",
         [](SdlCanvasTest& t) {
             t.canvas->set_transform({20, 20}, 0.0);
             t.canvas->fill_rect({0, 0, 4, 4}, Colors::GREEN);
         },
         {{21, 21, 0, 255, 0}, {2, 2, 0, 0, 0}}},
        {"outline inside the rect",
         [](SdlCanvasTest& t) {
             t.canvas->draw_rect_outline({10, 10, 30, 30}, Colors::WHITE, 3);
         },
         {{10, 10, 255, 255, 255},
          {12, 25, 255, 255, 255},
          {39, 39, 255, 255, 255},
          {13, 25, 0, 0, 0},
          {25, 25, 0, 0, 0},
          {9, 9, 0, 0, 0}}},
        {"wide horizontal line",
         [](SdlCanvasTest& t) {
             t.canvas->draw_line({5, 20}, {50, 20}, Colors::BLUE, 4);
         },
         {{10, 18, 0, 0, 255}, {10, 21, 0, 0, 255}, {10, 23, 0, 0, 0}, {52, 20, 0, 0, 0}}},
        {"wide diagonal line",
         [](SdlCanvasTest& t) {
             t.canvas->draw_line({0, 0}, {60, 60}, Colors::WHITE, 6);
         },
         {{30, 30, 255, 255, 255}, {32, 29, 255, 255, 255}, {40, 20, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas->reset_transform();
        c.draw(*this);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_NEAR(red(p.x, p.y), p.r, 2);
            EXPECT_NEAR(green(p.x, p.y), p.g, 2);
            EXPECT_NEAR(blue(p.x, p.y), p.b, 2);
        }
    }
}

TEST_F(SdlCanvasTest, MissingImagesAndFontsDrawNothing) {
    Texture missing = resources->load_texture("assets/no-such-image.png");
    Font no_font = resources->load_font("fonts/no-such-font.ttf");
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(no_font, nullptr);
    canvas->draw_texture(missing, {0, 0});
    canvas->draw_text(no_font, "x", {10, 30}, 20, Colors::WHITE);
    EXPECT_EQ(pixel(10, 25), 0x000000FFU);
    EXPECT_EQ(resources->load_texture("assets/no-such-image.png"), nullptr);
}

TEST_F(SdlCanvasTest, TextAppearsTintedAndEachStringIsRenderedOnce) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(resources->load_font("fonts/alagard.ttf"), font);

    canvas->draw_text(font, "HH", {4, 40}, 24, Colors::RED);
    int lit = 0;
    for (int y = 10; y < 44; ++y) {
        for (int x = 4; x < 40; ++x) {
            if (red(x, y) > 128) {
                ++lit;
                EXPECT_EQ(green(x, y), 0);
            }
        }
    }
    EXPECT_GT(lit, 20);
    // Nothing lies below the baseline for capitals.
    for (int x = 0; x < SIZE; ++x)
        EXPECT_EQ(red(x, 44), 0);

    EXPECT_EQ(canvas->text_textures_made(), 1U);
    for (int i = 0; i < 5; ++i) {
        canvas->draw_text(font, "HH", {4, 40}, 24, Colors::GOLD);
        canvas->measure_text(font, "HH", 24);
    }
    EXPECT_EQ(canvas->text_textures_made(), 1U);
    canvas->draw_text(font, "HHH", {4, 40}, 24, Colors::GOLD);
    canvas->draw_text(font, "HH", {4, 40}, 12, Colors::GOLD);
    EXPECT_EQ(canvas->text_textures_made(), 3U);

    Vec2 one = canvas->measure_text(font, "H", 24);
    Vec2 three = canvas->measure_text(font, "HHH", 24);
    EXPECT_GT(one.x, 0);
    EXPECT_NEAR(three.x, 3 * one.x, 2);
    auto* sdl_font = dynamic_cast<SdlFont*>(font.get());
    EXPECT_EQ(one.y, TTF_FontHeight(sdl_font->sized(24)->font));
    EXPECT_EQ(canvas->measure_text(font, "", 24).x, 0);
}

// Texts keep a texture per colour (and one refilled per opacity) so that drawing them is a plain
// blend; whichever way a text is drawn, it shows the colour and opacity asked for.
// Ever new strings (a clock, a count) never grow the kept texts past their bounds: the one
// drawn longest ago gives way, and a text drawn every frame stays kept, rendered once.
TEST_F(SdlCanvasTest, KeptTextsStayWithinTheirBounds) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    canvas->draw_text(font, "Depth: 1", {4, 40}, 16, Colors::WHITE);
    const size_t made_before = canvas->text_textures_made();
    const size_t many = SdlCanvas::MAX_TEXTS_PER_SIZE * 3;
    for (size_t i = 0; i < many; ++i) {
        canvas->draw_text(font, "Gold: " + std::to_string(i), {4, 40}, 16, Colors::GOLD);
        canvas->draw_text(font, "Fading " + std::to_string(i), {4, 40}, 16, {1, 1, 1, 0.5});
        canvas->draw_text(font, "Depth: 1", {4, 40}, 16, Colors::WHITE);
        EXPECT_LE(canvas->texts_kept(), SdlCanvas::MAX_TEXTS_PER_SIZE);
        EXPECT_LE(canvas->text_bytes(), SdlCanvas::MAX_TEXT_BYTES);
        EXPECT_LE(canvas->tinted_text_bytes(), SdlCanvas::MAX_TINTED_TEXT_BYTES);
    }
    EXPECT_EQ(canvas->text_textures_made(), made_before + 2 * many);
    // The string drawn all along was never dropped: no texture was made for it again.
    canvas->draw_text(font, "Depth: 1", {4, 40}, 16, Colors::WHITE);
    EXPECT_EQ(canvas->text_textures_made(), made_before + 2 * many);
    // Tinted copies are freed with their texts, so new ones can still be made.
    const size_t tinted = canvas->tinted_texts_made();
    canvas->draw_text(font, "A new one", {4, 40}, 16, Colors::GOLD);
    EXPECT_EQ(canvas->tinted_texts_made(), tinted + 1);
}

TEST_F(SdlCanvasTest, TextShowsItsColourAndOpacityWhicheverTextureDrawsIt) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* name;
        Color color;
    };
    // Five opaque colours: the fifth is beyond the colours kept per text and is tinted instead.
    const Case cases[] = {
        {"gold", Colors::GOLD},
        {"gold at half", Colors::GOLD.with_alpha(0.5)},
        {"red at a quarter after gold at half", Colors::RED.with_alpha(0.25)},
        {"gold again", Colors::GOLD},
        {"red", Colors::RED},
        {"gray", Colors::GRAY},
        {"green", {0.2, 0.8, 0.3, 1.0}},
        {"a fifth colour", {0.5, 0.25, 1.0, 1.0}},
        {"gold at half again", Colors::GOLD.with_alpha(0.5)},
    };
    // White shows each pixel's coverage; every other draw is that times colour and opacity.
    canvas->draw_text(font, "HH", {4, 40}, 24, Colors::WHITE);
    std::vector<int> coverage;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x)
            coverage.push_back(red(x, y));
    }
    ASSERT_GT(*std::max_element(coverage.begin(), coverage.end()), 250);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas->draw_text(font, "HH", {4, 40}, 24, c.color);
        int wrong = 0;
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                const double lit = coverage[size_t(y * SIZE + x)] / 255.0 * c.color.a * 255.0;
                wrong += std::abs(red(x, y) - lit * c.color.r) > 3.0 ||
                         std::abs(green(x, y) - lit * c.color.g) > 3.0 ||
                         std::abs(blue(x, y) - lit * c.color.b) > 3.0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(canvas->text_textures_made(), 1U);
    EXPECT_EQ(canvas->tinted_texts_made(), SdlFont::MAX_TINTS);  // white and three of the five
    EXPECT_LE(canvas->tinted_text_bytes(), SdlCanvas::MAX_TINTED_TEXT_BYTES);
}

TEST_F(SdlCanvasTest, InkBoxIsWhereTheGlyphsLightUp) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* text;
        int size;
        Vec2 baseline;
    };
    const Case cases[] = {
        {"H", 32, {10, 40}},     {"Hg", 24, {4, 30}},  {"|", 32, {20, 36}},
        {"\u2020", 32, {8, 36}}, {"(y)", 18, {2, 50}}, {"_", 32, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas->draw_text(font, c.text, c.baseline, c.size, Colors::WHITE);
        int left = SIZE, top = SIZE, right = -1, bottom = -1;
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                if (red(x, y) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "nothing drawn";
        const Rect ink = canvas->text_ink_box(font, c.text, c.size);
        EXPECT_EQ(ink.x + c.baseline.x, left);
        EXPECT_EQ(ink.y + c.baseline.y, top);
        EXPECT_EQ(ink.w, right - left + 1);
        EXPECT_EQ(ink.h, bottom - top + 1);
    }
    EXPECT_TRUE(canvas->text_ink_box(font, "", 32).empty());
    EXPECT_TRUE(canvas->text_ink_box(font, " ", 32).empty());
    EXPECT_TRUE(canvas->text_ink_box(nullptr, "H", 32).empty());
}

TEST_F(SdlCanvasTest, FontMetricsComeFromTheFontFile) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    auto* sized = dynamic_cast<SdlFont*>(font.get())->sized(32)->font;
    const FontMetrics m = canvas->font_metrics(font, 32);
    EXPECT_EQ(m.ascent, TTF_FontAscent(sized));
    EXPECT_EQ(m.descent, -TTF_FontDescent(sized));
    EXPECT_EQ(m.line_height, canvas->measure_text(font, "H", 32).y);
    // The cap height is the ink of a capital above the baseline.
    const Rect h = canvas->text_ink_box(font, "H", 32);
    EXPECT_EQ(m.cap_height, -h.y);
    EXPECT_NEAR(h.y + h.h, 0, 1);  // down to the baseline, give or take the pixel row on it
    // Without a font nothing is drawn; the measures stay usable for layout.
    const FontMetrics none = canvas->font_metrics(nullptr, 20);
    EXPECT_EQ(none.line_height, 20);
    EXPECT_GT(none.cap_height, 0);
}

// A pass starts from its clear colour whatever it draws first: the clear is dropped only where
// an opaque fill covers every pixel of the target.
TEST_F(SdlCanvasTest, APassStartsFromItsClearColourWhateverItDrawsFirst) {
    const std::vector<DrawCase> cases = {
        {"nothing drawn", [](SdlCanvasTest&) {}, {{0, 0, 0, 0, 80}, {63, 63, 0, 0, 80}}},
        {"a fill of part of the view",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({0, 0, 32, 64}, Colors::RED);
         },
         {{10, 10, 255, 0, 0}, {40, 10, 0, 0, 80}}},
        {"a translucent fill of the whole view",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({0, 0, 64, 64}, Colors::RED.with_alpha(0.5));
         },
         {{10, 10, 128, 0, 40}}},
        {"an opaque fill of the whole view, then a texture",
         [](SdlCanvasTest& t) {
             t.canvas->fill_rect({-4, -4, 80, 80}, Colors::GREEN);
             t.canvas->draw_texture(t.solid(4, 4, 255, 0, 0, 128), {30, 30});
         },
         {{10, 10, 0, 255, 0}, {31, 31, 128, 127, 0}}},
        {"a texture first",
         [](SdlCanvasTest& t) {
             t.canvas->draw_texture(t.solid(4, 4, 255, 0, 0), {30, 30});
         },
         {{31, 31, 255, 0, 0}, {10, 10, 0, 0, 80}}},
        {"a text first",
         [](SdlCanvasTest& t) {
             t.canvas->draw_text(t.resources->load_font("fonts/alagard.ttf"), "H", {2, 40}, 32,
                                 Colors::WHITE);
         },
         {{60, 2, 0, 0, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the last pass left, which the next must not show.
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        canvas->reset_transform();
        canvas->begin_pass({0, 0, 80, 255}, SIZE, SIZE);
        c.draw(*this);
        canvas->end_pass();
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
            EXPECT_NEAR(red(p.x, p.y), p.r, 2);
            EXPECT_NEAR(green(p.x, p.y), p.g, 2);
            EXPECT_NEAR(blue(p.x, p.y), p.b, 2);
        }
    }
}

// A text lands on the whole pixel where the renderer puts a texture given a place in fractions:
// cut towards zero, also across the view's edges, whichever of its textures draws it.
TEST_F(SdlCanvasTest, TextLandsOnTheWholePixelTheRendererPicks) {
    Font font = resources->load_font("fonts/alagard.ttf");
    ASSERT_NE(font, nullptr);
    const double ascent = canvas->font_metrics(font, 24).ascent;
    const auto picture = [&](Vec2 baseline, const Color& color) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas->draw_text(font, "HH", baseline, 24, color);
        std::vector<Uint32> pixels(SIZE * SIZE);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), SIZE * 4);
        return pixels;
    };
    for (const Color& color : {Colors::WHITE, Colors::GOLD.with_alpha(0.5)}) {
        for (double x : {-2.6, -1.4, -0.4, 4.6}) {
            // The texture's top from a little above the view to inside it.
            for (double top = -6.4; top < 1.0; top += 1.0) {
                SCOPED_TRACE(testing::Message() << x << "," << top << " a " << color.a);
                EXPECT_EQ(picture({x, ascent + top}, color),
                          picture({std::trunc(x), ascent + std::trunc(top)}, color));
            }
        }
    }
}

// Where the canvas writes a pass's first fill of the whole target straight into the target's
// memory, the picture is what SDL's own fill gives, pixel for pixel, whatever is drawn first and
// over it: in both formats a window's memory comes in, and where the renderer queues its drawing
// (as it does for a window when left to choose).
TEST_F(SdlCanvasTest, AFillWrittenIntoTheTargetsMemoryLooksAsSdlsOwn) {
    using Draw = std::function<void(SdlCanvas&, const Texture&)>;
    const std::vector<std::pair<std::string, Draw>> cases = {
        {"nothing drawn", [](SdlCanvas&, const Texture&) {}},
        {"an opaque fill of the whole view, then more",
         [](SdlCanvas& c, const Texture& spot) {
             c.fill_rect({-4, -4, 80, 80}, {0.2, 0.6, 0.9, 1});
             c.draw_texture(spot, {30, 30});
             c.fill_rect({0, 10, 64, 2}, Colors::BLACK.with_alpha(0.4));
         }},
        {"a texture first, then a fill of the whole view",
         [](SdlCanvas& c, const Texture& spot) {
             c.draw_texture(spot, {30, 30});
             c.fill_rect({0, 0, 64, 64}, Colors::GREEN);
         }},
        {"a part filled first",
         [](SdlCanvas& c, const Texture&) {
             c.fill_rect({0, 0, 32, 64}, Colors::RED);
         }},
        {"a translucent fill of the whole view",
         [](SdlCanvas& c, const Texture&) {
             c.fill_rect({0, 0, 64, 64}, Colors::RED.with_alpha(0.5));
         }},
    };
    const auto check = [&](SDL_Renderer* drawer, SDL_Surface* memory) {
        SdlCanvas drawing(drawer);
        SdlResources made(drawer, MIRETHUL_RUNTIME_ROOT);
        const std::vector<uint8_t> rgba(4 * 4 * 4, 200);
        const Texture spot = made.create_texture(4, 4, rgba, "spot");
        const auto picture = [&](const Draw& draw, bool into_memory) {
            // What the last pass left, which the next must not show, perhaps still queued.
            SDL_SetRenderDrawColor(drawer, 255, 255, 255, 255);
            SDL_RenderClear(drawer);
            drawing.reset_transform();
            drawing.set_target_pixels(into_memory ? memory : nullptr);
            drawing.begin_pass({10, 20, 80, 255}, SIZE, SIZE);
            draw(drawing, spot);
            drawing.end_pass();
            drawing.set_target_pixels(nullptr);
            SDL_RenderFlush(drawer);
            const auto* bytes = static_cast<const Uint8*>(memory->pixels);
            return std::vector<Uint8>(bytes, bytes + memory->pitch * memory->h);
        };
        for (const auto& [name, draw] : cases) {
            SCOPED_TRACE(name);
            EXPECT_EQ(picture(draw, true), picture(draw, false));
        }
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* memory = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, format);
        ASSERT_NE(memory, nullptr);
        SDL_Renderer* drawer = SDL_CreateSoftwareRenderer(memory);
        ASSERT_NE(drawer, nullptr);
        check(drawer, memory);
        SDL_DestroyRenderer(drawer);
        SDL_FreeSurface(memory);
    }
    SCOPED_TRACE("a window's renderer, queueing");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* queued_window = SDL_CreateWindow("queued", 0, 0, SIZE, SIZE, SDL_WINDOW_HIDDEN);
    ASSERT_NE(queued_window, nullptr);
    SDL_Renderer* queued = SDL_CreateRenderer(queued_window, -1, SDL_RENDERER_SOFTWARE);
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    ASSERT_NE(queued, nullptr);
    check(queued, SDL_GetWindowSurface(queued_window));
    SDL_DestroyRenderer(queued);
    SDL_DestroyWindow(queued_window);
}
