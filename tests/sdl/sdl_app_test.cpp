#include "platform/sdl/sdl_app.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/x11_fullscreen.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace {

// Counts its paints; paints a red band so the composed view shows it.
class BandLayer : public Layer {
  public:
    void draw(Canvas& canvas) override {
        ++paints;
        canvas.fill_rect({0, 100, 1152, 10}, Colors::RED);
    }
    int paints = 0;
};

// A still screen: a dark blue background painted once, redrawn only when asked.
class StillScreen : public Screen {
  public:
    StillScreen(Host& host, std::string_view name) : _host(host), _name(name) {}
    void start() override { _host.request_redraw(); }
    void update(double) override {}
    void handle_input(const InputEvent&) override {}
    void draw(Canvas& canvas) override { canvas.fill_rect({0, 0, 1152, 608}, {0.1, 0.1, 0.15, 1}); }
    std::string_view screen_name() const override { return _name; }
    void dump_state(nlohmann::json& out) const override { out[std::string(_name)] = nullptr; }

  private:
    Host& _host;
    std::string_view _name;
};

void use_still_screens(SdlApp& app) {
    app.set_screen_factory(
        [](std::string_view name, Host& host) -> std::unique_ptr<Screen> {
            return std::make_unique<StillScreen>(host, name == "game" ? "game" : "title");
        },
        "game");
}

// A 48 x 48 button of one green at (480, 80).
TouchButton green_button(SdlApp& app, uint8_t green, uint8_t alpha) {
    std::vector<uint8_t> rgba(48 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = green;
        rgba[i + 3] = alpha;
    }
    TouchButton button;
    button.texture = app.resources().create_texture(48, 48, rgba, "green");
    button.position = {480, 80};
    return button;
}

// A button whose opacity runs from clear to opaque across it, in colours that vary too.
TouchButton graded_button(SdlApp& app) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 5), uint8_t(200 - y * 3), uint8_t(x * y % 256),
                                     uint8_t(x == 47 ? 255 : x * 255 / 48)});
    }
    TouchButton button;
    button.texture = app.resources().create_texture(48, 48, rgba, "graded");
    button.position = {480, 80};
    return button;
}

class SdlAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppOptions options;
        options.headless = true;
        options.asset_root = MIRETHUL_RUNTIME_ROOT;
        app = std::make_unique<SdlApp>(options, data);
        std::string error;
        ASSERT_TRUE(app->init(error)) << error;
        use_still_screens(*app);
        app->start();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60);
    }
    // The red of the composed view at a point, as a screenshot shows it.
    int view_red(int x, int y) {
        std::string error;
        std::string path = folder.file("view.png");
        EXPECT_TRUE(app->save_screenshot(path, error)) << error;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded)
            return -1;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        int red = static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4];
        SDL_FreeSurface(rgba);
        return red;
    }

    MemoryDataDir data;
    std::unique_ptr<SdlApp> app;
    TempFolder folder;
};

}  // namespace

TEST_F(SdlAppTest, FramesWithNothingNewComposeNothing) {
    frames(1);
    int64_t composed = app->compose_count();
    EXPECT_GE(composed, 1);
    frames(10);
    EXPECT_EQ(app->compose_count(), composed);
    app->request_redraw();
    frames(1);
    EXPECT_EQ(app->compose_count(), composed + 1);
}

TEST_F(SdlAppTest, LayersRepaintOnlyWhenTheyAskAndHideWithoutRepainting) {
    BandLayer layer;
    app->attach_layer(&layer);
    frames(3);
    EXPECT_EQ(layer.paints, 1);
    EXPECT_EQ(view_red(500, 105), 255);
    int64_t composed = app->compose_count();
    layer.queue_redraw();
    frames(2);
    EXPECT_EQ(layer.paints, 2);
    EXPECT_EQ(app->compose_count(), composed + 1);
    layer.visible = false;
    frames(1);
    EXPECT_EQ(layer.paints, 2);
    EXPECT_EQ(app->compose_count(), composed + 2);
    EXPECT_LT(view_red(500, 105), 100);
    // Discarding the screen drops its children before they can dangle.
    app->switch_to_title();
    frames(1);
    EXPECT_EQ(app->child_count(), 0U);
}

