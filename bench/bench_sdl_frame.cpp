// A steady-state frame of the whole application with nothing to redraw: input, update,
// timers, the paint check. Goals: under 50 us and no heap allocation. Every operator new of
// this program is counted (SDL's own malloc calls are not).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/random.h"
#include "platform/sdl/recorder.h"
#include "player.h"
#include "save_manager.h"
#include "sdl_bench_app.h"

namespace {
std::atomic<int64_t> allocations{0};

// Out of line, so the compiler does not pair the replaced operators with malloc and free.
[[gnu::noinline]] void release(void* p) noexcept {
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Argument 0: the title screen; 1: the game screen, the hero standing still on a floor whose
// monsters are all gone (a saved game without them), so that nothing moves. The run stays
// within the first minute of play, before a monster comes back. 2: the game screen of 1 while
// --record writes each frame's line to a file.
void BM_IdleFrame(benchmark::State& state) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create();
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    uint64_t draws = 0;
    Random::set_entropy_source([&draws] { return ++draws; });
    rng().seed(2024);
    SaveManager saves(bench->dir);
    saves.save_game(0, Player().to_save_data(), 2024, {});
    SdlApp& app = bench->app;
    Recorder recorder;
    std::string recording = "/tmp/mirethul-bench-XXXXXX";
    if (state.range(0) == 2) {
        std::string error;
        int fd = ::mkstemp(recording.data());
        if (fd >= 0)
            ::close(fd);
        if (fd < 0 || !recorder.open(recording, RecordingStart{}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        app.set_recorder(&recorder);
    }
    app.start();
    if (state.range(0) >= 1)
        app.switch_to_game();
    // Past the opening messages, the music's deferred start and the first paints.
    for (int i = 0; i < 600; ++i)
        app.frame(FRAME);
    const int64_t composed_before = app.compose_count();
    const int64_t allocated_before = allocations.load();
    for (auto _ : state)
        app.frame(FRAME);
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - allocated_before) / frames;
    state.counters["composes_per_frame"] =
        static_cast<double>(app.compose_count() - composed_before) / frames;
    state.counters["goal_us"] = 50;
    state.counters["goal_allocs"] = 0;
    Random::set_entropy_source(nullptr);
    app.set_recorder(nullptr);
    std::string error;
    recorder.close(error);
    if (state.range(0) == 2)
        std::remove(recording.c_str());
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(2400)->Unit(benchmark::kMicrosecond);

}  // namespace
