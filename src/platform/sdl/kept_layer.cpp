#include "platform/sdl/kept_layer.h"

#include <algorithm>

bool KeptLayer::read(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h) {
    _valid = false;
    if (!texture || w <= 0 || h <= 0)
        return false;
    _pixels.resize(size_t(w) * size_t(h));
    SDL_SetRenderTarget(renderer, texture);
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         _pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer, nullptr);
    if (!ok)
        return false;
    _w = w;
    _h = h;
    _find_lit_rows();
    _valid = true;
    return true;
}

void KeptLayer::assign(const Uint32* argb, int w, int h) {
    _pixels.assign(argb, argb + size_t(w) * size_t(h));
    _w = w;
    _h = h;
    _find_lit_rows();
    _valid = true;
}

void KeptLayer::_find_lit_rows() {
    _row_lit.assign(size_t(_h), 0);
    for (int y = 0; y < _h; ++y) {
        const Uint32* row = _pixels.data() + size_t(y) * size_t(_w);
        _row_lit[size_t(y)] = std::any_of(row, row + _w, [](Uint32 p) { return p >> 24 != 0; });
    }
}

void KeptLayer::blend_onto(void* pixels, int pitch) const {
    if (!_valid)
        return;
    for (int y = 0; y < _h; ++y) {
        if (!_row_lit[size_t(y)])
            continue;
        const Uint32* src = _pixels.data() + size_t(y) * size_t(_w);
        auto* dst =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + size_t(y) * size_t(pitch));
        for (int x = 0; x < _w; ++x)
            dst[x] = blend_pixel(src[x], dst[x]);
    }
}
