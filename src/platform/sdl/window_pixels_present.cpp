#include "platform/sdl/window_pixels_present.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

WindowPixelsPresent::WindowPixelsPresent(const PresentParts& parts, Uint32 layer_format,
                                         Uint32 window_format)
    : FlatPresent(parts, layer_format, window_format) {}

bool WindowPixelsPresent::draws_into_window_surface(SDL_Renderer* renderer, SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4)
        return false;
    const Uint32 colour_bits = ~surface->format->Amask;
    bool found = true;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (const SDL_Color c : {SDL_Color{1, 2, 3, 255}, SDL_Color{200, 100, 50, 255}}) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderDrawPoint(renderer, 0, 0);
        SDL_RenderFlush(renderer);
        const Uint32 pixel = *static_cast<const Uint32*>(surface->pixels);
        found = found &&
                (pixel & colour_bits) == (SDL_MapRGB(surface->format, c.r, c.g, c.b) & colour_bits);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderFlush(renderer);
    return found;
}

bool WindowPixelsPresent::_keep_views() {
    if (_view_surface && _fresh_surface)
        return true;
    // Made on the first enlarged present (a window at the view's size never needs them), then
    // kept: presents allocate nothing.
    _view.assign(size_t(VIEW_W * VIEW_H), 0);
    _fresh.assign(size_t(VIEW_W * VIEW_H), 0);
    for (auto [pixels, surface] : {std::pair{&_view, &_view_surface}, {&_fresh, &_fresh_surface}})
        surface->reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels->data(), VIEW_W, VIEW_H, 32,
                                                          VIEW_W * 4, _opaque_format),
                       SDL_FreeSurface);
    return _view_surface && _fresh_surface;
}

void WindowPixelsPresent::refit(const ViewFit& fit, Vec2 output) {
    FlatPresent::refit(fit, output);
    // The window's surface is made again at its new size; a window asking for its picture
    // again gets all of it.
    _window_holds_view = false;
    // And the screen is painted whole again.
    _screen_kept = false;
    _scaler.set_sizes(VIEW_W, VIEW_H, int(fit.dest.w), int(fit.dest.h),
                      fit.prescale > 0 ? fit.prescale : 1);
}

void WindowPixelsPresent::_screen_painted(const ScreenPainter& painter, bool window) {
    // A paint into the window leaves the screen's own picture as it was, whatever the next
    // paint's changes are measured against.
    if (window)
        _damage.add_everything();
    else
        _damage.add(painter.screen_damage());
    _screen_kept = !window;
}

void WindowPixelsPresent::present(ScreenPainter& painter) {
    if (_paints_window())
        _window_holds_view = false;
    FlatPresent::present(painter);
}

SDL_Surface* WindowPixelsPresent::_window_pixels() const {
    // The software renderer fetches the window's surface again after a resize; until it has,
    // the two may not agree.
    SDL_Surface* surface = SDL_GetWindowSurface(_parts.window);
    int w = 0;
    int h = 0;
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->format != _opaque_format ||
        SDL_GetRendererOutputSize(_parts.renderer, &w, &h) != 0 || surface->w != w ||
        surface->h != h)
        return nullptr;
    return surface;
}

SDL_Surface* WindowPixelsPresent::_fill_pixels() const {
    // A fill kept in the cache is worth its cost where layers are blended over it next.
    return any_child_shown(*_parts.children) ? _window_pixels() : nullptr;
}

bool WindowPixelsPresent::_put_children_on_window() {
    if (!any_child_shown(*_parts.children))
        return true;
    if (!keep_children(_parts.renderer, *_parts.children, VIEW_W, VIEW_H))
        return false;
    // The screen's drawing is queued; the pixels must hold it first.
    SDL_SetRenderTarget(_parts.renderer, nullptr);
    SDL_RenderFlush(_parts.renderer);
    SDL_Surface* surface = _window_pixels();
    if (!surface || surface->w != VIEW_W || surface->h != VIEW_H)
        return false;
    put_children_onto(*_parts.children, surface);
    return true;
}

void WindowPixelsPresent::_present_composed() {
    if (_enlarges_exactly() && _enlarge_into_window()) {
        SDL_RenderPresent(_parts.renderer);
        return;
    }
    _window_holds_view = false;
    FlatPresent::_present_composed();
}

bool WindowPixelsPresent::_enlarges_exactly() const {
    // Below 1 the renderer smooths. Buttons are drawn by the renderer at the enlarged size,
    // which enlarging them with the view matches only at whole scales and through no factor.
    if (_fit.scale < 1.0 || _fit.dest.w < VIEW_W || _fit.dest.h < VIEW_H)
        return false;
    const bool whole = _fit.scale == std::floor(_fit.scale);
    if (whole || _fit.prescale <= 1)
        return true;
    for (const ViewChild& child : *_parts.children) {
        if (child.button && child.visible())
            return false;
    }
    return true;
}