TEST_F(SdlAppTest, TouchButtonsAreDrawnOverTheScreenAndLayersInAttachOrder) {
    TouchButton button = green_button(*app, 255, 255);
    BandLayer band;  // attached after the button, so it lies above it
    app->attach_touch_button(&button);
    app->attach_layer(&band);
    frames(1);
    EXPECT_EQ(view_red(500, 90), 0);     // the button
    EXPECT_EQ(view_red(500, 105), 255);  // the band over the button
    int64_t composed = app->compose_count();
    button.visible = false;
    frames(1);
    EXPECT_EQ(app->compose_count(), composed + 1);
    EXPECT_GT(view_red(500, 90), 0);  // the screen's background again
    button.visible = true;
    button.modulate = {1, 1, 1, 0};
    frames(1);
    EXPECT_GT(view_red(500, 90), 0);
}

TEST_F(SdlAppTest, TimersFireOnGameTimeInOrderAndDieWithTheirScreen) {
    std::vector<std::string> fired;
    app->start_timer(0.05, [&] { fired.push_back("b"); });
    app->start_timer(0.02, [&] { fired.push_back("a"); });
    app->start_timer(0.05, [&] {
        fired.push_back("c");
        app->start_timer(0.0, [&] { fired.push_back("d"); });
    });
    frames(1);
    EXPECT_TRUE(fired.empty());
    frames(1);  // 0.033 s
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    frames(2);  // 0.067 s
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "d"}));

    app->start_timer(1.0, [&] { fired.push_back("never"); });
    app->switch_to_title();
    EXPECT_EQ(app->state()["screen"], "game");  // deferred to the end of the frame
    frames(1);
    EXPECT_EQ(app->state()["screen"], "title");
    EXPECT_EQ(app->timer_count(), 0U);
    frames(70);
    EXPECT_EQ(fired.size(), 4U);
}

TEST_F(SdlAppTest, StateDumpCountsFramesAndGameTime) {
    frames(30);
    nlohmann::json state = app->state();
    EXPECT_EQ(state["frame"], 30);
    EXPECT_NEAR(state["time"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(state["screen"], "game");
    EXPECT_TRUE(state.contains("game"));
}

namespace {
// A silent mono 16-bit WAV of `seconds`; SDL_mixer plays WAV as music too.
void write_wav(const std::string& path, double seconds) {
    const uint32_t rate = 22050;
    const auto samples = static_cast<uint32_t>(rate * seconds);
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFFU));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(char(v & 0xFFU));
        bytes.push_back(char(v >> 8U));
    };
    bytes += "RIFF";
    u32(36 + samples * 2);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(samples * 2);
    bytes.append(samples * 2, '\0');
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
}  // namespace

TEST_F(SdlAppTest, TrackEndsFollowGameTimeAndStopIsNoEnd) {
    app.reset();
    std::string error;
    write_wav(folder.file("short.wav"), 0.5);
    AppOptions options;
    options.headless = true;
    options.asset_root = folder.path();
    app = std::make_unique<SdlApp>(options, data);
    ASSERT_TRUE(app->init(error)) << error;
    use_still_screens(*app);
    app->start();

    auto theme = app->create_music_player("short.wav", -6);
    auto other = app->create_music_player("missing.ogg", 0);
    int ends = 0;
    theme->set_on_finished([&] { ++ends; });
    theme->play();
    EXPECT_TRUE(theme->is_playing());
    frames(20);
    EXPECT_EQ(ends, 0);
    frames(15);  // past half a second of game time
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(theme->is_playing());

    theme->play();
    theme->stop();
    frames(60);
    EXPECT_EQ(ends, 1);

    // One music channel: a second player takes it over, and the first neither plays nor ends.
    theme->play();
    other->play();
    EXPECT_FALSE(theme->is_playing());
    EXPECT_TRUE(other->is_playing());
    frames(60);
    EXPECT_EQ(ends, 1);
}

