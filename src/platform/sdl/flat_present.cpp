/*
 * Saves copies where the fit allows it. At one-to-one the screen is painted straight into the
 * window; at whole scales with a layer shown, the view is blended in memory and enlarged in a
 * single copy; otherwise ComposedPresent does the work. Two flags carry state between calls:
 * whether the latest screen picture went to the window instead of _screen, and whether the window
 * still holds a picture not yet presented.
 */
#include "platform/sdl/flat_present.h"

#include <cmath>

FlatPresent::FlatPresent(const PresentParts& parts, Uint32 layer_format, Uint32 window_format)
    : ComposedPresent(parts, layer_format, window_format, false) {}

FlatPresent::~FlatPresent() {
    if (_picture)
        SDL_DestroyTexture(_picture);
}

// The output size counts too: a view at scale 1 in the corner of a larger window would leave a
// strip uncovered.
bool FlatPresent::_one_to_one() const {
    return _fit.prescale == 0 && _fit.scale == 1.0 && _fit.dest.x == 0.0 && _fit.dest.y == 0.0 &&
           _output == Vec2{double(VIEW_W), double(VIEW_H)};
}

// Asked both when painting and when presenting, and the answer can change in between, for instance
// when a child is shown.
bool FlatPresent::_paints_window() const {
    return _one_to_one() && (_children_fit_in_window() || !any_child_shown(*_parts.children));
}

void FlatPresent::_paint_into(ScreenPainter& painter, bool window) {
    painter.paint_screen(window ? nullptr : _screen, window ? _fill_pixels() : nullptr);
    _screen_in_window = window;
    _window_fresh = window;
    _screen_painted(painter, window);
}

void FlatPresent::paint_screen(ScreenPainter& painter) {
    _paint_into(painter, _paints_window());
}

void FlatPresent::present(ScreenPainter& painter) {
    SDL_SetRenderTarget(_parts.renderer, nullptr);
    if (_paints_window() && painter.has_screen()) {
        // A window's picture is not kept after a present, so one asked for again is painted.
        if (!_window_fresh)
            _paint_into(painter, true);
        _window_fresh = false;
        // When the children cannot be put on the window, the screen is painted again into _screen,
        // since the composition copies from there.
        if (!_put_children_on_window()) {
            _paint_into(painter, false);
            SDL_SetRenderTarget(_parts.renderer, nullptr);
            _compose(_fit);
        }
        SDL_RenderPresent(_parts.renderer);
        return;
    }
    _window_fresh = false;
    _present_composed();
}

void FlatPresent::_present_composed() {
    // At whole scales a picture blended at view size and then enlarged by nearest pixels is the
    // same as one blended enlarged; the other scales keep the plain composition.
    const bool flat = any_layer_shown(*_parts.children) && !_prescaled() && _fit.scale >= 1.0 &&
                      _fit.scale == std::floor(_fit.scale);
    // _compose_flat draws nothing on the window before its last possible failure, so the plain
    // composition can take over from a false result.
    if (!(flat && _compose_flat()))
        _compose_onto_window();
    SDL_RenderPresent(_parts.renderer);
}

bool FlatPresent::read_view(ScreenPainter& painter, SDL_Surface* rgba) {
    // The base class reads _screen, which is out of date while the latest picture went to the
    // window.
    if (_screen_in_window && painter.has_screen())
        _paint_into(painter, false);
    return ComposedPresent::read_view(painter, rgba);
}

bool FlatPresent::_compose_flat() {
    SDL_Renderer* renderer = _parts.renderer;
    if (!_picture) {
        _picture = SDL_CreateTexture(renderer, _opaque_format, SDL_TEXTUREACCESS_STREAMING, VIEW_W,
                                     VIEW_H);
        if (_picture)
            SDL_SetTextureBlendMode(_picture, SDL_BLENDMODE_NONE);
    }
    // The children are prepared before the lock, so a failure here leaves nothing to unlock.
    if (!_picture || !keep_children(renderer, *_parts.children, VIEW_W, VIEW_H))
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_picture, nullptr, &pixels, &pitch) != 0)
        return false;
    SDL_SetRenderTarget(renderer, _screen);
    // Locked memory need not hold the previous picture, so the whole screen is copied in before
    // the children are blended over it.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, _opaque_format, pixels, pitch) == 0;
    SDL_SetRenderTarget(renderer, nullptr);
    // The surface only wraps the locked memory and is reused while address and pitch stay the
    // same; freeing it leaves the pixels alone.
    if (ok && (!_surface || _surface->pixels != pixels || _surface->pitch != pitch)) {
        _surface.reset(
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, VIEW_W, VIEW_H, 32, pitch, _opaque_format),
            SDL_FreeSurface);
        ok = _surface != nullptr;
    }
    if (ok)
        put_children_onto(*_parts.children, _surface.get());
    // Unlocked on failure too, or the texture could not be used again.
    SDL_UnlockTexture(_picture);
    if (!ok)
        return false;
    clear_letterbox(renderer, _fit);
    SDL_FRect dest{float(_fit.dest.x), float(_fit.dest.y), float(_fit.dest.w), float(_fit.dest.h)};
    SDL_SetTextureScaleMode(_picture, SDL_ScaleModeNearest);
    SDL_RenderCopyF(renderer, _picture, nullptr, &dest);
    return true;
}
