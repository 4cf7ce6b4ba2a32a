#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game_config.h"

struct DungeonData;

// Shortest paths over the walkable cells of one floor: an A* search over a graph with one
// point per walkable cell and edges to the eight neighbours (diagonals cut corners).
class Pathfinding {
  public:
    // Replaces the graph by one of the floor's walkable cells; all disabled marks are cleared.
    void build_from_dungeon(const DungeonData& dungeon);
    // The same from a list of cells; point identifiers are their indices in the list.
    void build_from_tiles(const std::vector<GridPos>& tiles);

    // The second cell of a shortest path; from_pos when there is none or both are the same.
    GridPos get_next_step(const GridPos& from_pos, const GridPos& to_pos) const;
    // Both ends included; empty when there is no path, one cell when both are the same.
    std::vector<GridPos> get_full_path(const GridPos& from_pos, const GridPos& to_pos) const;
    // Steps, not cost; -1 when there is no path.
    int64_t get_path_distance(const GridPos& from_pos, const GridPos& to_pos) const;

    void disable_tile(const GridPos& tile_pos);
    void enable_tile(const GridPos& tile_pos);
    bool is_tile_passable(const GridPos& tile_pos) const;

    // The point identifier of a cell, -1 outside the graph.
    int64_t point_id(const GridPos& pos) const;
    int64_t point_count() const { return static_cast<int64_t>(_points.size()); }

  private:
    static constexpr int32_t NO_POINT = -1;

    struct Point {
        GridPos pos;
        // The position as reals, for the estimate.
        double x = 0.0;
        double y = 0.0;
        std::array<int32_t, 8> neighbours{};
        std::array<double, 8> step_costs{};
        int32_t neighbour_count = 0;
        bool disabled = false;
    };

    // Fills _came_from along a shortest path; returns false when the goal is unreachable.
    bool _search(int32_t start, int32_t goal) const;
    // The path's points from the start to goal after a successful search.
    std::vector<int32_t> _trace(int32_t goal) const;

    std::vector<Point> _points;
    // Cell to point over the bounding box of the cells: the path graph's pos_to_id.
    std::vector<int32_t> _pos_to_id;
    GridPos _origin{0, 0};
    int64_t _box_width = 0;
    int64_t _box_height = 0;

    // Scratch of one search, kept to spare allocations; no result outlives its query.
    struct OpenEntry {
        double f;
        double g;
        int32_t point;
    };
    mutable std::vector<double> _cost;
    mutable std::vector<int32_t> _came_from;
    // A point's cost and parent belong to this search when its mark equals _search_mark.
    mutable std::vector<uint32_t> _seen_mark;
    mutable std::vector<uint32_t> _closed_mark;
    mutable std::vector<OpenEntry> _open;
    mutable uint32_t _search_mark = 0;
};