namespace {

// Pulses like the title screen: asks for an animation repaint every frame and, unless told to
// run, says that nothing else can change before input.
class PulsingScreen : public Screen {
  public:
    explicit PulsingScreen(Host& host) : _host(host) {}
    void start() override { _host.request_redraw(); }
    void update(double) override {
        if (pulse)
            _host.request_animation_redraw();
        if (idle)
            _host.idle_until_input();
    }
    void handle_input(const InputEvent&) override {}
    void draw(Canvas& canvas) override {
        ++draws;
        canvas.fill_rect({0, 0, 1152, 608}, {0.1, 0.1, 0.15, 1});
        canvas.fill_rect({40, 40, 200, 100}, mark);
    }
    std::string_view screen_name() const override { return "title"; }
    void dump_state(nlohmann::json&) const override {}

    static inline bool idle = true;
    static inline int draws = 0;
    static inline Color mark = Colors::RED;
    static inline bool pulse = true;

  private:
    Host& _host;
};

// The loop as it runs in a window (the offscreen driver's, with SDL's software renderer).
class WindowedAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PulsingScreen::idle = true;
        PulsingScreen::mark = Colors::RED;
        PulsingScreen::pulse = true;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Drawing queued as in the game, whose renderer is left to SDL's choice.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        AppOptions options;
        options.asset_root = MIRETHUL_RUNTIME_ROOT;
        app = std::make_unique<SdlApp>(options, data);
        std::string error;
        ASSERT_TRUE(app->init(error)) << error;
        app->set_screen_factory(
            [](std::string_view, Host& host) -> std::unique_ptr<Screen> {
                return std::make_unique<PulsingScreen>(host);
            },
            "title");
        app->start();
        frames(6);
    }
    void TearDown() override {
        app.reset();
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60);
    }
    // What the window shows of the view (ARGB8888), a pixel of the view for each `scale` pixels
    // of the window; empty when it cannot be read or is not the view's size times `scale`.
    std::vector<Uint32> window_pixels(int scale = 1) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(app->renderer(), &w, &h);
        if (w != 1152 * scale || h != 608 * scale)
            return {};
        std::vector<Uint32> whole(size_t(w * h));
        if (SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, whole.data(),
                                 w * 4) != 0)
            return {};
        std::vector<Uint32> shown(size_t(1152 * 608));
        for (int y = 0; y < 608; ++y) {
            for (int x = 0; x < 1152; ++x)
                shown[size_t(y * 1152 + x)] = whole[size_t(y * scale * w + x * scale)];
        }
        return shown;
    }
    // The pixels where `shown` differs from a screenshot of the view taken now; -1 without one.
    int pixels_unlike_a_screenshot(const std::vector<Uint32>& shown) {
        std::string error;
        const std::string path = folder.file("view.png");
        if (shown.size() != size_t(1152 * 608) || !app->save_screenshot(path, error))
            return -1;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded)
            return -1;
        SDL_Surface* view = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!view)
            return -1;
        int wrong = 0;
        for (int y = 0; y < 608; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(view->pixels) + y * view->pitch);
            for (int x = 0; x < 1152; ++x)
                wrong += (row[x] & 0xFFFFFFU) != (shown[size_t(y * 1152 + x)] & 0xFFFFFFU);
        }
        SDL_FreeSurface(view);
        return wrong;
    }
    // Compositions and presents over `n` frames.
    std::pair<int64_t, int64_t> paints_over(int n) {
        int64_t composed = app->compose_count();
        int64_t presented = app->present_count();
        frames(n);
        return {app->compose_count() - composed, app->present_count() - presented};
    }

    MemoryDataDir data;
    std::unique_ptr<SdlApp> app;
    TempFolder folder;
};

