/*
 * Builds the view out of textures with the SDL renderer: the screen's kept picture first, then the
 * shown buttons and layers over it. refit has to follow each change of the window's fit, since it
 * stores the mapping and makes the intermediate texture used between whole scales. The same
 * composition serves the window, that intermediate texture and screenshots; only the render target
 * and the fit passed in differ. The render target is state shared by all these steps, so each sets
 * the one it needs.
 */
#include "platform/sdl/composed_present.h"

#include <cmath>

#include "platform/sdl/sdl_canvas.h"

void clear_letterbox(SDL_Renderer* renderer, const ViewFit& fit) {
    // The size to cover is that of the current target, which may be a texture instead of the
    // window.
    int out_w = 0, out_h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
        SDL_QueryTexture(target, nullptr, nullptr, &out_w, &out_h);
    else
        SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // Clears only when a strip stays uncovered: in a 1000 x 700 output a view at y 50 and 600 high
    // leaves bars, while one that fills the output skips the clear.
    if (fit.dest.x > 0 || fit.dest.y > 0 || fit.dest.x + fit.dest.w < out_w ||
        fit.dest.y + fit.dest.h < out_h) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
}

// The caller owns the texture, or gets null on failure. On success the render target is left on
// the window, so a caller drawing elsewhere must set its target afterwards.
SDL_Texture* make_target(SDL_Renderer* renderer, Uint32 format, bool transparent, int w, int h) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer, texture);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // A new target's contents are undefined, so it is filled at once: see-through for a blended
    // texture, black for an opaque one.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, transparent ? 0 : 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
    return texture;
}

ComposedPresent::ComposedPresent(const PresentParts& parts, Uint32 layer_format,
                                 Uint32 opaque_format, bool smooth)
    : _parts(parts), _layer_format(layer_format), _opaque_format(opaque_format), _smooth(smooth) {}

ComposedPresent::~ComposedPresent() {
    // The renderer must still exist here, because destroying it frees its textures as well.
    for (SDL_Texture* texture : {_screen, _view, _prescale}) {
        if (texture)
            SDL_DestroyTexture(texture);
    }
}

bool ComposedPresent::init() {
    _screen = make_target(_parts.renderer, _opaque_format, false, VIEW_W, VIEW_H);
    return _screen != nullptr;
}

void ComposedPresent::refit(const ViewFit& fit, Vec2 output) {
    _fit = fit;
    _output = output;
    // The enlarged view between whole factors is kept at its size until the factor changes.
    const int size = fit.prescale;
    if (size == _prescale_size)
        return;
    if (_prescale)
        SDL_DestroyTexture(_prescale);
    // The size stays 0 when no texture can be made. _prescaled() is then false, the view is
    // composed directly at the exact scale, and the next refit tries again.
    _prescale = nullptr;
    _prescale_size = 0;
    if (size > 0) {
        _prescale =
            make_target(_parts.renderer, _opaque_format, false, VIEW_W * size, VIEW_H * size);
        if (_prescale)
            _prescale_size = size;
    }
}

void ComposedPresent::paint_screen(ScreenPainter& painter) {
    painter.paint_screen(_screen, nullptr);
}

void ComposedPresent::present(ScreenPainter&) {
    SDL_SetRenderTarget(_parts.renderer, nullptr);
    _compose_onto_window();
    SDL_RenderPresent(_parts.renderer);
}

void ComposedPresent::_compose_onto_window() {
    if (_prescaled())
        _compose_prescaled();
    else
        _compose(_fit);
}

bool ComposedPresent::read_view(ScreenPainter&, SDL_Surface* rgba) {
    if (!_view)
        _view = make_target(_parts.renderer, _layer_format, false, VIEW_W, VIEW_H);
    SDL_SetRenderTarget(_parts.renderer, _view);
    // A default fit instead of _fit, so a screenshot does not depend on how the window is scaled.
    _compose(ViewFit{});
    // Pixels are converted to RGBA bytes on the way; the caller's surface must have that layout
    // and room for the whole view.
    const int read = SDL_RenderReadPixels(_parts.renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                          rgba->pixels, rgba->pitch);
    SDL_SetRenderTarget(_parts.renderer, nullptr);
    return _view && read == 0;
}

void ComposedPresent::_compose(const ViewFit& fit, bool with_layers) {
    SDL_Renderer* renderer = _parts.renderer;
    SdlCanvas& canvas = *_parts.canvas;
    clear_letterbox(renderer, fit);
    // Whole-number scales stay crisp; below 1, smoothing keeps thin lines from vanishing.
    SDL_ScaleMode mode =
        fit.scale == std::floor(fit.scale) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_FRect dest{float(fit.dest.x), float(fit.dest.y), float(fit.dest.w), float(fit.dest.h)};
    SDL_SetTextureScaleMode(_screen, mode);
    SDL_RenderCopyF(renderer, _screen, nullptr, &dest);
    canvas.reset_transform();
    // Buttons are drawn in view coordinates through the canvas, so it needs the same scale and
    // offset that the copies get from dest.
    canvas.set_output(fit.scale, {fit.dest.x, fit.dest.y});
    for (const ViewChild& child : *_parts.children) {
        if (child.button) {
            if (child.button->visible && child.button->texture)
                canvas.draw_texture_rect(child.button->texture, child.button->rect(),
                                         child.button->modulate);
        } else if (with_layers && child.layer->visible) {
            // The scale mode belongs to the texture, not to the copy, so it is set for each one
            // before use.
            SDL_SetTextureScaleMode(child.texture, mode);
            SDL_RenderCopyF(renderer, child.texture, nullptr, &dest);
        }
    }
    // Back to one-to-one, so that later drawing through this shared canvas is not scaled.
    canvas.set_output(1.0, {});
}

// Pixels stay square and even, edges barely soften.
void ComposedPresent::_compose_prescaled() {
    SDL_Renderer* renderer = _parts.renderer;
    ViewFit whole;
    // At scale 2.5 with a prescale of 2, the view is composed at 2 with nearest pixels, and the
    // last copy stretches that by only 1.25.
    whole.scale = _prescale_size;
    whole.dest = {0, 0, double(VIEW_W * _prescale_size), double(VIEW_H * _prescale_size)};
    SDL_SetRenderTarget(renderer, _prescale);
    _compose(whole);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The clear inside _compose looked at the intermediate texture, which the view fills exactly,
    // so the window's own bars are cleared here.
    SDL_RenderClear(renderer);
    SDL_FRect dest{float(_fit.dest.x), float(_fit.dest.y), float(_fit.dest.w), float(_fit.dest.h)};
    SDL_SetTextureScaleMode(_prescale, _smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopyF(renderer, _prescale, nullptr, &dest);
}
