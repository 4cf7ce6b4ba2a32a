// Where text lands with the real font: every line that belongs to a row, a cell or a button
// keeps its ink inside it, and no other line touches a button or the frame. The screens paint
// on the recording canvas, which asks the SDL canvas for the shipped font's real measures.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_resources.h"
#include "save_manager.h"
#include "support/game_fixture.h"
#include "title_screen.h"

namespace {

constexpr Vec2 VIEW{1152, 608};
// The half of a 3-px border that lies inside its rectangle: a label stays off it.
constexpr double STROKE_INSIDE = Ui::BORDER_WIDTH / 2;
// Room kept between a line that is not a button's own and any button or the frame.
constexpr double CLEARANCE = 2;

// The shipped font, opened by the SDL back end on an offscreen renderer, for its measures.
class RealFont {
  public:
    RealFont() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        _ok = SDL_Init(SDL_INIT_VIDEO) == 0 && TTF_Init() == 0;
        if (_ok)
            _window = SDL_CreateWindow("measure", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        if (_window)
            _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (_renderer) {
            _canvas = std::make_unique<SdlCanvas>(_renderer);
            _resources = std::make_unique<SdlResources>(_renderer, MIRETHUL_RUNTIME_ROOT);
            font = _resources->load_font(Ui::FONT_PATH);
        }
    }
    ~RealFont() {
        font.reset();
        _resources.reset();
        _canvas.reset();
        if (_renderer)
            SDL_DestroyRenderer(_renderer);
        if (_window)
            SDL_DestroyWindow(_window);
        if (_ok) {
            TTF_Quit();
            SDL_Quit();
        }
    }
    RealFont(const RealFont&) = delete;
    RealFont& operator=(const RealFont&) = delete;

    // A recording canvas that measures with this font.
    RecordingCanvas canvas() {
        RecordingCanvas recording;
        recording.measurer = _canvas.get();
        recording.measurer_font = font;
        return recording;
    }

    Font font;

  private:
    bool _ok = false;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlCanvas> _canvas;
    std::unique_ptr<SdlResources> _resources;
};

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect grow(const Rect& r, double by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           " x " + std::to_string(r.h) + ")";
}

void expect_ink_in(const DrawOp& text, const Rect& band) {
    ASSERT_FALSE(text.rect.empty()) << text.name << " has no ink";
    EXPECT_TRUE(inside(text.rect, band))
        << '"' << text.name << "\" ink " << describe(text.rect) << " leaves " << describe(band);
}

// The lines painted after the last fill of the whole view (an overlay's backdrop, the title's
// clear, the delete dialog's dimming) against the rectangles filled after it: each line lies
// inside the smallest one that holds the middle of its baseline, off its border, and clear of
// every other one that is not around it; a line in none lies clear inside `area`.
void expect_lines_placed(RecordingCanvas& canvas, const Rect& area) {
    size_t start = 0;
    for (size_t i = 0; i < canvas.ops.size(); ++i) {
        const DrawOp& op = canvas.ops[i];
        if (op.kind == DrawOp::FILL && op.rect.x <= 0 && op.rect.y <= 0 && op.rect.w >= VIEW.x &&
            op.rect.h >= VIEW.y)
            start = i;
    }
    std::vector<Rect> boxes;
    for (size_t i = start + 1; i < canvas.ops.size(); ++i) {
        if (canvas.ops[i].kind == DrawOp::FILL)
            boxes.push_back(canvas.ops[i].rect);
    }
    auto owner_of = [&](const DrawOp& text) -> const Rect* {
        const Vec2 anchor{text.rect.x + text.rect.w / 2, text.from.y - 0.5};
        const Rect* owner = nullptr;
        for (const Rect& box : boxes) {
            if (box.contains(anchor) && (!owner || box.w * box.h < owner->w * owner->h))
                owner = &box;
        }
        return owner;
    };
    std::map<const Rect*, int> lines_of;
    for (size_t i = start + 1; i < canvas.ops.size(); ++i) {
        if (canvas.ops[i].kind == DrawOp::TEXT && !canvas.ops[i].rect.empty())
            ++lines_of[owner_of(canvas.ops[i])];
    }
    size_t lines = 0;
    for (size_t i = start + 1; i < canvas.ops.size(); ++i) {
        const DrawOp& text = canvas.ops[i];
        if (text.kind != DrawOp::TEXT)
            continue;
        ++lines;
        SCOPED_TRACE(text.name);
        ASSERT_FALSE(text.rect.empty());
        const Rect* owner = owner_of(text);
        if (owner)
            expect_ink_in(text, Ui::shrink(*owner, STROKE_INSIDE, STROKE_INSIDE));
        if (owner && lines_of[owner] == 1) {
            // A button's one label: its capitals on the middle, to the pixel.
            const double cap =
                canvas.font_metrics(canvas.measurer_font, int(text.value)).cap_height;
            EXPECT_NEAR(text.from.y - cap / 2, owner->y + owner->h / 2, 1.0);
        } else
            expect_ink_in(text, Ui::shrink(area, CLEARANCE, CLEARANCE));
        for (const Rect& box : boxes) {
            if (&box == owner || (owner && inside(*owner, box)))
                continue;
            EXPECT_FALSE(overlaps(grow(text.rect, CLEARANCE), box))
                << '"' << text.name << "\" ink " << describe(text.rect) << " crowds "
                << describe(box);
        }
    }
    EXPECT_GT(lines, 0u);
}

// Inside the frame's inner edge.
Rect framed_area() {
    const double edge = Ui::FRAME_INSET + Ui::BORDER_WIDTH / 2;
    return {edge, edge, VIEW.x - 2 * edge, VIEW.y - 2 * edge};
}

class TextBandsTest : public GameFixture {
  protected:
    // No slime or gold images, so their letters are drawn on their cells.
    TextBandsTest() : GameFixture({"assets/slime.png", "assets/gold.png"}) {}

