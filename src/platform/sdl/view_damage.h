#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>

// The parts of the view that may have changed since a picture of it was made: a few disjoint
// rectangles of view pixels, or all of it. Rectangles that touch are merged, and past a handful
// they become their bounding box, so nothing is allocated and nothing is counted twice.
class ViewDamage {
  public:
    static constexpr size_t MAX_RECTS = 8;

    ViewDamage(int view_w, int view_h) : _view{0, 0, view_w, view_h} {}

    void add(const SDL_Rect& rect);
    void add(const ViewDamage& other);
    void add_everything() { _everything = true; }
    void clear() {
        _everything = false;
        _count = 0;
    }
    bool everything() const { return _everything; }
    bool empty() const { return !_everything && _count == 0; }
    // The rectangles, inside the view; the whole view when it is all changed.
    const SDL_Rect* begin() const { return _everything ? &_view : _rects.data(); }
    const SDL_Rect* end() const { return _everything ? &_view + 1 : _rects.data() + _count; }
    size_t size() const { return _everything ? 1 : _count; }

  private:
    SDL_Rect _view;
    std::array<SDL_Rect, MAX_RECTS> _rects{};
    size_t _count = 0;
    bool _everything = false;
};
