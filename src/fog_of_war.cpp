/*
 * Uncovers the map around the hero gradually, or at once for magic. Cells wait in a queue until
 * update moves them, one at a time, to the revealed list. Each of the two lists has a set beside
 * it for quick lookup, and the two must change together.
 */
#include "fog_of_war.h"

void FogOfWar::reveal_around(const GridPos& center) {
    for (const GridPos& offset : VISION_OFFSETS) {
        GridPos cell = center + offset;
        if (is_revealed(cell) || _queued_set.contains(cell))
            continue;
        _reveal_queue.push_back(cell);
        _queued_set.insert(cell);
    }
}

bool FogOfWar::update(double delta) {
    // Runs on while the queue is empty, so after a quiet spell the next queued cell appears
    // without waiting a full delay.
    _reveal_timer -= delta;
    if (!GameConfig::timer_expired(_reveal_timer) || _reveal_queue.empty())
        return false;
    GridPos cell = _reveal_queue.front();
    _reveal_queue.pop_front();
    _queued_set.erase(cell);
    add_revealed_tile(cell);
    // The overshoot is dropped: reveals stay at least one delay apart.
    _reveal_timer = _reveal_delay;
    return true;
}

bool FogOfWar::add_revealed_tile(const GridPos& pos) {
    if (!_revealed_set.insert(pos).second)
        return false;
    _revealed_tiles.push_back(pos);
    return true;
}

void FogOfWar::reset() {
    _revealed_tiles.clear();
    _revealed_set.clear();
    _reveal_queue.clear();
    _queued_set.clear();
    // Lets the new floor's first cell appear without a wait.
    _reveal_timer = 0.0;
}

void FogOfWar::reveal_all(const std::vector<GridPos>& walkable_tiles) {
    _reveal_with_neighbours(walkable_tiles);
    _reveal_queue.clear();
    _queued_set.clear();
}

void FogOfWar::reveal_points_of_interest(const std::vector<GridPos>& positions) {
    _reveal_with_neighbours(positions);
}

void FogOfWar::_reveal_with_neighbours(const std::vector<GridPos>& centers) {
    for (const GridPos& center : centers) {
        for (const GridPos& offset : VISION_OFFSETS)
            add_revealed_tile(center + offset);
    }
}
