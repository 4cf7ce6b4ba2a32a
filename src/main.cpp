#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <charconv>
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
#include "platform/sdl/recorder.h"
#include "platform/sdl/recording.h"
#include "platform/sdl/replay_folder.h"
#include "platform/sdl/script_runner.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_settings.h"
#include "save_manager.h"

namespace {

constexpr std::string_view USAGE =
    "usage: mirethul [options]\n"
    "  --headless          run without a window (offscreen video, no sound)\n"
    "  --seed N            seed every random choice with N, so a run repeats exactly\n"
    "  --script FILE|-     play a script of input commands (- reads standard input)\n"
    "  --frames N          run N frames (after the script, if any), then exit\n"
    "  --fps N             frames per second of game time in scripted runs (default 60)\n"
    "  --data-dir DIR      where saves live (default: $MIRETHUL_DATA_DIR, else the user's\n"
    "                      data folder, ~/.local/share/mirethul/)\n"
    "  --assets DIR        the folder holding assets/ and fonts/\n"
    "  --screenshot FILE   write the view as a PNG at exit\n"
    "  --dump-state FILE|- write the state as JSON at exit (- for standard output)\n"
    "  --fullscreen        start in fullscreen (F11 or Alt+Enter toggles)\n"
    "  --mute              start with the music muted (M toggles)\n"
    "  --config-dir DIR    where the settings file lives (default: $XDG_CONFIG_HOME/mirethul,\n"
    "                      else ~/.config/mirethul; scripted and headless runs read none\n"
    "                      unless this names one)\n"
    "  --map-view          open the early map view, a sandbox for its floor builder\n"
    "  --record FILE       write the run to FILE as it plays: its seed, the save it started\n"
    "                      from, the settings that steer it, every input and time step\n"
    "  --replay FILE       play a recording back, headless or in a window, to the same state;\n"
    "                      it plays in a temporary data folder (or in --data-dir, when that\n"
    "                      holds no save yet)\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

struct Options {
    bool headless = false;
    bool fullscreen = false;
    bool mute = false;
    std::optional<std::string> config_dir;
    bool map_view = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> script;
    std::optional<int64_t> frames;
    double fps = 60.0;
    std::string data_dir;
    std::string assets;
    std::string screenshot;
    std::string dump_state;
    std::optional<std::string> record;
    std::optional<std::string> replay;
    bool help = false;
    bool version = false;
};

template <typename T>
bool parse_number(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns an error text, or nothing when the command line is sound.
std::optional<std::string> parse_options(int argc, char** argv, Options& options) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--fullscreen") {
            options.fullscreen = true;
        } else if (flag == "--mute") {
            options.mute = true;
        } else if (flag == "--map-view") {
            options.map_view = true;
        } else if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--seed") {
            auto v = value();
            uint64_t seed = 0;
            if (!v || !parse_number(*v, seed))
                return "--seed expects a whole number 0 or more";
            options.seed = seed;
        } else if (flag == "--frames") {
            auto v = value();
            int64_t frames = 0;
            if (!v || !parse_number(*v, frames) || frames < 0)
                return "--frames expects a whole number 0 or more";
            options.frames = frames;
        } else if (flag == "--fps") {
            auto v = value();
            double fps = 0;
            if (!v || !parse_number(*v, fps) || !(fps > 0.0 && fps <= 1000.0))
                return "--fps expects a number above 0 and at most 1000";
            options.fps = fps;
        } else if (flag == "--script" || flag == "--data-dir" || flag == "--assets" ||
                   flag == "--screenshot" || flag == "--dump-state" || flag == "--config-dir" ||
                   flag == "--record" || flag == "--replay") {
            auto v = value();
            if (!v || v->empty())
                return std::string(flag) + " expects a value";
            std::string text(*v);
            if (flag == "--script")
                options.script = text;
            else if (flag == "--data-dir")
                options.data_dir = text;
            else if (flag == "--assets")
                options.assets = text;
            else if (flag == "--screenshot")
                options.screenshot = text;
            else if (flag == "--config-dir")
                options.config_dir = text;
            else if (flag == "--record")
                options.record = text;
            else if (flag == "--replay")
                options.replay = text;
            else
                options.dump_state = text;
        } else {
            return "unknown option '" + std::string(flag) + "'";
        }
    }
    // A replay takes these from its recording; a flag that said otherwise would be ignored.
    if (options.replay) {
        const std::pair<bool, std::string_view> taken[] = {
            {options.script.has_value(), "--script"},
            {options.seed.has_value(), "--seed"},
            {options.map_view, "--map-view"},
            {options.mute, "--mute"},
            {options.config_dir.has_value(), "--config-dir"},
        };
        for (const auto& [given, name] : taken) {
            if (given)
                return std::string(name) + " cannot be given with --replay: the recording says";
        }
    }
    return std::nullopt;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What a folder given by --assets lacks of the game's files; nothing when it holds them. Single
// images may be missing (the game draws on without them), but not the whole tree or the font.
std::optional<std::string> missing_game_files(const std::string& root) {
    if (!is_folder(root + "/assets"))
        return std::string("assets/");
    if (!is_file(root + "/fonts/alagard.ttf"))
        return std::string("fonts/alagard.ttf");
    return std::nullopt;
}

