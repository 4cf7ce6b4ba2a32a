// An animated repaint as a window shows it: the screen's draw pass, the composition of its
// buttons and layers, and the present, on the offscreen driver (a present there is a plain
// function call, so what is timed is the game's own work). At 60 Hz an animation repaints every
// third frame; one iteration is those three frames. Argument 0: the title screen, its highlight
// pulsing; 1: the game screen with the temple glowing in sight. BM_AnimatedPresentFullHd: the
// same in a 1920 x 1080 window (fullscreen on such a display).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/random.h"
#include "sdl_bench_app.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A new game's floor shows the temple from the start.
bool temple_in_sight(const nlohmann::json& state) {
    const nlohmann::json& game = state["game"];
    if (!game.contains("floor") || !game["floor"].contains("temple_pos"))
        return false;
    const nlohmann::json& temple = game["floor"]["temple_pos"];
    for (const nlohmann::json& cell : game["fog"]["revealed_tiles"]) {
        if (cell == temple)
            return true;
    }
    return false;
}

void animated_present(benchmark::State& state, bool full_hd) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create(true);
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    SdlApp& app = bench->app;
    if (full_hd)
        SDL_SetWindowSize(app.window(), 1920, 1080);
    app.start();
    bool found = state.range(0) == 0;
    // Floors are drawn from the entropy source: the same seeds, the same floors on every run.
    uint64_t draws = 0;
    Random::set_entropy_source([&draws] { return ++draws * 0x9E3779B97F4A7C15ULL; });
    for (uint64_t seed = 1; !found && seed <= 200; ++seed) {
        rng().seed(seed);
        draws = seed << 20U;
        app.switch_to_game();
        // The hero's surroundings come into sight over the first frames.
        for (int i = 0; i < 30; ++i)
            app.frame(FRAME);
        found = temple_in_sight(app.state());
        if (!found) {
            app.switch_to_title();
            app.frame(FRAME);
        }
    }
    if (!found) {
        Random::set_entropy_source(nullptr);
        state.SkipWithError("no floor with the temple in sight");
        return;
    }
    // Past the opening message and the first paints.
    for (int i = 0; i < 240; ++i)
        app.frame(FRAME);
    const int64_t presented = app.present_count();
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            app.frame(FRAME);
    }
    state.counters["presents_per_iteration"] =
        double(app.present_count() - presented) / double(state.iterations());
    Random::set_entropy_source(nullptr);
}
void BM_AnimatedPresent(benchmark::State& state) {
    animated_present(state, false);
}
void BM_AnimatedPresentFullHd(benchmark::State& state) {
    animated_present(state, true);
}
BENCHMARK(BM_AnimatedPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_AnimatedPresentFullHd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
