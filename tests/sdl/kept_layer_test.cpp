#include "platform/sdl/kept_layer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The CPU's blend must give what SDL's own blit of the same layer gives, pixel for pixel, for
// every opacity: transparent rows skipped, clear and opaque pixels, and everything between.
TEST(KeptLayerTest, BlendsExactlyAsSdlBlitsALayer) {
    constexpr int W = 256, H = 64;
    std::mt19937 random(7);
    std::vector<Uint32> layer(W * H), below(W * H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            Uint32 alpha = y < 4 ? 0 : y < 8 ? 255 : Uint32(x);  // clear rows, opaque, all
            layer[size_t(y * W + x)] = alpha << 24 | (random() & 0xFFFFFFU);
            // Rows of one value: stripes as the scanlines have them, a tint, an opaque one.
            if (y >= 16 && y % 4 < 2)
                layer[size_t(y * W + x)] = y % 8 == 0 ? 0x66000000U
                                           : y % 3    ? 0x80C04020U
                                                      : 0xFF102030U;
            below[size_t(y * W + x)] = 0xFF000000U | (random() & 0xFFFFFFU);
        }
    }
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(layer.data(), W, H, 32, W * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
        ASSERT_NE(src, nullptr);
        ASSERT_NE(dst, nullptr);
        for (int y = 0; y < H; ++y)
            std::copy_n(
                below.data() + y * W, W,
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch));
        std::vector<Uint32> ours = below;
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, nullptr), 0);

        KeptLayer kept;
        EXPECT_FALSE(kept.valid());
        kept.assign(layer.data(), W, H);
        kept.blend_onto(ours.data(), W * 4);
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(dst->pixels) + y * dst->pitch);
            for (int x = 0; x < W; ++x)
                wrong += (row[x] & 0xFFFFFFU) != (ours[size_t(y * W + x)] & 0xFFFFFFU);
        }
        EXPECT_EQ(wrong, 0);
        // Forgotten, it blends nothing until read again.
        kept.forget();
        std::vector<Uint32> untouched = below;
        kept.blend_onto(untouched.data(), W * 4);
        EXPECT_EQ(untouched, below);
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
}
