#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <memory>

#include "platform/sdl/view_child.h"
#include "platform/sdl/view_damage.h"
#include "platform/sdl/view_fit.h"
#include "platform/types.h"

class SdlCanvas;

// The application's side of a present: the screen's draw pass, wherever a strategy wants it.
class ScreenPainter {
  public:
    virtual bool has_screen() const = 0;
    // The screen's draw pass onto `target` (null: the window). `fill_pixels`, where not null, is
    // the memory the renderer draws the target into (see SdlCanvas::set_target_pixels).
    virtual void paint_screen(SDL_Texture* target, SDL_Surface* fill_pixels) = 0;
    // What the last paint changed against the one before it, wherever each went.
    virtual const ViewDamage& screen_damage() const = 0;

  protected:
    ~ScreenPainter() = default;
};

// What every strategy works with; owned by the application.
struct PresentParts {
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    SdlCanvas* canvas = nullptr;
    ViewChildren* children = nullptr;
};

// How the view (the screen's picture with its buttons and layers) reaches the window, chosen once
// when the renderer is made: composed by the renderer (a GPU, and headless runs), composed flat
// by the CPU (SDL's software renderer), or painted straight into the window's own pixels (that
// renderer where it is seen to draw into them). Each keeps the pictures it needs.
class PresentStrategy {
  public:
    static constexpr int VIEW_W = ViewFit::VIEW_WIDTH;
    static constexpr int VIEW_H = ViewFit::VIEW_HEIGHT;

    // The strategy for `parts.renderer`; headless runs present nothing and keep the format their
    // screenshots were made in.
    static std::unique_ptr<PresentStrategy> choose(const PresentParts& parts, bool headless);

    virtual ~PresentStrategy() = default;
    // Makes the pictures it keeps; false (SDL's error set) when it cannot.
    virtual bool init() = 0;
    // Its name, for tests and the bench: "composed", "flat" or "window pixels".
    virtual const char* name() const = 0;
    // The format of a layer's picture.
    virtual Uint32 layer_format() const = 0;
    // The view's place in the window, whose drawable is `output` pixels; the window's picture is
    // to be made again.
    virtual void refit(const ViewFit& fit, Vec2 output) = 0;
    // The screen asked to be painted.
    virtual void paint_screen(ScreenPainter& painter) = 0;
    // Whether it uses what each paint of the screen changed (ScreenPainter::screen_damage);
    // where it does not, the calls are not recorded.
    virtual bool wants_screen_damage() const { return false; }
    // Whether the screen's own picture still holds its last paint, so that the next paint need
    // only draw what changed there.
    virtual bool screen_picture_kept() const { return false; }
    // The screen's last picture lies where the next present cannot use it: paint it again.
    virtual bool screen_stale() const = 0;
    // The view onto the window, shown.
    virtual void present(ScreenPainter& painter) = 0;
    // The view pixels the last present read back from the screen's picture (tests, the bench).
    virtual size_t view_pixels_read() const { return 0; }
    // The view at its own size, as the player sees it, into `rgba` (RGBA32, the view's size).
    virtual bool read_view(ScreenPainter& painter, SDL_Surface* rgba) = 0;
};

// A render target of `w` x `h`, cleared (to clear black where `transparent`).
SDL_Texture* make_target(SDL_Renderer* renderer, Uint32 format, bool transparent, int w, int h);