using Paints = std::pair<int64_t, int64_t>;

}  // namespace

TEST_F(WindowedAppTest, AnimationRepaintsComeTwentyTimesASecondAndStopWhileUnfocused) {
    EXPECT_EQ(paints_over(60), Paints(20, 20));
    EXPECT_EQ(paints_over(600), Paints(200, 200));

    app->translator().focus_lost();
    app->deliver_input();
    EXPECT_EQ(paints_over(120), Paints(0, 0));

    // Back in focus the pulse runs again, the first repaint at once.
    app->translator().focus_gained();
    app->deliver_input();
    EXPECT_EQ(paints_over(1), Paints(1, 1));
    EXPECT_EQ(paints_over(60), Paints(20, 20));
}

TEST_F(WindowedAppTest, UnfocusedChangesArePaintedAtTheAnimationRate) {
    app->translator().focus_lost();
    app->deliver_input();
    int draws = 0;
    for (int i = 0; i < 120; ++i) {
        if (i == 60)
            draws = PulsingScreen::draws;
        app->request_redraw();
        frames(1);
    }
    EXPECT_EQ(PulsingScreen::draws - draws, 20);
}

// Translucent stripes and a red band whose place can change, over a button.
class StripeLayer : public Layer {
  public:
    void draw(Canvas& canvas) override {
        for (double y = 0; y < 608; y += 4)
            canvas.fill_rect({0, y, 1152, 2}, Colors::BLACK.with_alpha(0.4));
        canvas.fill_rect({0, band_y, 1152, 10}, Colors::RED.with_alpha(0.7));
    }
    double band_y = 100;
};

// The window shows what a screenshot of the view shows, pixel for pixel, however the layers and
// buttons are composed for it (on the window's own pixels at 1x, in a picture of their own at
// 2x); a layer that repaints shows its new picture, a button its tint; a window that asks for
// its picture again gets the same, the layers put on once.
TEST_F(WindowedAppTest, TheWindowShowsTheComposedViewWithItsLayers) {
    TouchButton button = graded_button(*app);
    StripeLayer stripes;
    app->attach_touch_button(&button);
    app->attach_layer(&stripes);
    struct Case {
        double band_y;
        Color modulate;
        Vec2 position;
        bool asked_again;
    };
    // Only what a case asks for is painted.
    PulsingScreen::pulse = false;
    const std::vector<Case> cases = {{100.0, Colors::WHITE, {480, 80}, false},
                                     {300.0, {1, 1, 1, 0.5}, {480, 80}, false},
                                     {300.0, {1.5, 1.2, 0.6, 0.8}, {480.6, 80.4}, false},
                                     {300.0, {1.5, 1.2, 0.6, 0.8}, {480.6, 80.4}, true}};
    for (const int scale : {1, 2}) {
        SDL_SetWindowSize(app->window(), 1152 * scale, 608 * scale);
        for (const auto& [band_y, modulate, position, asked_again] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << ": " << band_y << " " << modulate.r << " "
                         << modulate.a << " " << asked_again);
            if (asked_again) {
                app->refit({1152.0 * scale, 608.0 * scale}, {1152.0 * scale, 608.0 * scale});
            } else {
                stripes.band_y = band_y;
                stripes.queue_redraw();
                button.modulate = modulate;
                button.position = position;
            }
            const int64_t presented = app->present_count();
            frames(3);
            ASSERT_GT(app->present_count(), presented);
            const std::vector<Uint32> shown = window_pixels(scale);
            ASSERT_EQ(shown.size(), size_t(1152 * 608));
            EXPECT_EQ(pixels_unlike_a_screenshot(shown), 0);
            const int w = 1152;
            // The band is where the layer last put it.
            const auto red = [&](double y) { return int(shown[size_t(y * w + 10)] >> 16 & 0xFFU); };
            EXPECT_GT(red(band_y + 5), 120);
            EXPECT_LT(red(400 - band_y + 5), 30);
        }
    }
}

