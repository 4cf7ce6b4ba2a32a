#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "map_view_generator.h"
#include "platform/host.h"
#include "platform/screen.h"

// The early map view: a sandbox for the floor builder. It shows one floor of MapViewGenerator
// on a grid of 30-pixel cells, uncovers the cells around the hero and lets him walk in four
// directions by the direction actions or a four-arrow touch pad. No monsters, no chests, no
// saving, and no way to another screen.
class MapViewScreen : public Screen {
  public:
    // 36 x 20 cells of 30 px fill 1080 x 600 of the 1152 x 608 view, centred.
    static constexpr int64_t CELL_SIZE = 30;
    static constexpr double ORIGIN_X =
        (GameConfig::SCREEN_WIDTH - MapViewFloor::WIDTH * CELL_SIZE) / 2.0;
    static constexpr double ORIGIN_Y =
        (GameConfig::SCREEN_HEIGHT - MapViewFloor::HEIGHT * CELL_SIZE) / 2.0;
    // Cells within this many steps either way (a square) are uncovered around the hero.
    static constexpr int64_t REVEAL_RADIUS = 2;
    // A held direction steps again after this long.
    static constexpr double STEP_REPEAT = 0.2;
    static constexpr int64_t ARROW_SIZE = 48;
    static constexpr int64_t ARROW_SPACING = 4;
    static constexpr int64_t PAD_MARGIN = 12;

    explicit MapViewScreen(Host& host);

    void start() override;
    void update(double delta) override;
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas) override;
    std::string_view screen_name() const override { return "map_view"; }
    void dump_state(nlohmann::json& out) const override;

    // Moves the hero one cell when the cell that way is floor; whether he moved.
    bool step(const GridPos& direction);
    bool is_revealed(const GridPos& pos) const {
        return MapViewFloor::in_grid(pos) && _revealed[MapViewFloor::index(pos)] != 0;
    }
    int64_t revealed_count() const { return _revealed_count; }
    const MapViewFloor& floor() const { return _floor; }
    GridPos hero_pos() const { return _hero; }
    // The top-left pixel of a cell.
    static constexpr Vec2 cell_origin(const GridPos& p) {
        return {ORIGIN_X + static_cast<double>(p.x * CELL_SIZE),
                ORIGIN_Y + static_cast<double>(p.y * CELL_SIZE)};
    }

    // Up, down, left, right, as the actions and the pad's buttons.
    std::array<std::unique_ptr<TouchButton>, 4> pad_buttons;

  private:
    void _reveal_around(const GridPos& center);
    void _place_pad();
    void _draw_cell(Canvas& canvas, const Texture& texture, const GridPos& p, int turns);
    void _draw_temple(Canvas& canvas);
    // The direction of a held direction action: the last one pressed if it is still held,
    // else the first held; none when no direction is held.
    std::optional<size_t> _held_direction() const;

    Host& _host;
    MapViewFloor _floor;
    std::vector<uint8_t> _revealed =
        std::vector<uint8_t>(MapViewFloor::WIDTH * MapViewFloor::HEIGHT);
    int64_t _revealed_count = 0;
    GridPos _hero = NO_POS;
    int64_t _steps = 0;
    size_t _last_direction = 0;
    double _repeat_timer = STEP_REPEAT;
    double _anim_time = 0.0;
    Texture _floor_texture, _wall_texture, _stairs_texture, _temple_texture, _hero_texture;
    std::array<Texture, 4> _arrow_textures;
};