// The given folder, else the build or install tree beside the executable, else the installed
// tree, else the source tree.
std::string asset_root(const Options& options) {
    if (!options.assets.empty())
        return options.assets;
    if (char* base = SDL_GetBasePath()) {
        std::string beside(base);
        SDL_free(base);
        while (beside.size() > 1 && beside.back() == '/')
            beside.pop_back();
        if (is_folder(beside + "/assets"))
            return beside;
        // An installed binary lives in <prefix>/bin, its data in <prefix>/share/mirethul.
        std::string share = beside + "/../share/mirethul";
        if (is_folder(share + "/assets"))
            return share;
    }
    if (is_folder(std::string(MIRETHUL_INSTALL_ROOT) + "/assets"))
        return MIRETHUL_INSTALL_ROOT;
    return MIRETHUL_SOURCE_ROOT;
}

// Where SDL puts the user's data folder, for when it cannot make the folder itself.
std::string default_data_folder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/mirethul";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/mirethul";
    return "";
}

// Where saves live; empty when there is no place at all. A folder that cannot be created, or a
// file in its place, does not stop the game: it runs, and each save reports its failure.
std::string data_folder(const Options& options) {
    std::string folder = options.data_dir;
    if (folder.empty()) {
        if (const char* env = std::getenv("MIRETHUL_DATA_DIR"); env && *env)
            folder = env;
    }
    if (folder.empty()) {
        // An empty XDG_DATA_HOME means unset; SDL would otherwise put the folder at the root.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && !*xdg)
            ::unsetenv("XDG_DATA_HOME");
        if (char* pref = SDL_GetPrefPath("", "mirethul")) {
            folder = pref;
            SDL_free(pref);
        } else {
            folder = default_data_folder();
        }
    }
    if (folder.empty())
        log_error(
            "no data folder (neither HOME nor XDG_DATA_HOME is set); the game cannot be saved");
    else if (!FileDataDir::ensure_folder(folder))
        log_error("cannot create the data folder " + folder + "; the game cannot be saved");
    return folder;
}

// The settings folder: the flag's, else none for runs that tests and scripts drive (so they
// never depend on the player's file), else the XDG config folder.
std::string settings_folder(const Options& options, bool scripted) {
    if (options.config_dir)
        return *options.config_dir;
    if (scripted)
        return {};
    // XDG asks for an absolute path; anything else counts as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/mirethul";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/mirethul";
    return {};
}

// Every reseed "from the clock" draws from this stream instead, so a seed fixes a whole run.
void seed_everything(uint64_t seed) {
    rng().seed(seed);
    static Random entropy;
    entropy.seed(seed ^ 0x9E3779B97F4A7C15ULL);
    Random::set_entropy_source([] {
        uint64_t high = entropy.next_u32();
        return (high << 32U) | entropy.next_u32();
    });
}

// A seed for a recorded run that was given none, so that its replay draws the same.
uint64_t drawn_seed() {
    Random clock;
    clock.reseed_from_clock();
    uint64_t high = clock.next_u32();
    return (high << 32U) | clock.next_u32();
}

int finish(SdlApp& app, const Options& options, Recorder& recorder, bool failed) {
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
    Options options;
    if (auto error = parse_options(argc, argv, options)) {
        std::cerr << "mirethul: " << *error << "\n" << USAGE;
        return 2;
    }
    if (options.help) {
        std::cout << USAGE;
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
                      recording.start.version + " and may play differently in this one (" +
                      MIRETHUL_VERSION + ")");
    }

    std::optional<uint64_t> seed = options.seed;
    if (options.replay)
        seed = recording.start.seed;
    else if (!seed && options.record)
        seed = drawn_seed();
    if (seed)
        seed_everything(*seed);
    else
        rng().reseed_from_clock();

    ReplayFolder replay_folder;
    if (options.replay) {
        std::string error;
        if (!replay_folder.prepare(options.data_dir, recording.start.saves, error)) {
            log_error(error);
            return 2;
        }
    }
    FileDataDir real_data_dir(options.replay ? replay_folder.path() : data_folder(options));
    const std::string shown_folder =
        options.replay ? recording.start.folder : real_data_dir.folder();
    ShownDataDir data_dir(real_data_dir, shown_folder);

    bool scripted = options.script || options.frames || options.headless || options.replay;
    // A replay must not depend on the replaying player's settings, nor change them.
    SettingsFile settings(options.replay ? std::string() : settings_folder(options, scripted),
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
    // A flag wins over what the file remembers.
    app_options.fullscreen = options.fullscreen || prefs.settings.fullscreen;
    app_options.music = {prefs.settings.music_volume, options.mute || prefs.settings.muted};
    app_options.window_scale = prefs.settings.window_scale;
    app_options.integer_scaling = prefs.settings.integer_scaling;
    app_options.key_bindings = std::move(prefs.bindings);
    app_options.settings = &settings;
    app_options.fps = options.fps;
    app_options.asset_root = asset_root(options);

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
