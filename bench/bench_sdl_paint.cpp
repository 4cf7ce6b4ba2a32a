// One full repaint of a screen on the SDL software canvas, flushed, so the pixels are in the
// figure. Goal: under 2 ms.
#include <benchmark/benchmark.h>

#include "game.h"
#include "platform/random.h"
#include "save_manager.h"
#include "sdl_bench_app.h"
#include "title_screen.h"

namespace {

// Times ScreenType::draw and nothing else: setup, start and the single update happen before the
// loop. ScreenType must be constructible from the app and a SaveManager and offer start, update
// and draw.
template <typename ScreenType>
void repaint(benchmark::State& state) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create();
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    rng().seed(2024);
    // The data folder is new on each call and no save is put in it here before the screen starts.
    SaveManager saves(bench->dir);
    SDL_Renderer* renderer = bench->app.renderer();
    // The view-sized target the application paints a screen into.
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 1152, 608);
    // Bound before the first draw, so the warm-up and every timed paint land in the same texture.
    SDL_SetRenderTarget(renderer, target);
    {
        // The inner scope ends the screen's life while the app, the saves and the bound target
        // still exist.
        ScreenType screen(bench->app, saves);
        screen.start();
        // The only update: the loop never advances time, so every iteration paints the same state.
        screen.update(1.0 / 60.0);
        screen.draw(bench->app.canvas());  // fonts and text textures made once, as in play
        for (auto _ : state) {
            screen.draw(bench->app.canvas());
            SDL_RenderFlush(renderer);
        }
    }
    // Unbound first, so the renderer is not left pointing at a destroyed texture.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(target);
    // Only reported beside the measured time; a slower run does not fail.
    state.counters["goal_ms"] = 2;
}

void BM_RepaintGameScreen(benchmark::State& state) {
    repaint<GameScreen>(state);
}
BENCHMARK(BM_RepaintGameScreen)->Unit(benchmark::kMillisecond);

void BM_RepaintTitleScreen(benchmark::State& state) {
    repaint<TitleScreen>(state);
}
BENCHMARK(BM_RepaintTitleScreen)->Unit(benchmark::kMillisecond);

// The canvas primitives the screens are made of, to see where a slow repaint spends its time.
enum Primitive : int64_t { FULL_FILL, BUTTON_FILL, OUTLINE, DIAGONAL_LINE, TEXT };

// The argument is a Primitive value, compared directly with the enumerators in the switch.
void BM_CanvasPrimitive(benchmark::State& state) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create();
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    SDL_Renderer* renderer = bench->app.renderer();
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 1152, 608);
    SDL_SetRenderTarget(renderer, target);
    SdlCanvas& canvas = bench->app.canvas();
    Font font = bench->app.resources().load_font("fonts/alagard.ttf");
    const Color grey{0.4, 0.4, 0.55, 1.0};
    for (auto _ : state) {
        switch (state.range(0)) {
            case FULL_FILL:
                canvas.fill_rect({0, 0, 1152, 608}, Colors::BLACK);
                break;
            case BUTTON_FILL:
                // Centred across the view (276 + 600 + 276 = 1152); its 60,000 pixels are about a
                // twelfth of the full fill's 700,416.
                canvas.fill_rect({276, 200, 600, 100}, grey);
                break;
            case OUTLINE:
                // Same rectangle as BUTTON_FILL, so the two times compare directly.
                canvas.draw_rect_outline({276, 200, 600, 100}, grey, 3.0);
                break;
            case DIAGONAL_LINE:
                canvas.draw_line({100, 100}, {700, 400}, grey, 2.0);
                break;
            case TEXT:
                canvas.draw_text(font, "CONTINUE", {500, 260}, 32, Colors::WHITE);
                break;
        }
        // SDL may queue draw commands; flushing here charges each primitive's work to its own
        // iteration.
        SDL_RenderFlush(renderer);
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(target);
}
// DenseRange includes both ends, giving runs 0 to 4; an enumerator added after TEXT is not run
// until the upper bound moves.
BENCHMARK(BM_CanvasPrimitive)
    ->ArgName("primitive")
    ->DenseRange(FULL_FILL, TEXT)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
