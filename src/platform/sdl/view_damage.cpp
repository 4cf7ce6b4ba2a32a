/*
 * Collects changed rectangles, cut to the view and kept apart from one another. A new one absorbs
 * those it touches, a full list collapses into one box, and a box as large as the view turns into
 * the "everything" flag, after which further rectangles are ignored until clear().
 */
#include "platform/sdl/view_damage.h"

#include <algorithm>

namespace {
// Whether the two share a pixel or an edge (merged, neither is read twice).
bool touch(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

SDL_Rect bounds(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
}  // namespace

void ViewDamage::add(const SDL_Rect& rect) {
    if (_everything)
        return;
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&rect, &_view, &inside))
        return;
    // Merging may make the box touch others: merge until none does.
    for (size_t i = 0; i < _count;) {
        if (touch(_rects[i], inside)) {
            inside = bounds(_rects[i], inside);
            // The last rectangle fills the gap, as order does not matter. The scan restarts
            // because the grown box may reach one already passed.
            _rects[i] = _rects[--_count];
            i = 0;
            continue;
        }
        ++i;
    }
    // With 8 kept and a ninth touching none, all nine become one box.
    if (_count == MAX_RECTS) {
        for (size_t i = 0; i < _count; ++i)
            inside = bounds(_rects[i], inside);
        _count = 0;
    }
    if (inside.w == _view.w && inside.h == _view.h) {
        _everything = true;
        return;
    }
    _rects[_count++] = inside;
}

void ViewDamage::add(const ViewDamage& other) {
    if (other._everything) {
        _everything = true;
        return;
    }
    for (size_t i = 0; i < other._count; ++i)
        add(other._rects[i]);
}
