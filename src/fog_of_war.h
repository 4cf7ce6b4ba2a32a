#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <unordered_set>
#include <vector>

#include "game_config.h"

// Which cells of the current floor the hero has seen. Cells around the hero are queued and
// uncovered one per reveal delay; the magic map and clairvoyance uncover cells at once.
class FogOfWar {
  public:
    // The hero's cell, then clockwise from the cell above.
    static constexpr std::array<GridPos, 9> VISION_OFFSETS{
        {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

    // Queues the nine cells around center that are neither revealed nor queued yet.
    void reveal_around(const GridPos& center);
    // Advances the timer; reveals the first queued cell when it has run out. Returns whether a
    // cell was revealed.
    bool update(double delta);

    bool is_revealed(const GridPos& pos) const { return _revealed_set.contains(pos); }
    bool is_revealing() const { return !_reveal_queue.empty(); }
    // In reveal order, as the save writes them.
    const std::vector<GridPos>& get_revealed_tiles() const { return _revealed_tiles; }
    const std::deque<GridPos>& get_reveal_queue() const { return _reveal_queue; }
    double get_reveal_timer() const { return _reveal_timer; }
    double get_reveal_delay() const { return _reveal_delay; }

    // Reveals pos at once unless it already is; returns whether it was new.
    bool add_revealed_tile(const GridPos& pos);
    void reset();
    // The magic map: every given cell and its neighbours at once; the queue is dropped.
    void reveal_all(const std::vector<GridPos>& walkable_tiles);
    // Clairvoyance: like the magic map, but what is queued stays queued.
    void reveal_points_of_interest(const std::vector<GridPos>& positions);

  private:
    void _reveal_with_neighbours(const std::vector<GridPos>& centers);

    std::vector<GridPos> _revealed_tiles;
    std::unordered_set<GridPos, GridPosHash> _revealed_set;
    std::deque<GridPos> _reveal_queue;
    std::unordered_set<GridPos, GridPosHash> _queued_set;
    double _reveal_timer = 0.0;
    double _reveal_delay = GameConfig::REVEAL_DELAY;
};
