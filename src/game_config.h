#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/types.h"

// A cell of the grid: x is the column, y the row.
struct GridPos {
    int64_t x = 0;
    int64_t y = 0;

    constexpr bool operator==(const GridPos&) const = default;
    constexpr bool operator<(const GridPos& o) const { return y != o.y ? y < o.y : x < o.x; }
    constexpr GridPos operator+(const GridPos& o) const { return {x + o.x, y + o.y}; }
    constexpr GridPos operator-(const GridPos& o) const { return {x - o.x, y - o.y}; }
};

struct GridPosHash {
    size_t operator()(const GridPos& p) const noexcept {
        // Unsigned, so that no coordinate overflows.
        return std::hash<uint64_t>()(static_cast<uint64_t>(p.x) * 73856093ULL ^
                                     static_cast<uint64_t>(p.y) * 19349663ULL);
    }
};

// A thing that is not placed.
inline constexpr GridPos NO_POS{-1, -1};

namespace GameConfig {

inline constexpr int64_t TILE_SIZE = 32;
inline constexpr int64_t GRID_WIDTH = 36;
inline constexpr int64_t GRID_HEIGHT = 19;
inline constexpr int64_t SIDEBAR_WIDTH = 8;
inline constexpr int64_t SIDEBAR_HEIGHT = 19;
inline constexpr int64_t GAMEPLAY_WIDTH = GRID_WIDTH - SIDEBAR_WIDTH;
inline constexpr int64_t SCREEN_WIDTH = GRID_WIDTH * TILE_SIZE;
inline constexpr int64_t SCREEN_HEIGHT = GRID_HEIGHT * TILE_SIZE;
inline constexpr int64_t MESSAGE_ROW = 0;

inline constexpr double MESSAGE_DURATION = 2.0;
inline constexpr double MOVE_DELAY = 0.4;
inline constexpr double REVEAL_DELAY = 0.1;
// A countdown ends on the first frame at or after its deadline. Frame times summed in floating
// point fall a hair short (0.4 s less 24 frames of 1/60 s leaves about 1e-16), which would
// otherwise cost a whole frame per interval.
inline constexpr double TIMER_EPSILON = 1e-9;
constexpr bool timer_expired(double remaining) {
    return remaining <= TIMER_EPSILON;
}

inline constexpr int64_t TUNNEL_COUNT = 15;
inline constexpr int64_t TUNNEL_LENGTH = 15;

struct RoomConfig {
    int64_t width;
    int64_t height;
};
inline constexpr std::array<RoomConfig, 4> ROOM_CONFIGS{{{7, 3}, {7, 3}, {3, 5}, {3, 5}}};

inline constexpr double SCANLINE_HEIGHT = 2.0;
inline constexpr double SCANLINE_GAP = 4.0;
inline constexpr double SCANLINE_OPACITY = 0.4;

inline constexpr double TEMPLE_GLOW_SPEED = 3.0;
inline constexpr double TEMPLE_GLOW_MIN = 0.3;
inline constexpr double TEMPLE_GLOW_MAX = 0.7;
inline constexpr Color TEMPLE_GLOW_COLOR{1.0, 0.9, 0.5, 1.0};

// Up, down, left, right.
inline constexpr std::array<GridPos, 4> CARDINAL_DIRECTIONS{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
inline constexpr std::array<GridPos, 4> DIAGONAL_DIRECTIONS{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
inline constexpr std::array<GridPos, 8> DIRECTIONS{
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};

// Top-left pixel of a cell.
constexpr Vec2 grid_to_pixel(int64_t x, int64_t y) {
    return {static_cast<double>(x * TILE_SIZE), static_cast<double>(y * TILE_SIZE)};
}

// The dungeon area below the message row and above the bottom row.
constexpr bool is_in_bounds(const GridPos& pos) {
    return pos.x >= 0 && pos.x < GAMEPLAY_WIDTH && pos.y >= 2 && pos.y < 18;
}

// Cells far enough from the left and right edges for a tunnel walk.
constexpr bool is_in_interior(const GridPos& pos) {
    return pos.x >= 2 && pos.x <= 25 && pos.y >= 2 && pos.y < 18;
}

}  // namespace GameConfig