    RecordingCanvas paint() {
        RecordingCanvas canvas = font.canvas();
        game.draw(canvas);
        return canvas;
    }

    RealFont font;
};

TEST_F(TextBandsTest, FontMeasuresAreTheShippedFonts) {
    ASSERT_NE(font.font, nullptr);
    RecordingCanvas canvas = font.canvas();
    const FontMetrics m = canvas.font_metrics(font.font, 32);
    EXPECT_EQ(m.line_height, 47);
    EXPECT_EQ(m.ascent, 38);
    EXPECT_EQ(m.cap_height, 25);
}

TEST_F(TextBandsTest, MessageSidebarAndCellGlyphsStayInTheirRows) {
    set_floor({"@.!.M.$"});
    for (int64_t y = 1; y <= 18; ++y)
        for (int64_t x = 0; x < GameConfig::GAMEPLAY_WIDTH; ++x)
            game.fog.add_revealed_tile({x, y});
    // Every printable character, the tallest and the deepest among them.
    std::string all;
    for (char c = ' '; c <= '~'; ++c)
        all += c;
    game.current_message = all;
    game.message_timer = 1.0;
    // The widest hit points the sidebar shows (below 0 it shows 0).
    game.player.hp = 120;
    game.player.max_hp = 120;
    game.player.gold = 100;
    game.player.healing_potions = 12;
    game.player.dungeon_level = 20;
    game.player.monsters_slain = 999;
    const RecordingCanvas canvas = paint();

    auto cell = [](int64_t x, int64_t y) { return Rect{x * 32.0, y * 32.0, 32, 32}; };
    const DrawOp* message = canvas.find_text(all);
    ASSERT_NE(message, nullptr);
    expect_ink_in(*message, {32, 0, 1e6, 32});  // not cut: it may run off the view

    const std::vector<std::string> sidebar{"The Hero",  "HP: 120/120", "Lvl: 1",
                                           "XP: 0%",    "Gold: 100",   "Potions: 12",
                                           "Depth: 20", "Skill: 10",   "Kills: 999"};
    for (size_t i = 0; i < sidebar.size(); ++i) {
        const DrawOp* line = canvas.find_text(sidebar[i]);
        ASSERT_NE(line, nullptr) << sidebar[i];
        expect_ink_in(*line, {928, 32.0 * double(i + 1), 224, 32});
    }
    int64_t row = 1;
    for (const DrawOp& op : canvas.ops) {
        if (op.kind == DrawOp::TEXT && op.name == "|")
            expect_ink_in(op, cell(28, row++));
    }
    EXPECT_EQ(row, 20);

    const struct {
        const char* glyph;
        char mark;
    } glyphs[] = {{"\u2020", '!'}, {"s", 'M'}, {"$", '$'}};
    for (const auto& g : glyphs) {
        const DrawOp* op = canvas.find_text(g.glyph);
        ASSERT_NE(op, nullptr) << g.glyph;
        expect_ink_in(*op, cell(at(g.mark).x, at(g.mark).y));
    }
}

TEST_F(TextBandsTest, OverlayLinesStayInTheirButtonsAndOffTheOthers) {
    set_floor({"@"});
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"pause menu, off the temple", [&] { game.pause_menu.open(); },
         [&] { game.pause_menu.close(); }},
        {"spell menu without charges", [&] { game.spell_menu.open(); },
         [&] { game.spell_menu.close(); }},
        {"spell menu with charges",
         [&] {
             game.player.spell_shield = 2;
             game.player.spell_teleport = 10;
             game.player.spell_regeneration = 1;
             game.player.spell_invisibility = 3;
             game.spell_menu.open();
         },
         [&] { game.spell_menu.close(); }},
        {"chest prompt", [&] { game.chest_popup.open(); }, [&] { game.chest_popup.close(); }},
        {"victory screen",
         [&] {
             game.player.monsters_slain = 1234;
             game.player.gold_deposited = 98765;
             game.victory_screen.show(20);
         },
         [&] { game.victory_screen.close(); }},
        {"death popup",
         [&] {
             game.player.hp = 0;
             for (int i = 0; i < 100 && !game.death_anim.is_showing_popup(); ++i)
                 game.death_anim.update(0.5, VIEW);
             ASSERT_TRUE(game.death_anim.is_showing_popup());
         },
         [&] { game.player.hp = 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        RecordingCanvas canvas = paint();
        expect_lines_placed(canvas, framed_area());
        c.close();
    }
}

TEST(TitleTextBands, TitleLinesStayInTheirButtonsAndOffTheOthers) {
    RealFont font;
    FakeHost host;
    SaveManager saves{host.data};
    SaveManager::active_slot = 0;
    struct Case {
        const char* name;
        const char* save;  // null: no save
        bool dialog;
    };
    const Case cases[] = {
        {"no save", nullptr, false},
        {"a save", R"({"version": 1, "timestamp": 1700000000.5,
            "player": {"level": 99, "dungeon_level": 20, "monsters_slain": 9999}})",
         false},
        {"delete dialog", R"({"version": 1, "timestamp": 1700000000.5, "player": {}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.data.files.clear();
        if (c.save)
            host.data.files["savegame_1.json"] = c.save;
        TitleScreen title(host, saves);
        title.start();
        title.confirming_delete = c.dialog;
        RecordingCanvas canvas = font.canvas();
        title.draw(canvas);
        expect_lines_placed(canvas, {0, 0, VIEW.x, VIEW.y});
    }

    // The pages' close button.
    TitleScreen title(host, saves);
    title.start();
    for (ScrollPage* page :
         std::vector<ScrollPage*>{&title.instructions_screen, &title.credits_screen}) {
        page->open();
        RecordingCanvas canvas = font.canvas();
        title.draw(canvas);
        const DrawOp* close = nullptr;
        for (const DrawOp& op : canvas.ops) {
            if (op.kind == DrawOp::TEXT && op.name == "CLOSE")
                close = &op;
        }
        ASSERT_NE(close, nullptr);
        expect_ink_in(*close, Ui::shrink(page->get_close_button_rect(), 1, 1));
        page->close();
    }
}

}  // namespace
