// Fullscreen play on the window's own pixels: each repaint draws again, and each present reads
// back and enlarges, only what the screen's calls changed; after every step the window still
// shows the whole view exactly as SDL enlarges it, and the view is what a whole repaint gives.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "platform/random.h"
#include "platform/sdl/sdl_app.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace {

constexpr int VIEW_W = 1152;
constexpr int VIEW_H = 608;

class EnlargedPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        rng().seed(7);
        Random::set_entropy_source([n = uint64_t{0}]() mutable { return ++n * 0x9E37ULL; });
        AppOptions options;
        options.asset_root = MIRETHUL_RUNTIME_ROOT;
        app = std::make_unique<SdlApp>(options, data);
        std::string error;
        ASSERT_TRUE(app->init(error)) << error;
        app->set_screen_factory(
            [this](std::string_view name, Host& host) { return game.create_screen(name, host); },
            std::string(game.first_screen()));
        app->start();
        SDL_SetWindowSize(app->window(), 1920, 1080);
        frames(6);
    }
    void TearDown() override {
        app.reset();
        Random::set_entropy_source({});
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60);
    }
    // Frames until one presents (an animation paints only on its deadlines), so that the
    // screenshot paints nothing newer than the window shows; none comes when nothing moves.
    void until_presented() {
        const int64_t before = app->present_count();
        for (int i = 0; i < 30 && app->present_count() == before; ++i)
            frames(1);
    }
    int fit_w() {
        int w = 0;
        SDL_GetWindowSize(app->window(), &w, nullptr);
        return w;
    }
    int fit_h() {
        int h = 0;
        SDL_GetWindowSize(app->window(), nullptr, &h);
        return h;
    }
    void press(SDL_Keycode key) {
        app->translator().key_down(key, false);
        frames(1);
        app->translator().key_up(key);
    }
    // The view as the screenshot reads it (ARGB8888); empty when it cannot be had.
    std::vector<Uint32> screenshot() {
        std::string error;
        const std::string path = folder.file("again.png");
        if (!app->save_screenshot(path, error))
            return {};
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* view =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(loaded);
        std::vector<Uint32> pixels;
        if (view && view->pitch == VIEW_W * 4) {
            const auto* p = static_cast<const Uint32*>(view->pixels);
            pixels.assign(p, p + VIEW_W * VIEW_H);
        }
        SDL_FreeSurface(view);
        return pixels;
    }
    // Pixels of the window unlike a screenshot of the view enlarged by SDL as the renderer
    // would (through the fit's whole factor), with black bars around it; -1 when not read.
    int pixels_unlike_the_whole_view() {
        const ViewFit& fit = app->fit();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(app->renderer(), &w, &h);
        std::string error;
        const std::string path = folder.file("view.png");
        if (!app->save_screenshot(path, error))
            return -1;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* view =
            loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(loaded);
        const int via = fit.prescale > 0 ? fit.prescale : 1;
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, VIEW_W * via, VIEW_H * via, 32,
                                                            SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* enlarged = SDL_CreateRGBSurfaceWithFormat(0, int(fit.dest.w), int(fit.dest.h),
                                                               32, SDL_PIXELFORMAT_ARGB8888);
        std::vector<Uint32> shown(size_t(w) * size_t(h));
        int wrong = -1;
        if (view && whole && enlarged && SDL_SoftStretch(view, nullptr, whole, nullptr) == 0 &&
            SDL_SoftStretch(whole, nullptr, enlarged, nullptr) == 0 &&
            SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                                 w * 4) == 0) {
            wrong = 0;
            const auto* want = static_cast<const Uint32*>(enlarged->pixels);
            const int pitch = enlarged->pitch / 4;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int vx = x - int(fit.dest.x);
                    const int vy = y - int(fit.dest.y);
                    const bool inside = vx >= 0 && vy >= 0 && vx < enlarged->w && vy < enlarged->h;
                    const Uint32 expected = inside ? want[vy * pitch + vx] : 0U;
                    wrong += (shown[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFU) !=
                             (expected & 0xFFFFFFU);
                }
            }
        }
        SDL_FreeSurface(view);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(enlarged);
        return wrong;
    }

    TempFolder folder;
    MemoryDataDir data;
    App game{data};
    std::unique_ptr<SdlApp> app;
};

}  // namespace

TEST_F(EnlargedPlayTest, EveryPresentShowsTheWholeViewAfterEachChange) {
    ASSERT_STREQ(app->present_strategy(), "window pixels");
    struct Step {
        const char* name;
        std::function<void()> act;
        int frames;
        bool small;  // what changed is a small part of the view: only it is read back
    };
    const std::vector<Step> steps = {
        {"the title pulses", [] {}, 8, true},
        {"the title pulses on", [] {}, 11, true},
        {"the selection moves down", [&] { press(SDLK_DOWN); }, 6, false},
        {"and back up", [&] { press(SDLK_UP); }, 6, false},
        {"a new game starts", [&] { press(SDLK_RETURN); }, 40, false},
        {"the welcome message goes", [] {}, 150, false},
        {"the hero moves right", [&] { press(SDLK_RIGHT); }, 12, false},
        {"the hero moves left", [&] { press(SDLK_LEFT); }, 12, false},
        {"the pause menu opens", [&] { press(SDLK_ESCAPE); }, 12, false},
        {"the pause menu's selection pulses", [] {}, 9, false},
        {"the pause menu closes", [&] { press(SDLK_ESCAPE); }, 12, false},
        {"the window is made smaller", [&] { SDL_SetWindowSize(app->window(), 1600, 900); }, 6,
         false},
        {"and fullscreen again", [&] { SDL_SetWindowSize(app->window(), 1920, 1080); }, 6, false},
        {"the hero moves right again", [&] { press(SDLK_RIGHT); }, 12, false},
        {"and left again", [&] { press(SDLK_LEFT); }, 12, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        frames(step.frames);
        until_presented();
        EXPECT_EQ(pixels_unlike_the_whole_view(), 0);
        if (step.small) {
            EXPECT_GT(app->view_pixels_read(), 0U);
            EXPECT_LT(app->view_pixels_read(), size_t(VIEW_W * VIEW_H / 4));
        }
        // The same moment painted whole: a refit has the screen painted again from nothing.
        const std::vector<Uint32> drawn_by_parts = screenshot();
        app->refit({double(fit_w()), double(fit_h())}, {double(fit_w()), double(fit_h())});
        app->request_redraw();
        const std::vector<Uint32> drawn_whole = screenshot();
        ASSERT_EQ(drawn_by_parts.size(), size_t(VIEW_W * VIEW_H));
        int unlike = 0;
        for (size_t i = 0; i < drawn_whole.size(); ++i)
            unlike += (drawn_by_parts[i] & 0xFFFFFFU) != (drawn_whole[i] & 0xFFFFFFU);
        EXPECT_EQ(unlike, 0);
        // The refit's whole present comes before the next step's change.
        until_presented();
    }
    EXPECT_EQ(app->state()["screen"], "game");
}
