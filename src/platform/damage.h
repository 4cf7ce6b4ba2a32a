#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"

// The parts of a picture to paint again: a few rectangles, which may overlap. Two that meet join
// when the one around both covers no more than the two do (a thing moved a little, strips side
// by side), so a frame's four sides stay apart; past the most it holds, the two whose joining
// grows the area least become one. Holds no memory beyond the object.
class Damage {
  public:
    static constexpr size_t MAX_RECTS = 8;

    void clear() { _count = 0; }
    // Adds the rectangle's pixels; an empty one adds nothing.
    void add(const Rect& rect);
    void add(const Damage& other);

    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }
    const Rect& operator[](size_t index) const { return _rects[index]; }
    const Rect* begin() const { return _rects.data(); }
    const Rect* end() const { return _rects.data() + _count; }

    // The smallest rectangle holding every part (empty when nothing is damaged).
    Rect bounds() const;
    double area() const;
    // Some part shares pixels with `rect`.
    bool intersects(const Rect& rect) const;
    // Grows every part out to whole pixels, cuts it to `limit` and joins what then belongs
    // together: what a back end clips to (the union of the parts).
    void snap(const Rect& limit);
    // Moves every part by `offset`.
    void translate(const Vec2& offset);

    // Helpers on rectangles, shared with the recorder.
    static bool overlap(const Rect& a, const Rect& b);
    static Rect joined(const Rect& a, const Rect& b);

  private:
    // Joins touching parts, then the cheapest pairs, until the parts fit.
    void _settle();

    std::array<Rect, MAX_RECTS + 1> _rects{};
    size_t _count = 0;
};
