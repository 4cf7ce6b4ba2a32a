#pragma once

#include <vector>

#include "platform/sdl/flat_present.h"
#include "platform/sdl/nearest_scaler.h"

// SDL's software renderer drawing into the window's own surface (seen at start: see
// `draws_into_window_surface`). Pixel for pixel, the screen is painted into the window and its
// buttons and layers are put onto the same pixels. Enlarged (a bigger window, fullscreen), the
// view is composed at its own size in memory, compared with the one the window shows, and only
// the parts that changed are enlarged into the window. The screen's repaints say where they
// changed it (see `ViewDamage`), so only those parts are read back, compared and enlarged: a
// pulse or a glow costs its own pixels, not the whole screen's.
class WindowPixelsPresent : public FlatPresent {
  public:
    WindowPixelsPresent(const PresentParts& parts, Uint32 layer_format, Uint32 window_format);

    const char* name() const override { return "window pixels"; }
    void refit(const ViewFit& fit, Vec2 output) override;
    void present(ScreenPainter& painter) override;
    // Enlarged, only what changed is read back.
    bool wants_screen_damage() const override { return !_one_to_one(); }
    size_t view_pixels_read() const override { return _pixels_read; }
    bool screen_picture_kept() const override { return _screen_kept; }

    // Whether `renderer` draws into `window`'s own surface: two colours drawn into a corner are
    // found in that surface's memory.
    static bool draws_into_window_surface(SDL_Renderer* renderer, SDL_Window* window);

  protected:
    bool _children_fit_in_window() const override { return true; }
    SDL_Surface* _fill_pixels() const override;
    bool _put_children_on_window() override;
    void _present_composed() override;
    void _screen_painted(const ScreenPainter& painter, bool window) override;

  private:
    // The window's pixels, when they can be written; null otherwise.
    SDL_Surface* _window_pixels() const;
    // Whether enlarging the view at its own size gives what the renderer's composition would.
    bool _enlarges_exactly() const;
    // The two pictures of the view at its own size; false when they cannot be made.
    bool _keep_views();
    // The view enlarged into the window where it changed; false (nothing drawn) when it cannot.
    bool _enlarge_into_window();
    // Reads `part` of the screen's picture, puts the buttons and layers on it, and enlarges the
    // rows and columns of it that differ from what the window shows into `view_origin` (the
    // window's pixel at the view's top left, `pitch` bytes a row); false when it cannot be read.
    bool _update_part(const SDL_Rect& part, Uint32* view_origin, int pitch);
    // Whether a button or layer changed since the window got the view; notes them as they are.
    bool _children_changed();

    // What the window's view was made of, beside the screen: each child as it was put on.
    struct ChildSeen {
        const void* who = nullptr;
        bool shown = false;
        uint64_t paints = 0;
        ComposedButton button;
    };

    NearestScaler _scaler;
    // The view at its own size as the window shows it, and a fresh read of its changed parts.
    std::vector<Uint32> _view;
    std::vector<Uint32> _fresh;
    std::shared_ptr<SDL_Surface> _view_surface;
    std::shared_ptr<SDL_Surface> _fresh_surface;
    // The screen's changes since the window got the view.
    ViewDamage _damage{VIEW_W, VIEW_H};
    std::vector<ChildSeen> _children_seen;
    bool _window_holds_view = false;  // the window's pixels show `_view`, enlarged
    size_t _pixels_read = 0;          // by the last enlarged present
    // The screen's picture holds its last paint (none went to the window since, no refit).
    bool _screen_kept = false;
};