bool WindowPixelsPresent::_children_changed() {
    const ViewChildren& children = *_parts.children;
    bool changed = children.size() != _children_seen.size();
    _children_seen.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const ViewChild& child = children[i];
        ChildSeen& seen = _children_seen[i];
        const void* who = child.button ? static_cast<const void*>(child.button) : child.layer;
        if (seen.who != who) {
            seen = ChildSeen{};
            seen.who = who;
            changed = true;
        }
        if (child.button) {
            changed = seen.button.catch_up(*child.button) || changed;
            continue;
        }
        // A layer covers the view: a new picture of it may change any part.
        changed = changed || seen.shown != child.layer->visible ||
                  (child.layer->visible && seen.paints != child.paints);
        seen.shown = child.layer->visible;
        seen.paints = child.paints;
    }
    return changed;
}

bool WindowPixelsPresent::_enlarge_into_window() {
    SDL_Renderer* renderer = _parts.renderer;
    if (!_keep_views() || _scaler.dst_w() != int(_fit.dest.w) ||
        _scaler.dst_h() != int(_fit.dest.h) ||
        !keep_children(renderer, *_parts.children, VIEW_W, VIEW_H))
        return false;
    // The window's surface must be current before anything is read into it.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderFlush(renderer);
    SDL_Surface* window = _window_pixels();
    if (!window || int(_fit.dest.x + _fit.dest.w) > window->w ||
        int(_fit.dest.y + _fit.dest.h) > window->h)
        return false;
    auto* window_bytes = static_cast<Uint8*>(window->pixels);
    Uint32* view_origin =
        reinterpret_cast<Uint32*>(window_bytes + ptrdiff_t(_fit.dest.y) * window->pitch) +
        ptrdiff_t(_fit.dest.x);
    if (_children_changed())
        _damage.add_everything();
    SDL_SetRenderTarget(renderer, _screen);
    bool ok = true;
    _pixels_read = 0;
    if (!_window_holds_view) {
        _pixels_read = size_t(VIEW_W * VIEW_H);
        // All of it, and black bars around it.
        ok = SDL_RenderReadPixels(renderer, nullptr, _opaque_format, _view.data(), VIEW_W * 4) == 0;
        if (ok) {
            put_children_onto(*_parts.children, _view_surface.get());
            SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
            _scaler.scale_rows(_view.data(), VIEW_W * 4, view_origin, window->pitch, 0,
                               _scaler.dst_h());
        }
    } else {
        for (const SDL_Rect& part : _damage) {
            if (!(ok = _update_part(part, view_origin, window->pitch)))
                break;
        }
    }
    SDL_SetRenderTarget(renderer, nullptr);
    _damage.clear();
    _window_holds_view = ok;
    return ok;
}

bool WindowPixelsPresent::_update_part(const SDL_Rect& part, Uint32* view_origin, int pitch) {
    SDL_Renderer* renderer = _parts.renderer;
    const bool children = any_child_shown(*_parts.children);
    // Runs of changed rows, each enlarged across the columns that changed in it.
    int run_top = -1;
    int left = VIEW_W;
    int right = 0;
    const auto enlarge_run = [&](int bottom) {
        const auto [first, last] = _scaler.rows_showing(run_top, bottom);
        const auto [from, to] = _scaler.columns_showing(left, right);
        _scaler.scale_rows(_view.data(), VIEW_W * 4, view_origin, pitch, first, last, from, to);
        run_top = -1;
        left = VIEW_W;
        right = 0;
    };
    // A band at a time, compared while it is still in the cache.
    constexpr int BAND = 32;
    const int x0 = part.x;
    const int x1 = part.x + part.w;
    for (int band = part.y; band < part.y + part.h; band += BAND) {
        const SDL_Rect rows{x0, band, part.w, std::min(BAND, part.y + part.h - band)};
        if (SDL_RenderReadPixels(renderer, &rows, _opaque_format,
                                 &_fresh[size_t(band) * VIEW_W + size_t(x0)], VIEW_W * 4) != 0)
            return false;
        _pixels_read += size_t(rows.w) * size_t(rows.h);
        if (children)
            put_children_onto(*_parts.children, _fresh_surface.get(), &rows);
        for (int y = band; y < band + rows.h; ++y) {
            const Uint32* now = &_fresh[size_t(y) * VIEW_W];
            Uint32* was = &_view[size_t(y) * VIEW_W];
            if (std::memcmp(now + x0, was + x0, size_t(part.w) * 4) == 0) {
                if (run_top >= 0)
                    enlarge_run(y);
                continue;
            }
            if (run_top < 0)
                run_top = y;
            int l = x0;
            while (l < left && now[l] == was[l])
                ++l;
            int r = x1;
            while (r > right && now[r - 1] == was[r - 1])
                --r;
            left = std::min(left, l);
            right = std::max(right, r);
            std::memcpy(was + x0, now + x0, size_t(part.w) * 4);
        }
    }
    if (run_top >= 0)
        enlarge_run(part.y + part.h);
    return true;
}
