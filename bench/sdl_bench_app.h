#pragma once

#include <memory>
#include <string>

#include "app.h"
#include "bench_support.h"
#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "platform/sdl/sdl_app.h"

// The real SDL back end, headless (offscreen video, software renderer), on a fresh data folder
// and the run-time tree of the build; or, `in_window`, as it runs in a window (the offscreen
// driver's, whose presents cost nothing of their own). Null when SDL cannot start.
struct SdlBenchApp {
    explicit SdlBenchApp(bool in_window = false) : app{options(in_window), dir} {}

    static std::unique_ptr<SdlBenchApp> create(bool in_window = false) {
        set_log_sink([](bool, std::string_view) {});
        auto bench = std::make_unique<SdlBenchApp>(in_window);
        std::string error;
        if (!bench->app.init(error))
            return nullptr;
        bench->app.set_screen_factory(
            [game = &bench->game](std::string_view name, Host& host) {
                return game->create_screen(name, host);
            },
            std::string(bench->game.first_screen()));
        return bench;
    }

    static AppOptions options(bool in_window) {
        AppOptions result;
        result.headless = !in_window;
        result.asset_root = MIRETHUL_RUNTIME_ROOT;
        return result;
    }

    BenchFolder folder;
    FileDataDir dir{folder.path()};
    App game{dir};
    SdlApp app;
};
