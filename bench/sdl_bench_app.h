#pragma once

#include <memory>
#include <string>

#include "app.h"
#include "bench_support.h"
#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "platform/sdl/sdl_app.h"

// The real SDL back end, headless (offscreen video, software renderer), on a fresh data folder
// and the run-time tree of the build. Null when SDL cannot start.
struct SdlBenchApp {
    static std::unique_ptr<SdlBenchApp> create() {
        set_log_sink([](bool, std::string_view) {});
        auto bench = std::make_unique<SdlBenchApp>();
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

    AppOptions options() {
        AppOptions result;
        result.headless = true;
        result.asset_root = MIRETHUL_RUNTIME_ROOT;
        return result;
    }

    BenchFolder folder;
    FileDataDir dir{folder.path()};
    App game{dir};
    SdlApp app{options(), dir};
};
