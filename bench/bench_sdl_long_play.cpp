// Resident memory over a long random run of the whole application: the real SDL back end
// headless, a player pressing random keys on every screen for half an hour of game time (60
// frames a second). The figures are the resident set after ten minutes of play (past the
// warm-up: every screen, font size and picture seen), after twenty and after thirty; the goal
// is no growth between them beyond noise (under 2 MB). MIRETHUL_BENCH_TRACE=1 prints the
// readings every two minutes of play on standard error. Caches that add an entry per distinct
// string (the save's date on the title, messages with numbers) show here as a steady climb.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/random.h"
#include "sdl_bench_app.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr int64_t FRAMES_PER_MINUTE = 60 * 60;

// The resident set in MiB, from /proc/self/statm; 0 where it cannot be read.
double resident_mib() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
    std::fclose(statm);
    if (read != 2)
        return 0.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// The heap bytes in use, in MiB: what the program holds, apart from how the allocator lays
// it out in pages.
double heap_mib() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A player who never stops: walks in random directions for random spans, acts, flees, opens
// and closes the menus, leaves for the title now and then and plays again.
class RandomPlayer {
  public:
    explicit RandomPlayer(uint64_t seed) { _dice.seed(seed); }

    void step(SdlApp& app) {
        InputTranslator& input = app.translator();
        if (_left > 0) {
            --_left;
            return;
        }
        if (_held != Action::NONE) {
            input.release(_held);
            _held = Action::NONE;
        }
        switch (_dice.range_int(0, 19)) {
            case 0:
                _press(input, Action::UI_PAUSE);
                break;
            case 1:
                _press(input, Action::UI_SPELLS);
                break;
            case 2:
                _press(input, Action::UI_FLEE);
                break;
            case 3:
            case 4:
                _press(input, Action::UI_ACTION);
                break;
            case 5:
                input.key_down(SDLK_ESCAPE, false);
                input.key_up(SDLK_ESCAPE);
                break;
            case 6:
                _press(input, Action::UI_DOWN);
                break;
            default: {
                constexpr Action WALK[] = {Action::UI_UP,        Action::UI_DOWN,
                                           Action::UI_LEFT,      Action::UI_RIGHT,
                                           Action::UI_UP_LEFT,   Action::UI_UP_RIGHT,
                                           Action::UI_DOWN_LEFT, Action::UI_DOWN_RIGHT};
                _held = WALK[_dice.range_int(0, 7)];
                input.hold(_held);
                break;
            }
        }
        app.deliver_input();
        _left = _dice.range_int(1, 90);
    }

  private:
    void _press(InputTranslator& input, Action action) {
        input.hold(action);
        input.release(action);
    }

    Random _dice;
    Action _held = Action::NONE;
    int64_t _left = 0;
};

void BM_LongPlayResidentMemory(benchmark::State& state) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create();
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    uint64_t draws = 0;
    Random::set_entropy_source([&draws] { return ++draws; });
    rng().seed(77);
    SdlApp& app = bench->app;
    app.start();
    RandomPlayer player(77);
    const int64_t warm = state.range(0) * FRAMES_PER_MINUTE;
    const int64_t total = state.range(1) * FRAMES_PER_MINUTE;
    double at_warm = 0.0;
    double at_end = 0.0;
    double heap_warm = 0.0;
    double heap_end = 0.0;
    double at_middle = 0.0;
    const int64_t middle = (warm + total) / 2;
    for (auto _ : state) {
        for (int64_t frame = 0; frame < total; ++frame) {
            player.step(app);
            app.frame(FRAME);
            if (frame + 1 == warm) {
                at_warm = resident_mib();
                heap_warm = heap_mib();
            }
            if (frame + 1 == middle)
                at_middle = resident_mib();
            if (std::getenv("MIRETHUL_BENCH_TRACE") && frame % (2 * FRAMES_PER_MINUTE) == 0)
                std::fprintf(
                    stderr, "minute %lld: rss %.1f heap %.1f texts %zu timers %zu children %zu\n",
                    static_cast<long long>(frame / FRAMES_PER_MINUTE), resident_mib(), heap_mib(),
                    app.canvas().texts_kept(), app.timer_count(), app.child_count());
        }
        at_end = resident_mib();
        heap_end = heap_mib();
    }
    state.counters["rss_mib_early"] = at_warm;
    state.counters["rss_mib_middle"] = at_middle;
    state.counters["rss_mib_late"] = at_end;
    state.counters["growth_mib"] = at_end - at_warm;
    state.counters["heap_mib_early"] = heap_warm;
    state.counters["heap_mib_late"] = heap_end;
    state.counters["goal_growth_mib"] = 2;
    state.counters["texts_kept"] = static_cast<double>(app.canvas().texts_kept());
    state.counters["text_mib"] = static_cast<double>(app.canvas().text_bytes()) / (1024.0 * 1024.0);
    Random::set_entropy_source(nullptr);
}

// What the longest page's texts take: the instructions scrolled from top to bottom and the
// credits after them, on a fresh canvas. The bounds on kept texts must hold this with room.
void BM_PageTextBytes(benchmark::State& state) {
    std::unique_ptr<SdlBenchApp> bench = SdlBenchApp::create();
    if (!bench) {
        state.SkipWithError("SDL did not start");
        return;
    }
    SdlApp& app = bench->app;
    app.start();
    size_t most_white = 0;
    size_t most_tinted = 0;
    for (auto _ : state) {
        for (int page = 0; page < 2; ++page) {
            app.translator().hold(Action::UI_DOWN);
            app.translator().release(Action::UI_DOWN);
            app.deliver_input();
            app.frame(FRAME);
            app.translator().hold(Action::UI_ACTION);
            app.translator().release(Action::UI_ACTION);
            app.deliver_input();
            for (int step = 0; step < 400; ++step) {
                if (step % 4 == 0) {
                    app.translator().key_down(SDLK_DOWN, false);
                    app.translator().key_up(SDLK_DOWN);
                    app.deliver_input();
                }
                app.frame(FRAME);
                most_white = std::max(most_white, app.canvas().text_bytes());
                most_tinted = std::max(most_tinted, app.canvas().tinted_text_bytes());
            }
            app.translator().key_down(SDLK_ESCAPE, false);
            app.translator().key_up(SDLK_ESCAPE);
            app.deliver_input();
            app.frame(FRAME);
        }
    }
    state.counters["text_mib"] = static_cast<double>(most_white) / (1024.0 * 1024.0);
    state.counters["tinted_mib"] = static_cast<double>(most_tinted) / (1024.0 * 1024.0);
    state.counters["texts_kept"] = static_cast<double>(app.canvas().texts_kept());
}
BENCHMARK(BM_PageTextBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Minutes of play: the early reading, then the late one.
BENCHMARK(BM_LongPlayResidentMemory)->Args({10, 30})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
