#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "game_config.h"
#include "platform/types.h"

// Shortest eight-way walks over the cells a caller allows, for walking the hero to a tapped
// cell. Its buffers are its own, so a step plans without allocating.
class TravelPlanner {
  public:
    static constexpr int64_t WIDTH = GameConfig::GAMEPLAY_WIDTH;
    static constexpr int64_t HEIGHT = GameConfig::GRID_HEIGHT;
    static constexpr size_t CELLS = static_cast<size_t>(WIDTH * HEIGHT);
    using Mask = std::array<bool, CELLS>;

    static bool in_area(const GridPos& cell) {
        return cell.x >= 0 && cell.x < WIDTH && cell.y >= 0 && cell.y < HEIGHT;
    }
    static size_t index(const GridPos& cell) {
        return static_cast<size_t>(cell.y * WIDTH + cell.x);
    }

    // The next cell of a shortest walk from `from` to `to` (orthogonal steps cost 1, diagonal
    // ones the square root of 2, corners may be cut) over the cells `passable` marks; `from`
    // itself when the two are the same cell, either lies outside, `to` is not passable or no
    // walk joins them. `from` need not be marked.
    GridPos next_step(const GridPos& from, const GridPos& to, const Mask& passable);

  private:
    std::array<double, CELLS> _cost{};
    std::array<bool, CELLS> _done{};
};

// Tells a tap, a long press and a resting pointer apart from the left button's presses,
// releases and the pointer's motion, in view pixels.
class PointerGestures {
  public:
    // A press held this long, or a pointer resting this long, asks what is under it.
    static constexpr double LOOK_DELAY = 0.5;
    // A press that wanders farther than this is a drag: neither a tap nor a long press.
    static constexpr double STILL_RADIUS = 8.0;
    // A thumb on a small touch screen trembles more than a mouse moves: the radius there.
    void set_still_radius(double radius) { _still_radius = radius; }
    double still_radius() const { return _still_radius; }

    // A press where a gesture may start (the dungeon area).
    void press(Vec2 at);
    // A press anywhere else, or the end of everything pending (focus lost, a menu opened).
    void cancel();
    // The pointer or a pressed finger moved to `at`.
    void motion(Vec2 at);
    // The press ends: its point when it was a tap (still, short, not turned into a look).
    std::optional<Vec2> release();
    // Time passes: a point to look at, once, when a press has just turned long or the pointer
    // has just come to rest.
    std::optional<Vec2> update(double delta);

    bool is_pressed() const { return _pressed; }

  private:
    double _still_radius = STILL_RADIUS;
    bool _pressed = false;
    bool _moved = false;
    bool _looked = false;
    Vec2 _press_at;
    double _held = 0.0;
    bool _hovering = false;
    Vec2 _hover_at;
    double _resting = 0.0;
};
