/*
 * Keeps a copy of a texture's pixels in memory and blends it onto surfaces without the renderer.
 * keep() reads the pixels back and, for ARGB8888, works out for each byte what the image adds and
 * how much of the picture it leaves. draw_onto() uses those tables for an untinted image on a
 * picture of matching layout, and SDL's blitter otherwise. Until keep() has succeeded, drawing
 * does nothing.
 */
#include "platform/sdl/kept_image.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sdl/kept_layer.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

// picture = add + (picture * keep >> 8), per byte of `n` pixels.
void blend_span(Uint8* picture, const Uint8* add, const Uint16* keep, int n) {
    // Counts pixels for both loops: with n = 7 the vector loop does pixels 0 to 3 and the byte
    // loop finishes with bytes 16 to 27.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(picture + 4 * i);
        const __m128i d = _mm_loadu_si128(at);
        const auto* k = reinterpret_cast<const __m128i*>(keep + 4 * i);
        // At most 255 * 256: each product fits its 16 bits.
        const __m128i low =
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_loadu_si128(k)), 8);
        const __m128i high =
            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_loadu_si128(k + 1)), 8);
        // The sum cannot pass 255: a mixed pixel adds at most its alpha and keeps at most 255 less
        // that alpha.
        const __m128i added = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + 4 * i));
        _mm_storeu_si128(at, _mm_add_epi8(_mm_packus_epi16(low, high), added));
    }
#endif
    for (int b = 4 * i; b < 4 * n; ++b)
        picture[b] = Uint8(add[b] + ((Uint32(picture[b]) * keep[b]) >> 8));
}

}  // namespace

bool KeptImage::keep(SDL_Renderer* renderer, const Texture& image) {
    if (_pixels && image == _image)
        return true;
    // Dropped before the checks, so a failure leaves nothing to draw and the next call with the
    // same image tries again.
    _pixels.reset();
    _image = image;
    auto* sdl = dynamic_cast<SdlTexture*>(image.get());
    SDL_Texture* texture = sdl ? sdl->get() : nullptr;
    int w = 0;
    int h = 0;
    Uint32 format = 0;
    if (!texture || SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || w <= 0 || h <= 0 ||
        SDL_BITSPERPIXEL(format) != 32)
        return false;
    // In the texture's own format, so that SDL picks the blitter the renderer would.
    SDL_Texture* target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    std::shared_ptr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format),
                                         SDL_FreeSurface);
    bool ok = target && surface;
    if (ok) {
        // Copied as it is: no blending, no tint.
        SDL_SetRenderTarget(renderer, target);
        // The texture's own state is saved here and put back even when the copy fails.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        // The read must come while the target is still set, as it takes its pixels from the
        // current one.
        ok = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, format, surface->pixels, surface->pitch) == 0;
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    if (target)
        SDL_DestroyTexture(target);
    if (ok) {
        _pixels = std::move(surface);
        // Tables of an earlier image must not outlive it; left empty, they send draw_onto()
        // through SDL's blitter.
        _add.clear();
        _keep.clear();
        if (format == SDL_PIXELFORMAT_ARGB8888)
            _prepare_plain();
    }
    return ok;
}

void KeptImage::_prepare_plain() {
    const int w = _pixels->w;
    const int h = _pixels->h;
    _add.assign(size_t(w) * size_t(h) * 4, 0);
    // 256 leaves a byte exactly as it was (200 * 256 >> 8 = 200), where 255 would darken it to
    // 199.
    _keep.assign(size_t(w) * size_t(h) * 4, 256);
    const std::array<int, 4> shift_of_byte = channel_shift_of_byte();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(_pixels->pixels) + y * _pixels->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 a = row[x] >> 24;
            const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
            for (size_t b = 0; b < 4; ++b) {
                // The picture's alpha, and whatever a clear pixel lies over, stay as they are.
                if (shift_of_byte[b] == 24 || a == 0)
                    continue;
                const Uint32 channel = (row[x] >> shift_of_byte[b]) & 0xFFU;
                // An opaque pixel replaces; the others mix as SDL mixes them.
                _add[at + b] = Uint8(a == 255 ? channel : (channel * a) >> 8);
                // Channel 200 at alpha 128 gives add 100 and keep 127; over a picture byte of 100
                // that makes 100 + (100 * 127 >> 8) = 149.
                _keep[at + b] = Uint16(a == 255 ? 0 : 255 - a);
            }
        }
    }
}

void KeptImage::_draw_plain(SDL_Surface* picture, int left, int top) const {
    const int w = _pixels->w;
    const SDL_Rect& clip = picture->clip_rect;
    // Clipped by hand, since the pixels are written directly. An image 10 wide at left = -3, in a
    // wide clip starting at 0, gives x0 = 0 and x1 = 7, and each row starts 3 pixels into the
    // tables.
    const int x0 = std::max(left, clip.x);
    const int x1 = std::min(left + w, clip.x + clip.w);
    const int y0 = std::max(top, clip.y);
    const int y1 = std::min(top + _pixels->h, clip.y + clip.h);
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        const size_t from = (size_t(y - top) * size_t(w) + size_t(x0 - left)) * 4;
        blend_span(static_cast<Uint8*>(picture->pixels) + y * picture->pitch + x0 * 4,
                   _add.data() + from, _keep.data() + from, x1 - x0);
    }
}

void KeptImage::draw_onto(SDL_Surface* picture, Vec2 position, const Color& modulate) const {
    if (!_pixels || modulate.a <= 0.0)
        return;
    SDL_Surface* source = _pixels.get();
    // Whole pixels as the renderer takes a place given in floats: cut towards zero.
    SDL_Rect place{int(float(position.x)), int(float(position.y)), source->w, source->h};
    const TextureTint tint = texture_tint(modulate);
    const SDL_Color& c = tint.color;
    const Uint32 below = picture->format->format;
    if (!_add.empty() && !tint.overbright && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 &&
        (below == SDL_PIXELFORMAT_ARGB8888 || below == SDL_PIXELFORMAT_RGB888)) {
        _draw_plain(picture, place.x, place.y);
        return;
    }
    // Set on every draw, because an overbright one leaves the surface in additive mode with the
    // other tint.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(source, tint.color.r, tint.color.g, tint.color.b);
    SDL_SetSurfaceAlphaMod(source, tint.color.a);
    SDL_Rect clipped = place;
    SDL_BlitSurface(source, nullptr, picture, &clipped);
    if (!tint.overbright)
        return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_ADD);
    SDL_SetSurfaceColorMod(source, tint.over.r, tint.over.g, tint.over.b);
    // The first blit wrote the clipped rectangle back: an image at x = -3 would now land at 0, so
    // the full place is restored.
    clipped = place;
    SDL_BlitSurface(source, nullptr, picture, &clipped);
}