// Enlarged (fullscreen at 1920 x 1080, or past twice the view), the window shows what SDL's own
// enlargement of a screenshot shows, black bars around it, after each change of a layer or a
// button and when the window asks for its picture again; only rows that changed are enlarged
// again, so a stale row would show here.
TEST_F(WindowedAppTest, AnEnlargedWindowShowsTheViewAsSdlEnlargesIt) {
    EXPECT_STREQ(app->present_strategy(), "window pixels");
    TouchButton button = graded_button(*app);
    StripeLayer stripes;
    app->attach_touch_button(&button);
    app->attach_layer(&stripes);
    PulsingScreen::pulse = false;
    struct Size {
        int w, h;
        bool button_shown;  // past twice the view, the renderer draws buttons at 2x
        bool layer_shown;   // with nothing over the screen, the view is compared in bands
    };
    struct Change {
        double band_y;
        Color modulate;
        bool asked_again;
    };
    const std::vector<Change> changes = {{100.0, Colors::WHITE, false},
                                         {300.0, {1, 1, 1, 0.5}, false},
                                         {300.0, {1.5, 1.2, 0.6, 0.8}, false},
                                         {300.0, {1.5, 1.2, 0.6, 0.8}, true}};
    for (const Size& size : {Size{1920, 1080, true, true}, Size{2560, 1440, false, true},
                             Size{1600, 900, false, false}}) {
        SDL_SetWindowSize(app->window(), size.w, size.h);
        button.visible = size.button_shown;
        stripes.visible = size.layer_shown;
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message()
                         << size.w << "x" << size.h << ": " << change.band_y << " "
                         << change.modulate.a << " " << change.asked_again);
            if (change.asked_again) {
                app->refit({double(size.w), double(size.h)}, {double(size.w), double(size.h)});
            } else {
                stripes.band_y = change.band_y;
                stripes.queue_redraw();
                button.modulate = change.modulate;
                // The screen's own picture changes too, in one place.
                PulsingScreen::mark = change.band_y > 200 ? Colors::BLUE : Colors::RED;
                app->request_redraw();
            }
            const int64_t presented = app->present_count();
            frames(3);
            ASSERT_GT(app->present_count(), presented);
            const ViewFit& fit = app->fit();
            ASSERT_EQ(fit.dest.w, size.w);
            // The screenshot enlarged by SDL as the renderer would, through a whole factor.
            std::string error;
            const std::string path = folder.file("view.png");
            ASSERT_TRUE(app->save_screenshot(path, error)) << error;
            SDL_Surface* loaded = IMG_Load(path.c_str());
            ASSERT_NE(loaded, nullptr);
            SDL_Surface* view = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(view, nullptr);
            const int via = fit.prescale > 0 ? fit.prescale : 1;
            SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, 1152 * via, 608 * via, 32,
                                                                SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* enlarged = SDL_CreateRGBSurfaceWithFormat(
                0, int(fit.dest.w), int(fit.dest.h), 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_TRUE(whole && enlarged);
            ASSERT_EQ(SDL_SoftStretch(view, nullptr, whole, nullptr), 0);
            ASSERT_EQ(SDL_SoftStretch(whole, nullptr, enlarged, nullptr), 0);
            std::vector<Uint32> shown(size_t(size.w * size.h));
            ASSERT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           shown.data(), size.w * 4),
                      0);
            int wrong = 0;
            for (int y = 0; y < size.h; ++y) {
                for (int x = 0; x < size.w; ++x) {
                    const int vx = x - int(fit.dest.x);
                    const int vy = y - int(fit.dest.y);
                    const bool inside = vx >= 0 && vy >= 0 && vx < enlarged->w && vy < enlarged->h;
                    const Uint32 want =
                        inside ? static_cast<const Uint32*>(
                                     enlarged->pixels)[size_t(vy) * size_t(enlarged->pitch / 4) +
                                                       size_t(vx)]
                               : 0U;
                    wrong += (shown[size_t(y * size.w + x)] & 0xFFFFFFU) != (want & 0xFFFFFFU);
                }
            }
            SDL_FreeSurface(view);
            SDL_FreeSurface(whole);
            SDL_FreeSurface(enlarged);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// With nothing over the screen its picture goes straight to the window; whichever way the window
