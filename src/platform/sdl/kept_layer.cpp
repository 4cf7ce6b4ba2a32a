/*
 * Keeps a layer as ARGB8888 pixels, read from a texture or copied from memory, and blends them
 * over a picture on the CPU. Each fill sorts the rows once by what they hold, so a blend can skip
 * clear rows, run translucent rows of one value through a fixed formula and send the rest through
 * blend_pixel. Nothing is drawn until a fill has succeeded.
 */
#include "platform/sdl/kept_layer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A row of one source value over `dst`: per byte, a constant plus the destination scaled, which
// the compiler can do many bytes at a time. The alpha byte is scaled by 256/256, so it stays.
void blend_uniform_row(Uint32 src, Uint32* dst, int w) {
    // For 0x80FF0000 over a red of 255, a is 128 and keep is 127: red adds 255 * 128 >> 8 = 127
    // and keeps 255 * 127 >> 8 = 126, which gives 253, as blend_pixel does.
    const Uint32 a = src >> 24;
    const Uint32 keep = 255 - a;
    Uint32 constant = 0;
    for (int shift = 0; shift < 24; shift += 8)
        constant |= ((((src >> shift) & 0xFFU) * a) >> 8) << shift;
    std::array<Uint8, 4> add{};
    std::array<Uint16, 4> scale{};
    // In memory order, whatever the byte order.
    std::memcpy(add.data(), &constant, 4);
    const std::array<int, 4> shifts = channel_shift_of_byte();
    for (size_t i = 0; i < 4; ++i)
        scale[i] = Uint16(shifts[i] == 24 ? 256 : keep);
    auto* bytes = reinterpret_cast<Uint8*>(dst);
    for (int x = 0; x < w; ++x) {
        Uint8* p = bytes + 4 * x;
        for (int i = 0; i < 4; ++i)
            p[i] = Uint8(add[size_t(i)] + ((Uint32(p[i]) * scale[size_t(i)]) >> 8));
    }
}

}  // namespace

bool KeptLayer::read(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h) {
    _valid = false;
    if (!texture || w <= 0 || h <= 0)
        return false;
    _pixels.resize(size_t(w) * size_t(h));
    SDL_SetRenderTarget(renderer, texture);
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         _pixels.data(), w * 4) == 0;
    // The target ends as the window, not as what was set before the call, so a caller drawing
    // elsewhere must set its own again.
    SDL_SetRenderTarget(renderer, nullptr);
    if (!ok)
        return false;
    _w = w;
    _h = h;
    _sort_rows();
    _valid = true;
    return true;
}

void KeptLayer::assign(const Uint32* argb, int w, int h) {
    _pixels.assign(argb, argb + size_t(w) * size_t(h));
    _w = w;
    _h = h;
    _sort_rows();
    _valid = true;
}

void KeptLayer::_sort_rows() {
    _rows.assign(size_t(_h), Row::MIXED);
    for (int y = 0; y < _h; ++y) {
        const Uint32* row = _pixels.data() + size_t(y) * size_t(_w);
        // Alpha alone decides: transparent pixels of differing colours still make a clear row.
        if (std::none_of(row, row + _w, [](Uint32 p) { return p >> 24 != 0; }))
            _rows[size_t(y)] = Row::CLEAR;
        else if (std::all_of(row, row + _w, [row](Uint32 p) { return p == row[0]; }))
            _rows[size_t(y)] = Row::UNIFORM;
    }
}

void KeptLayer::blend_onto(void* pixels, int pitch) const {
    blend_onto(pixels, pitch, SDL_Rect{0, 0, _w, _h});
}

void KeptLayer::blend_onto(void* pixels, int pitch, const SDL_Rect& part) const {
    if (!_valid)
        return;
    const int left = std::max(part.x, 0);
    const int right = std::min(part.x + part.w, _w);
    if (left >= right)
        return;
    for (int y = std::max(part.y, 0); y < std::min(part.y + part.h, _h); ++y) {
        const Row kind = _rows[size_t(y)];
        if (kind == Row::CLEAR)
            continue;
        const Uint32* src = _pixels.data() + size_t(y) * size_t(_w);
        auto* dst =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + size_t(y) * size_t(pitch));
        // Opaque rows go through blend_pixel, which copies the colour whole; the row formula would
        // turn a channel of 255 into 255 * 255 >> 8 = 254.
        if (kind == Row::UNIFORM && src[0] >> 24 != 255) {
            blend_uniform_row(src[0], dst + left, right - left);
            continue;
        }
        for (int x = left; x < right; ++x)
            dst[x] = blend_pixel(src[x], dst[x]);
    }
}
