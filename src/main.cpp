#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "map_view.h"
#include "platform/clock.h"
#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/recording.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/replay_folder.h"
#include "platform/sdl/run_folders.h"
#include "platform/sdl/script_runner.h"
#include "platform/sdl/script_words.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_settings.h"
#include "save_manager.h"

namespace {

// A seed for a recorded run that was given none, so that its replay draws the same.
uint64_t drawn_seed() {
    Random clock;
    clock.reseed_from_clock();
    uint64_t high = clock.next_u32();
    return (high << 32U) | clock.next_u32();
}

int finish(SdlApp& app, const CommandLine& options, Recorder& recorder, bool failed) {
    std::string error;
    if (options.record && !recorder.close(error)) {
        log_error(error);
        failed = true;
    }
    if (!options.screenshot.empty() && !app.save_screenshot(options.screenshot, error)) {
        log_error(error);
        failed = true;
    }
    if (!options.dump_state.empty() && !write_dump(app, options.dump_state, error)) {
        log_error(error);
        failed = true;
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options;
    if (auto error = parse_command_line(argc, argv, options)) {
        std::cerr << "mirethul: " << *error << "\n" << COMMAND_LINE_USAGE;
        return 2;
    }
    if (options.help) {
        std::cout << COMMAND_LINE_USAGE;
        return 0;
    }
    if (options.version) {
        std::cout << "mirethul " << MIRETHUL_VERSION << "\n";
        return 0;
    }

    // A folder without the game's files would run a game that draws nothing.
    if (!options.assets.empty()) {
        if (auto missing = missing_game_files(options.assets)) {
            log_error("--assets " + options.assets + " does not hold the game's files (no " +
                      *missing + ")");
            return 2;
        }
    }

    // A script file is checked whole before anything runs.
    std::vector<ScriptCommand> commands;
    bool from_stdin = options.script && *options.script == "-";
    if (options.script && !from_stdin) {
        std::string error;
        if (!load_script_file(*options.script, commands, error, options.fps)) {
            log_error(error);
            return 2;
        }
    }

    // A recording is read whole, like a script, before anything runs.
    Recording recording;
    if (options.replay) {
        std::string error;
        if (!load_recording(*options.replay, SaveManager::SAVE_SLOT_COUNT, recording, error)) {
            log_error(error);
            return 2;
        }
        if (recording.start.version != MIRETHUL_VERSION)
            log_error("recording " + *options.replay + " was made by version " +
                      printable(recording.start.version) +
                      " and may play differently in this one (" + MIRETHUL_VERSION + ")");
    }

    // While standard output carries a dump for a program to parse, info lines go to standard
    // error. A script read from standard input keeps them on standard output, which its driver
    // reads line by line.
    auto dumps_to_output = [](const std::vector<ScriptCommand>& list) {
        for (const ScriptCommand& command : list)
            if (command.op == ScriptOp::DUMP && command.path == "-")
                return true;
        return false;
    };
    if (options.dump_state == "-" || dumps_to_output(commands) ||
        dumps_to_output(recording.commands))
        set_info_to_error(true);

    std::optional<uint64_t> seed = options.seed;
    if (options.replay)
        seed = recording.start.seed;
    else if (!seed && options.record)
        seed = drawn_seed();
    ScreenHost::seed_run(seed);

    ReplayFolder replay_folder;
    if (options.replay) {
        std::string error;
        if (!replay_folder.prepare(options.data_dir, recording.start.saves, error)) {
            log_error(error);
            return 2;
        }
    }
    FileDataDir real_data_dir(options.replay ? replay_folder.path()
                                             : data_folder(options.data_dir));
    // One running game owns a data folder; another one plays on but never writes its save.
    if (!real_data_dir.claim())
        log_error("the data folder " + real_data_dir.folder() +
                  " is in use by another running game; this one cannot save");
    // Started early so that a probe of the GPU runs while the game gets ready; the answer is
    // kept in the player's data folder, never in a replay's.
    if (!options.headless)
        renderer_choice::prepare(options.replay ? nullptr : &real_data_dir);
    const std::string shown_folder =
        options.replay ? recording.start.folder : real_data_dir.folder();
    // A recording's folder is a stranger's text: the game shows only its harmless form.
    ShownDataDir data_dir(real_data_dir,
                          options.replay ? shown_folder_name(shown_folder) : shown_folder);

    bool scripted = options.script || options.frames || options.headless || options.replay;
    // A replay must not depend on the replaying player's settings, nor change them.
    SettingsFile settings(
        options.replay ? std::string() : settings_folder(options.config_dir, scripted),
        default_key_lines());
    Prefs prefs = load_prefs(settings);
    if (options.replay) {
        prefs.settings.music_volume = recording.start.music.volume;
        prefs.settings.muted = recording.start.music.muted;
        prefs.bindings = recording.start.bindings;
    }
    const bool map_view = options.map_view || (options.replay && recording.start.map_view);

    AppOptions app_options;
    app_options.headless = options.headless;
    app_options.ask_before_closing = !scripted;
    // A flag wins over what the file remembers.
    app_options.fullscreen = options.fullscreen || prefs.settings.fullscreen;
    app_options.music = {prefs.settings.music_volume, options.mute || prefs.settings.muted};
    app_options.window_scale = prefs.settings.window_scale;
    app_options.integer_scaling = prefs.settings.integer_scaling;
    app_options.key_bindings = std::move(prefs.bindings);
    app_options.settings = &settings;
    app_options.fps = options.fps;
    app_options.asset_root =
        asset_root(options.assets, MIRETHUL_INSTALL_ROOT, MIRETHUL_SOURCE_ROOT);

    // Declared before the app, which calls it until its end.
    Recorder recorder;
    if (options.record) {
        std::string error;
        if (!recorder.open(*options.record,
                           recording_start(*seed, map_view, app_options.music,
                                           app_options.key_bindings, data_dir, shown_folder),
                           error)) {
            log_error(error);
            return 2;
        }
    }
    // The wall clock (a save's time) reads as it read in the recorded run.
    if (options.replay || options.record) {
        set_clock_source([&, next = size_t{0}]() mutable {
            double reading =
                next < recording.clock.size() ? recording.clock[next++] : system_unix_time();
            return options.record ? recorder.note_clock(reading) : reading;
        });
    }
    // Window managers and docks match the window to its desktop file by this class. SDL 2.26
    // reads these from the environment only (no hint); a class the user set there still wins.
    ::setenv("SDL_VIDEO_X11_WMCLASS", MIRETHUL_APP_ID, 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", MIRETHUL_APP_ID, 0);
    // The game's screens are handed to the back end, which knows none of its own; the game
    // outlives the back end, whose screens use its save store to the last.
    App game(data_dir);
    SdlApp app(app_options, data_dir);
    std::string error;
    if (!app.init(error)) {
        log_error(error);
        if (!options.headless)
            log_error("no display? try --headless");
        return 1;
    }
    if (map_view) {
        // The map view is a world of its own: no other screen is ever built.
        app.set_screen_factory(
            [](std::string_view, Host& host) { return std::make_unique<MapViewScreen>(host); },
            "map_view");
    } else {
        app.set_screen_factory(
            [&game](std::string_view name, Host& host) { return game.create_screen(name, host); },
            std::string(game.first_screen()));
    }
    if (options.record)
        app.set_recorder(&recorder);
    if (options.replay)
        app.set_live_input(false);
    app.start();

    if (!scripted) {
        app.run_interactive();
        return finish(app, options, recorder, false);
    }
    ScriptRunner runner(app, options.fps);
    if (options.replay) {
        // In a window it plays at the pace it was played.
        runner.set_paced(!options.headless);
        for (const ScriptCommand& command : recording.commands) {
            if (!runner.execute(command) || app.quit_requested())
                break;
        }
    } else if (from_stdin) {
        if (runner.run_stream(std::cin) == 2)
            return 2;
    } else {
        for (const ScriptCommand& command : commands) {
            if (!runner.execute(command) || app.quit_requested())
                break;
        }
    }
    if (!runner.quit() && options.frames)
        runner.run_frames(*options.frames);
    return finish(app, options, recorder, runner.failed());
}