// gets it, it shows the screen's latest picture, also when a button comes and goes and when the
// window asks for its picture again.
TEST_F(WindowedAppTest, TheWindowShowsTheLatestPictureWithOrWithoutAnythingOverTheScreen) {
    TouchButton button = green_button(*app, 255, 255);
    button.visible = false;
    app->attach_touch_button(&button);
    const auto at = [](const std::vector<Uint32>& shown, int x, int y) {
        return shown.empty() ? 0xDEADU : shown[size_t(y * 1152 + x)] & 0xFFFFFFU;
    };
    struct Step {
        std::string name;
        std::function<void()> change;
        Uint32 mark;
        bool button_shown;
        bool against_a_screenshot;  // which paints the view again for itself
    };
    const auto repaint_with = [&](Color mark) {
        return [&, mark] {
            PulsingScreen::mark = mark;
            app->request_redraw();
        };
    };
    const std::vector<Step> steps = {
        {"the screen repaints", repaint_with(Colors::WHITE), 0xFFFFFFU, false, false},
        {"a button shows", [&] { button.visible = true; }, 0xFFFFFFU, true, true},
        {"the screen repaints under it", repaint_with(Colors::BLUE), 0x0000FFU, true, true},
        {"the button goes", [&] { button.visible = false; }, 0x0000FFU, false, true},
        {"the screen repaints", repaint_with(Colors::RED), 0xFF0000U, false, false},
        {"the window asks again",
         [&] {
             app->refit({1152, 608}, {1152, 608});
         },
         0xFF0000U, false, false},
        {"a button shows again", [&] { button.visible = true; }, 0xFF0000U, true, true},
    };
    // Only what a step asks for is painted.
    PulsingScreen::pulse = false;
    frames(3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const int64_t presented = app->present_count();
        frames(3);
        EXPECT_GT(app->present_count(), presented);
        const std::vector<Uint32> shown = window_pixels();
        EXPECT_EQ(at(shown, 60, 60), step.mark);
        EXPECT_EQ(at(shown, 500, 100), step.button_shown ? 0x00FF00U : 0x1A1A26U);
        if (step.against_a_screenshot) {
            EXPECT_EQ(pixels_unlike_a_screenshot(shown), 0);
        }
    }
}

TEST_F(WindowedAppTest, AHiddenWindowDrawsNothingAndShowsItsPictureAgainWhenShown) {
    SDL_HideWindow(app->window());
    app->request_redraw();
    EXPECT_EQ(paints_over(60), Paints(0, 0));
    SDL_ShowWindow(app->window());
    EXPECT_EQ(paints_over(1), Paints(1, 1));
}

TEST_F(WindowedAppTest, AnIdleLoopRestsUntilTheNextRepaintTimerOrInput) {
    // Focused: until the pulse's next repaint, two frames after this one.
    frames(1);
    ASSERT_TRUE(app->rest_seconds());
    EXPECT_NEAR(*app->rest_seconds(), 2.0 / 60, 1e-6);

    // Unfocused, nothing is due: a long sleep, cut short by the next timer.
    app->translator().focus_lost();
    frames(1);
    ASSERT_TRUE(app->rest_seconds());
    EXPECT_DOUBLE_EQ(*app->rest_seconds(), 0.5);
    app->start_timer(0.1, [] {});
    EXPECT_NEAR(*app->rest_seconds(), 0.1, 1e-9);
    frames(7);
    EXPECT_DOUBLE_EQ(*app->rest_seconds(), 0.5);

    // Hidden, the same.
    app->translator().focus_gained();
    SDL_HideWindow(app->window());
    frames(1);
    EXPECT_DOUBLE_EQ(*app->rest_seconds(), 0.5);

    // A screen whose game runs keeps the frame schedule.
    PulsingScreen::idle = false;
    frames(1);
    EXPECT_FALSE(app->rest_seconds());
}

