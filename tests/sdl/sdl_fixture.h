/*
 * Gives each test its own renderer whose output can be read back pixel by pixel. SetUp builds the
 * window, renderer and target in that order, then the canvas and resources on the same renderer. A
 * test draws through the canvas, then checks single pixels or channels, which are read from
 * whatever target is current.
 */
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_resources.h"

// A hidden window and the software renderer drawing into a 64 x 64 target, as headless runs do.
class SdlCanvasTest : public ::testing::Test {
  public:
    static constexpr int SIZE = 64;

    void SetUp() override {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        window = SDL_CreateWindow("test", 0, 0, SIZE, SIZE, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                                   SIZE, SIZE);
        SDL_SetRenderTarget(renderer, target);
        // A new target texture has undefined contents; after this clear an untouched pixel reads
        // 0x000000FF.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        canvas = std::make_unique<SdlCanvas>(renderer);
        resources = std::make_unique<SdlResources>(renderer, MIRETHUL_RUNTIME_ROOT);
    }

    void TearDown() override {
        // Both were built on the renderer, so they go before it. TearDown also runs when an ASSERT
        // ended SetUp early, hence the null checks below.
        resources.reset();
        canvas.reset();
        if (target)
            SDL_DestroyTexture(target);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        TTF_Quit();
        SDL_Quit();
    }

    // The pixel at (x, y) of the target as 0xRRGGBBAA.
    Uint32 pixel(int x, int y) {
        Uint32 value = 0;
        SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGBA8888, &value, 4);
        return value;
    }
    // For a pixel of 0x11223344, red is 0x11, green 0x22 and blue 0x33.
    int red(int x, int y) { return int(pixel(x, y) >> 24U); }
    int green(int x, int y) { return int((pixel(x, y) >> 16U) & 0xFFU); }
    int blue(int x, int y) { return int((pixel(x, y) >> 8U) & 0xFFU); }

    // A texture of one colour, made in memory.
    Texture solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        std::vector<uint8_t> rgba;
        // Four bytes per pixel without row padding: 2 x 3 gives 24 bytes.
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {r, g, b, a});
        return resources->create_texture(w, h, rgba, "solid");
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;
    std::unique_ptr<SdlCanvas> canvas;
    std::unique_ptr<SdlResources> resources;
};
