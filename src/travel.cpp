/*
 * Plans a walk one step at a time with a shortest-path search run backwards from the goal, and
 * sorts pointer input into taps and looks. The gesture half is driven from outside: press, motion
 * and cancel set flags, update adds up time, and release or update hands out a point when the
 * flags allow it.
 */
#include "travel.h"

#include <cmath>
#include <limits>

namespace {
constexpr double UNREACHED = std::numeric_limits<double>::infinity();

double step_cost(const GridPos& d) {
    return d.x != 0 && d.y != 0 ? std::sqrt(2.0) : 1.0;
}
}  // namespace

GridPos TravelPlanner::next_step(const GridPos& from, const GridPos& to, const Mask& passable) {
    if (from == to || !in_area(from) || !in_area(to) || !passable[index(to)])
        return from;
    // Costs to reach `to`, from `to` outwards; the grid is small, so the cheapest open cell is
    // found by a scan rather than a heap.
    _cost.fill(UNREACHED);
    // Both buffers still hold the previous call's results, so each search has to reset them.
    _done.fill(false);
    _cost[index(to)] = 0.0;
    for (;;) {
        size_t best = CELLS;
        for (size_t i = 0; i < CELLS; ++i) {
            if (!_done[i] && _cost[i] < UNREACHED && (best == CELLS || _cost[i] < _cost[best]))
                best = i;
        }
        if (best == CELLS)
            break;
        _done[best] = true;
        const GridPos cell{static_cast<int64_t>(best) % WIDTH, static_cast<int64_t>(best) / WIDTH};
        // Stopping here loses nothing: a neighbour not yet settled costs at least as much as
        // `from`, so no shortest walk goes through it.
        if (cell == from)
            break;
        for (const GridPos& d : GameConfig::DIRECTIONS) {
            const GridPos next = cell + d;
            if (!in_area(next))
                continue;
            const size_t at = index(next);
            // `from` joins the walk though the caller may not mark it (the hero stands there).
            if (_done[at] || (!passable[at] && next != from))
                continue;
            const double cost = _cost[best] + step_cost(d);
            if (cost < _cost[at])
                _cost[at] = cost;
        }
    }
    if (!(_cost[index(from)] < UNREACHED))
        return from;
    // The neighbour that keeps the walk shortest; the first in the order of the directions.
    GridPos best = from;
    double best_cost = UNREACHED;
    for (const GridPos& d : GameConfig::DIRECTIONS) {
        const GridPos next = from + d;
        if (!in_area(next) || !passable[index(next)])
            continue;
        const double cost = _cost[index(next)] + step_cost(d);
        // Equal walks may differ in their last bits when the same steps were added in another
        // order; the margin leaves such a tie with the earlier direction.
        if (cost < best_cost - 1e-9) {
            best_cost = cost;
            best = next;
        }
    }
    return best;
}

void PointerGestures::press(Vec2 at) {
    _pressed = true;
    _moved = false;
    _looked = false;
    _press_at = at;
    _held = 0.0;
    _hovering = false;
}

void PointerGestures::cancel() {
    _pressed = false;
    _hovering = false;
}

void PointerGestures::motion(Vec2 at) {
    if (_pressed) {
        const double dx = at.x - _press_at.x;
        const double dy = at.y - _press_at.y;
        // With a radius of 8, an offset of 6 and 5 gives 61, within 64, and counts as still; 6 and
        // 6 gives 72 and is a drag. Coming back does not clear the flag.
        if (dx * dx + dy * dy > _still_radius * _still_radius)
            _moved = true;
        return;
    }
    _hovering = true;
    _hover_at = at;
    _resting = 0.0;
}

std::optional<Vec2> PointerGestures::release() {
    // No time is checked here: a long press is refused only because update has set _looked.
    const bool tap = _pressed && !_moved && !_looked;
    _pressed = false;
    if (!tap)
        return std::nullopt;
    return _press_at;
}

std::optional<Vec2> PointerGestures::update(double delta) {
    if (_pressed) {
        if (_moved || _looked)
            return std::nullopt;
        _held += delta;
        if (_held + GameConfig::TIMER_EPSILON < LOOK_DELAY)
            return std::nullopt;
        _looked = true;
        return _press_at;
    }
    if (!_hovering)
        return std::nullopt;
    _resting += delta;
    if (_resting + GameConfig::TIMER_EPSILON < LOOK_DELAY)
        return std::nullopt;
    // Cleared so that one rest is reported once; the next motion without a press arms it again.
    _hovering = false;
    return _hover_at;
}
