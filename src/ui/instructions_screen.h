#pragma once

#include <array>
#include <string>
#include <string_view>

#include "enemy.h"
#include "ui/scroll_page.h"

// The how-to-play page: a header picture, the text in sections (four headings with a tile
// icon) and, inside the monsters section, a grid of every monster kind.
class InstructionsScreen : public ScrollPage {
  public:
    static constexpr double CONTENT_MARGIN_X = 80;
    static constexpr double LINE_HEIGHT = 34;
    static constexpr double HEADER_IMAGE_PADDING_TOP = -90;
    static constexpr double HEADER_IMAGE_WIDTH = 1024;
    static constexpr double HEADER_IMAGE_HEIGHT = 565;
    static constexpr double HEADER_IMAGE_GAP = 40;  // between the picture and the first line
    static constexpr double HEADER_TILE_SIZE = 32;
    static constexpr double HEADER_TILE_SPACING = 8;
    static constexpr double MONSTER_ICON_SIZE = 48;
    static constexpr double MONSTER_SPACING_X = 180;
    static constexpr double MONSTER_SPACING_Y = 90;
    static constexpr int64_t MONSTERS_PER_ROW = 4;
    static constexpr double MONSTER_GRID_PADDING = 20;  // below the grid's last row
    static constexpr double MONSTER_NAME_BASELINE = 64;
    static constexpr int MONSTER_NAME_FONT_SIZE = 16;
    static constexpr double MONSTER_WORDS_BASELINE = 80;
    static constexpr int MONSTER_WORDS_FONT_SIZE = 12;
    static constexpr size_t LINE_COUNT = 110;
    // The touch layout's: the picture and the grid narrowed to the column, the grid's words at
    // the size of the text.
    static constexpr double TOUCH_CONTENT_MARGIN_X = 32;
    static constexpr int64_t TOUCH_MONSTERS_PER_ROW = 2;
    static constexpr double TOUCH_MONSTER_SPACING_Y = 124;
    static constexpr double TOUCH_MONSTER_NAME_BASELINE = 76;
    static constexpr double TOUCH_MONSTER_WORDS_BASELINE = 104;

    // The kinds' names in EnemyType order, from the monster table.
    static constexpr std::array<std::string_view, ENEMY_DATA.size()> MONSTER_NAMES = [] {
        std::array<std::string_view, ENEMY_DATA.size()> names{};
        for (size_t i = 0; i < ENEMY_DATA.size(); ++i)
            names[i] = ENEMY_DATA[i].name;
        return names;
    }();
    // The text as written for the default keys.
    static const std::array<std::string_view, LINE_COUNT> INSTRUCTIONS;
    // The text with the keys the host has bound; the lines stay where they were.
    static std::array<std::string, LINE_COUNT> text_for_keys(const Host& host);

    explicit InstructionsScreen(Host& host);

    // The icon beside a heading, or none.
    Texture _get_header_tile(std::string_view header_text) const;
    // The header picture's shown size for a view width (in the touch layout, the column's).
    static Vec2 header_image_size(double view_width, bool touch = false);
    static double monster_grid_height(bool touch = false);

    // What the page shows: the text for the keys bound when it was made.
    std::array<std::string, LINE_COUNT> lines;
    Texture header_image;
    std::array<Texture, ENEMY_DATA.size()> monster_sprites;
    Texture tile_chest;
    Texture tile_stairs;
    Texture tile_temple;
    Texture tile_gold;

    std::string_view dump_name() const override { return "instructions"; }

  protected:
    double _content_height(const Vec2& view) const override;
    void _draw_content(Canvas& canvas, const Font& font, const Vec2& view) override;

  private:
    void _draw_monster_grid(Canvas& canvas, const Font& font, double top, const Vec2& view);
};
