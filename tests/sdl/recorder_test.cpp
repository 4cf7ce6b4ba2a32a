/*
 * Plays the game once with a recorder attached, then loads the recording and runs its commands on
 * a second, freshly built app, and compares the two state dumps. That works only if both runs
 * start alike, so each gets an empty in-memory data folder and the same random seeds. The first
 * run is driven by SDL events through the translator, the second by script commands alone.
 */
#include "platform/sdl/recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "platform/random.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/script_runner.h"
#include "platform/sdl/sdl_app.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace {

constexpr uint64_t SEED = 11;

// The game's draws and its reseeds, fixed as --seed fixes them.
void fix_randomness() {
    // Runs before each app is built, and reseeding both generators takes the second run back to
    // the first draw. The one behind the entropy source is static because the lambda uses it long
    // after this function has returned.
    rng().seed(SEED);
    static Random reseeds;
    reseeds.seed(SEED + 1);
    Random::set_entropy_source([] { return uint64_t{reseeds.next_u32()}; });
}

// The real game's screens on the SDL back end; `game` outlives the app.
std::unique_ptr<SdlApp> started_app(DataDir& data, App& game, RunRecorder* recorder) {
    fix_randomness();
    AppOptions options;
    options.headless = true;
    options.asset_root = MIRETHUL_RUNTIME_ROOT;
    auto app = std::make_unique<SdlApp>(options, data);
    std::string error;
    EXPECT_TRUE(app->init(error)) << error;
    app->set_recorder(recorder);
    app->set_screen_factory(
        [&game](std::string_view name, Host& host) { return game.create_screen(name, host); },
        std::string(game.first_screen()));
    app->start();
    return app;
}

SDL_Event mouse_button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    // SDL gives finger positions as fractions of the window, not pixels: x = 0.9 in a window 2304
    // wide is about pixel 2074. The 3 is the finger's id, the same for press and release so that
    // they pair up.
    e.tfinger = SDL_TouchFingerEvent{type, 0, 0, 3, x, y, 0.0f, 0.0f, 1.0f, 0};
    return e;
}

}  // namespace

// A window's input: SDL's events in window pixels, several to a frame, on uneven wall-clock
// frames. Recorded as the translator receives them and replayed, they rebuild the same state.
TEST(RecorderTest, AWindowsEventsReplayToTheSameState) {
    TempFolder folder;
    const std::string path = folder.file("window.rec");
    RecordingStart start;
    start.version = "test";
    start.seed = SEED;
    start.bindings = default_key_bindings();
    start.saves = {std::nullopt};

    std::string recorded;
    {
        MemoryDataDir data;
        Recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, start, error)) << error;
        App game(data);
        std::unique_ptr<SdlApp> app = started_app(data, game, &recorder);
        // Twice the view's size: window pixels are not view pixels.
        app->refit({2304, 1216}, {2304, 1216});
        // Keys stay down across batches: RIGHT is pressed in the fifth and released in the
        // seventh, 24 frames later, with a repeat between.
        const std::vector<std::vector<SDL_Event>> batches = {
            {},
            {mouse_button(SDL_MOUSEBUTTONDOWN, 1152, 500)},  // NEW GAME
            {mouse_button(SDL_MOUSEBUTTONUP, 1152, 500)},
            {},
            {key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_DOWN)},
            {key(SDL_KEYDOWN, SDLK_RIGHT, true), key(SDL_KEYDOWN, SDLK_DOWN, true)},
            {key(SDL_KEYUP, SDLK_DOWN), key(SDL_KEYUP, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_s)},
            {key(SDL_KEYUP, SDLK_s), finger(SDL_FINGERDOWN, 0.9f, 0.85f)},
            {finger(SDL_FINGERUP, 0.9f, 0.85f), key(SDL_KEYDOWN, SDLK_ESCAPE)},
            {key(SDL_KEYUP, SDLK_ESCAPE)},
        };
        // Frame times grow by 1.37 until one passes 0.03, then drop to 0.0093: 0.011, 0.0151,
        // 0.0206, 0.0283, 0.0388, 0.0093 and so on. They run on across batches, so batches don't
        // share one rhythm.
        double delta = 0.011;
        for (const auto& batch : batches) {
            for (int i = 0; i < 12; ++i) {
                if (i == 0) {
                    for (const SDL_Event& event : batch)
                        app->translator().handle(event);
                }
                app->frame(delta);
                delta = delta > 0.03 ? 0.0093 : delta * 1.37;
            }
        }
        // Dumped after the last frame, the point the replay has to reach.
        recorded = app->state().dump();
        ASSERT_TRUE(recorder.close(error)) << error;
        app->set_recorder(nullptr);
    }
    // Without this, two runs that both stayed on the first screen would match and prove little.
    EXPECT_NE(recorded.find("\"screen\":\"game\""), std::string::npos) << recorded;

    Recording recording;
    std::string error;
    ASSERT_TRUE(load_recording(path, 1, recording, error)) << error;
    MemoryDataDir data;
    App game(data);
    std::unique_ptr<SdlApp> app = started_app(data, game, nullptr);
    app->set_live_input(false);
    ScriptRunner runner(*app, 60.0);
    for (const ScriptCommand& command : recording.commands)
        runner.execute(command);
    EXPECT_EQ(app->state().dump(), recorded);
    // Ten batches of 12 frames each; the empty batches count too.
    EXPECT_EQ(app->frame_count(), 120);
    // The source is set for the whole process, so it's replaced here rather than left to later
    // tests.
    Random::set_entropy_source({});
}
