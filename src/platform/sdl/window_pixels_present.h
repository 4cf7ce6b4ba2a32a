#pragma once

#include <vector>

#include "platform/sdl/flat_present.h"
#include "platform/sdl/nearest_scaler.h"

// SDL's software renderer drawing into the window's own surface (seen at start: see
// `draws_into_window_surface`). Pixel for pixel, the screen is painted into the window and its
// buttons and layers are put onto the same pixels. Enlarged (a bigger window, fullscreen), the
// view is composed at its own size in memory, compared with the one the window shows, and only
// the rows that changed are enlarged into the window: a pulse or a glow costs its own rows, not
// the whole screen's.
class WindowPixelsPresent : public FlatPresent {
  public:
    WindowPixelsPresent(const PresentParts& parts, Uint32 layer_format, Uint32 window_format);

    const char* name() const override { return "window pixels"; }
    void refit(const ViewFit& fit, Vec2 output) override;
    void present(ScreenPainter& painter) override;

    // Whether `renderer` draws into `window`'s own surface: two colours drawn into a corner are
    // found in that surface's memory.
    static bool draws_into_window_surface(SDL_Renderer* renderer, SDL_Window* window);

  protected:
    bool _children_fit_in_window() const override { return true; }
    SDL_Surface* _fill_pixels() const override;
    bool _put_children_on_window() override;
    void _present_composed() override;

  private:
    // The window's pixels, when they can be written; null otherwise.
    SDL_Surface* _window_pixels() const;
    // Whether enlarging the view at its own size gives what the renderer's composition would.
    bool _enlarges_exactly() const;
    // The two pictures of the view at its own size; false when they cannot be made.
    bool _keep_views();
    // The view enlarged into the window where it changed; false (nothing drawn) when it cannot.
    bool _enlarge_into_window();

    NearestScaler _scaler;
    // The view at its own size: the one the window shows, and the next.
    std::vector<Uint32> _shown;
    std::vector<Uint32> _next;
    std::shared_ptr<SDL_Surface> _shown_surface;
    std::shared_ptr<SDL_Surface> _next_surface;
    bool _window_holds_view = false;  // the window's pixels show `_shown`, enlarged
};
