/*
 * Keeps a short list of rectangles that together cover everything added to it. Each add appends
 * one rectangle and then merges until the list fits its limit again, so what is covered can grow
 * but never loses a part. Snapping rebuilds the list through the same path, while the queries only
 * walk it.
 */
#include "platform/damage.h"

#include <algorithm>
#include <cmath>

namespace {
double area_of(const Rect& r) {
    return r.empty() ? 0.0 : r.w * r.h;
}

// One rectangle for two that meet, when it covers no more than they do: a thing moved a
// little, two strips side by side. A frame's four sides stay apart (joined, they would cover
// what they frame).
bool belong_together(const Rect& a, const Rect& b) {
    // Touching edges count as meeting here, while overlap() needs shared area.
    const bool meet = a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
    // Two 10 x 10 squares at x 0 and x 5 join, as 150 <= 200; side by side they join at 200 <=
    // 200. Touching only at a corner they would cover 400, so they stay apart.
    return meet && area_of(Damage::joined(a, b)) <= area_of(a) + area_of(b);
}
}  // namespace

bool Damage::overlap(const Rect& a, const Rect& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

Rect Damage::joined(const Rect& a, const Rect& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.w, b.x + b.w);
    const double bottom = std::max(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

void Damage::add(const Rect& rect) {
    if (rect.empty() || !std::isfinite(rect.x) || !std::isfinite(rect.y) ||
        !std::isfinite(rect.w) || !std::isfinite(rect.h))
        return;
    // The array has one slot more than MAX_RECTS for this write; _settle() must run after it so
    // that the next add finds the slot free.
    _rects[_count++] = rect;
    _settle();
}

void Damage::add(const Damage& other) {
    for (const Rect& rect : other)
        add(rect);
}

void Damage::_settle() {
    // Each join restarts the search, because the larger rectangle may now meet one already passed
    // over. Every round that does not return removes one rectangle, so the loop ends.
    for (;;) {
        bool joined_any = false;
        for (size_t i = 0; i < _count && !joined_any; ++i) {
            for (size_t j = i + 1; j < _count; ++j) {
                if (belong_together(_rects[i], _rects[j])) {
                    _rects[i] = joined(_rects[i], _rects[j]);
                    // The last rectangle fills the gap, so the parts keep no particular order.
                    _rects[j] = _rects[--_count];
                    joined_any = true;
                    break;
                }
            }
        }
        if (joined_any)
            continue;
        if (_count <= MAX_RECTS)
            return;
        // Too many apart: join the pair that adds the least area.
        size_t best_i = 0;
        size_t best_j = 1;
        // Negative means no pair chosen yet: pairs that could join without growth are already
        // gone.
        double best = -1.0;
        for (size_t i = 0; i < _count; ++i) {
            for (size_t j = i + 1; j < _count; ++j) {
                const double growth =
                    area_of(joined(_rects[i], _rects[j])) - area_of(_rects[i]) - area_of(_rects[j]);
                if (best < 0.0 || growth < best) {
                    best = growth;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        _rects[best_i] = joined(_rects[best_i], _rects[best_j]);
        _rects[best_j] = _rects[--_count];
    }
}

Rect Damage::bounds() const {
    Rect out;
    for (const Rect& rect : *this)
        out = joined(out, rect);
    return out;
}

double Damage::area() const {
    double total = 0.0;
    for (const Rect& rect : *this)
        total += area_of(rect);
    // Pixels shared by overlapping parts are counted once for each part.
    return total;
}

bool Damage::intersects(const Rect& rect) const {
    for (const Rect& part : *this) {
        if (overlap(part, rect))
            return true;
    }
    return false;
}

void Damage::snap(const Rect& limit) {
    const size_t count = _count;
    // Works from a copy, since add() rewrites _rects and _count while the loop runs.
    std::array<Rect, MAX_RECTS + 1> parts = _rects;
    _count = 0;
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = parts[i];
        const double left = std::max(std::floor(r.x), limit.x);
        const double top = std::max(std::floor(r.y), limit.y);
        const double right = std::min(std::ceil(r.x + r.w), limit.x + limit.w);
        const double bottom = std::min(std::ceil(r.y + r.h), limit.y + limit.h);
        // A part wholly outside the limit ends up with right <= left or bottom <= top and is
        // dropped.
        if (right > left && bottom > top)
            add({left, top, right - left, bottom - top});
    }
}

void Damage::translate(const Vec2& offset) {
    for (size_t i = 0; i < _count; ++i) {
        _rects[i].x += offset.x;
        _rects[i].y += offset.y;
    }
}