TEST_F(SdlAppTest, HeadlessRunsNeverRest) {
    frames(1);
    EXPECT_FALSE(app->rest_seconds());
}

// F11 again returns the window to the size it had before fullscreen, whatever size the window
// system left it with, and the view is fitted to that size. (A hidden window never really covers
// the screen; Xvfb runs show the fill.)
TEST_F(SdlAppTest, LeavingFullscreenReturnsToTheWindowsSize) {
    SDL_SetWindowSize(app->window(), 1000, 600);
    frames(1);
    auto press_f11 = [&] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        key.key.keysym.scancode = SDL_SCANCODE_F11;
        key.key.windowID = SDL_GetWindowID(app->window());
        // As a script's key reaches it: headless runs take no input from SDL's queue.
        app->translator().handle(key);
        key.type = SDL_KEYUP;
        app->translator().handle(key);
        frames(1);
    };
    press_f11();
    ASSERT_NE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_FULLSCREEN, 0U);
    // X11 without a window manager keeps the screen's size as the window's own.
    SDL_SetWindowSize(app->window(), 1024, 768);

    press_f11();
    EXPECT_EQ(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_FULLSCREEN, 0U);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(app->window(), &w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(app->fit().dest, (Rect{0, 36, 1000, 527}));
}

// A maximised window that goes fullscreen and back is maximised again, at the maximised size.
// It needs a window manager (SDL_VIDEODRIVER=x11 under one, e.g. Xvfb with openbox); skipped
// elsewhere, since no other driver maximises.
TEST_F(WindowedAppTest, LeavingFullscreenReturnsAMaximisedWindowMaximised) {
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string_view(video) != "x11" || !window_manager_makes_fullscreen())
        GTEST_SKIP() << "needs a window manager on X11";
    SDL_Window* window = app->window();
    // The window manager answers in its own time: frames until it has (or a few seconds).
    const auto settles = [&](Uint32 flag, bool set) {
        for (int i = 0; i < 300; ++i) {
            if (((SDL_GetWindowFlags(window) & flag) != 0) == set)
                return true;
            SDL_Delay(10);
            frames(1);
        }
        return false;
    };
    const auto press_f11 = [&] {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        key.key.keysym.scancode = SDL_SCANCODE_F11;
        key.key.windowID = SDL_GetWindowID(window);
        app->translator().handle(key);
        key.type = SDL_KEYUP;
        app->translator().handle(key);
        frames(1);
    };
    SDL_MaximizeWindow(window);
    ASSERT_TRUE(settles(SDL_WINDOW_MAXIMIZED, true));
    int maximised_w = 0;
    int maximised_h = 0;
    for (int i = 0; i < 300 && maximised_w <= 1152; ++i) {
        SDL_Delay(10);
        frames(1);
        SDL_GetWindowSize(window, &maximised_w, &maximised_h);
    }
    ASSERT_GT(maximised_w, 1152);

    press_f11();
    ASSERT_TRUE(settles(SDL_WINDOW_FULLSCREEN, true));
    frames(10);
    press_f11();
    ASSERT_TRUE(settles(SDL_WINDOW_FULLSCREEN, false));
    EXPECT_TRUE(settles(SDL_WINDOW_MAXIMIZED, true));
    frames(10);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, maximised_w);
    EXPECT_EQ(h, maximised_h);
}
