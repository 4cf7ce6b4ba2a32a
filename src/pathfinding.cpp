/*
 * Finds shortest paths between grid cells with A*. build_from_tiles() turns the cells into
 * numbered points with ready neighbour lists and must run before paths can be found. The queries
 * map cells to points, let _search() record parents, and read the path backwards from the goal.
 * They are const yet write shared scratch vectors, so two must not run on one object at the same
 * time.
 */
#include "pathfinding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dungeon_generator.h"

namespace {

double distance(double ax, double ay, double bx, double by) {
    double dx = ax - bx;
    double dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void Pathfinding::build_from_dungeon(const DungeonData& dungeon) {
    build_from_tiles(dungeon.walkable_tiles);
}

void Pathfinding::build_from_tiles(const std::vector<GridPos>& tiles) {
    _points.clear();
    _pos_to_id.clear();
    // A box of zero size makes point_id() answer NO_POINT for every cell of an empty graph.
    _box_width = 0;
    _box_height = 0;
    if (!tiles.empty()) {
        GridPos low = tiles.front();
        GridPos high = tiles.front();
        for (const GridPos& tile : tiles) {
            low = {std::min(low.x, tile.x), std::min(low.y, tile.y)};
            high = {std::max(high.x, tile.x), std::max(high.y, tile.y)};
        }
        _origin = low;
        _box_width = high.x - low.x + 1;
        _box_height = high.y - low.y + 1;
        // The table covers the whole bounding box, so its size follows the spread of the cells,
        // not their number. Cells (3, 2), (5, 2) and (4, 6) give a 3 x 5 box, and (4, 6) lands in
        // slot 4 * 3 + 1 = 13.
        _pos_to_id.assign(static_cast<size_t>(_box_width * _box_height), NO_POINT);
    }

    _points.reserve(tiles.size());
    for (const GridPos& tile : tiles) {
        auto& slot = _pos_to_id[static_cast<size_t>((tile.y - _origin.y) * _box_width +
                                                    (tile.x - _origin.x))];
        if (slot != NO_POINT)
            continue;  // a repeated cell is one point
        // Ids count distinct cells: the list A, A, B gives A the id 0 and B the id 1.
        slot = static_cast<int32_t>(_points.size());
        _points.push_back(Point{tile, static_cast<double>(tile.x), static_cast<double>(tile.y)});
    }

    // Every neighbour relation is symmetric, so each point lists each neighbour once.
    for (Point& point : _points) {
        for (const GridPos& direction : GameConfig::DIRECTIONS) {
            // Needs the finished table, hence the second pass: a cell listed later would otherwise
            // not be found.
            int64_t id = point_id(point.pos + direction);
            if (id == NO_POINT)
                continue;
            auto k = static_cast<size_t>(point.neighbour_count++);
            point.neighbours[k] = static_cast<int32_t>(id);
            point.step_costs[k] = direction.x != 0 && direction.y != 0 ? std::numbers::sqrt2 : 1.0;
        }
    }

    size_t count = _points.size();
    _cost.assign(count, 0.0);
    _came_from.assign(count, NO_POINT);
    _seen_mark.assign(count, 0);
    _closed_mark.assign(count, 0);
    _open.clear();
    _open.reserve(count * 4);
    // Marks of 0 match no search, since _search() raises this counter to 1 before the first.
    _search_mark = 0;
}

int64_t Pathfinding::point_id(const GridPos& pos) const {
    int64_t col = pos.x - _origin.x;
    int64_t row = pos.y - _origin.y;
    if (col < 0 || row < 0 || col >= _box_width || row >= _box_height)
        return NO_POINT;
    return _pos_to_id[static_cast<size_t>(row * _box_width + col)];
}

bool Pathfinding::_search(int32_t start, int32_t goal) const {
    // The start is not tested, so a path may lead out of a disabled cell.
    if (_points[static_cast<size_t>(goal)].disabled)
        return false;
    if (++_search_mark == 0) {  // the marks wrapped: forget every old search
        std::fill(_seen_mark.begin(), _seen_mark.end(), 0);
        std::fill(_closed_mark.begin(), _closed_mark.end(), 0);
        _search_mark = 1;
    }
    const double goal_x = _points[static_cast<size_t>(goal)].x;
    const double goal_y = _points[static_cast<size_t>(goal)].y;
    // Lowest estimate first; among equals the deeper entry, which reaches the goal sooner.
    auto later = [](const OpenEntry& a, const OpenEntry& b) {
        return a.f > b.f || (a.f == b.f && a.g < b.g);
    };

    _open.clear();
    auto s = static_cast<size_t>(start);
    _seen_mark[s] = _search_mark;
    _cost[s] = 0.0;
    _came_from[s] = NO_POINT;
    _open.push_back({distance(_points[s].x, _points[s].y, goal_x, goal_y), 0.0, start});

    while (!_open.empty()) {
        std::pop_heap(_open.begin(), _open.end(), later);
        OpenEntry entry = _open.back();
        _open.pop_back();
        auto current = static_cast<size_t>(entry.point);
        if (_closed_mark[current] == _search_mark)
            continue;  // a stale entry of a point already settled
        // The goal counts as reached when it leaves the heap, not when it enters, as a cheaper way
        // may still be waiting. The straight-line estimate never exceeds the real cost, so a
        // settled point's cost is final.
        if (entry.point == goal)
            return true;
        _closed_mark[current] = _search_mark;

        const Point& point = _points[current];
        for (size_t k = 0; k < static_cast<size_t>(point.neighbour_count); ++k) {
            int32_t next = point.neighbours[k];
            auto n = static_cast<size_t>(next);
            if (_closed_mark[n] == _search_mark)
                continue;
            double cost = entry.g + point.step_costs[k];
            if (_seen_mark[n] == _search_mark && cost >= _cost[n])
                continue;
            const Point& neighbour = _points[n];
            if (neighbour.disabled)
                continue;
            _seen_mark[n] = _search_mark;
            _cost[n] = cost;
            _came_from[n] = entry.point;
            double estimate = distance(neighbour.x, neighbour.y, goal_x, goal_y);
            _open.push_back({cost + estimate, cost, next});
            std::push_heap(_open.begin(), _open.end(), later);
        }
    }
    return false;
}

std::vector<int32_t> Pathfinding::_trace(int32_t goal) const {
    std::vector<int32_t> path;
    // Ends at the start, whose parent is NO_POINT. Parents from older searches stay in _came_from,
    // so this is valid only after _search() returned true.
    for (int32_t id = goal; id != NO_POINT; id = _came_from[static_cast<size_t>(id)]) {
        path.push_back(id);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

GridPos Pathfinding::get_next_step(const GridPos& from_pos, const GridPos& to_pos) const {
    int64_t start = point_id(from_pos);
    int64_t goal = point_id(to_pos);
    if (start == NO_POINT || goal == NO_POINT || start == goal)
        return from_pos;
    auto s = static_cast<int32_t>(start);
    auto g = static_cast<int32_t>(goal);
    if (!_search(s, g))
        return from_pos;
    // Walk back from the goal to the point whose parent is the start.
    int32_t id = g;
    // Equal start and goal had to return earlier, or this loop would run past the start's
    // NO_POINT. For a path A, B, C, D it goes from D to C to B and stops, since B's parent is A.
    while (_came_from[static_cast<size_t>(id)] != s)
        id = _came_from[static_cast<size_t>(id)];
    return _points[static_cast<size_t>(id)].pos;
}

std::vector<GridPos> Pathfinding::get_full_path(const GridPos& from_pos,
                                                const GridPos& to_pos) const {
    int64_t start = point_id(from_pos);
    int64_t goal = point_id(to_pos);
    if (start == NO_POINT || goal == NO_POINT)
        return {};
    if (start == goal)
        return {from_pos};
    auto s = static_cast<int32_t>(start);
    auto g = static_cast<int32_t>(goal);
    if (!_search(s, g))
        return {};
    std::vector<GridPos> cells;
    for (int32_t id : _trace(g))
        cells.push_back(_points[static_cast<size_t>(id)].pos);
    return cells;
}

int64_t Pathfinding::get_path_distance(const GridPos& from_pos, const GridPos& to_pos) const {
    std::vector<GridPos> path = get_full_path(from_pos, to_pos);
    // A diagonal counts as one step: (0, 0) to (2, 1) on open floor is three cells, so 2.
    return path.empty() ? -1 : static_cast<int64_t>(path.size()) - 1;
}

// Sets a flag and leaves the neighbour lists alone, so enable_tile() needs no rebuild. Calls are
// not counted: one enable undoes several disables.
void Pathfinding::disable_tile(const GridPos& tile_pos) {
    int64_t id = point_id(tile_pos);
    if (id != NO_POINT)
        _points[static_cast<size_t>(id)].disabled = true;
}

void Pathfinding::enable_tile(const GridPos& tile_pos) {
    int64_t id = point_id(tile_pos);
    if (id != NO_POINT)
        _points[static_cast<size_t>(id)].disabled = false;
}

bool Pathfinding::is_tile_passable(const GridPos& tile_pos) const {
    int64_t id = point_id(tile_pos);
    return id != NO_POINT && !_points[static_cast<size_t>(id)].disabled;
}
