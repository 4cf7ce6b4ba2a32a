#pragma once

#include <memory>

#include "platform/sdl/composed_present.h"

// SDL's software renderer, whose window is in a format of the kept pictures: it blends a
// whole-view texture through a slow per-pixel path, so a present with layers at a whole scale
// reads the screen's picture straight into the one shown and blends the buttons and layers onto
// it in memory (one copy of the view instead of three). Where the window shows the view pixel for
// pixel and nothing lies over the screen, the screen is painted straight into the window.
class FlatPresent : public ComposedPresent {
  public:
    FlatPresent(const PresentParts& parts, Uint32 layer_format, Uint32 window_format);
    ~FlatPresent() override;

    const char* name() const override { return "flat"; }
    void paint_screen(ScreenPainter& painter) override;
    bool screen_stale() const override { return _screen_in_window && !_paints_window(); }
    void present(ScreenPainter& painter) override;
    bool read_view(ScreenPainter& painter, SDL_Surface* rgba) override;

  protected:
    // Whether the next repaint goes straight into the window.
    bool _paints_window() const;
    // The window shows the view pixel for pixel.
    bool _one_to_one() const;
    // The buttons and layers can be put over the screen's picture in the window.
    virtual bool _children_fit_in_window() const { return false; }
    // Where the screen's first fill may be written when it is painted into the window.
    virtual SDL_Surface* _fill_pixels() const { return nullptr; }
    // The visible buttons and layers onto the window, over the screen's picture there; false
    // (nothing put) when they cannot be.
    virtual bool _put_children_on_window() { return !any_child_shown(*_parts.children); }
    // A present that did not go straight into the window.
    virtual void _present_composed();
    // The screen was painted into the window, or into its own picture.
    virtual void _screen_painted(const ScreenPainter&, bool /*window*/) {}
    void _paint_into(ScreenPainter& painter, bool window);

  private:
    bool _compose_flat();

    bool _screen_in_window = false;         // the last paint went straight to the window
    bool _window_fresh = false;             // and the window holds it, not presented yet
    SDL_Texture* _picture = nullptr;        // the view with its buttons and layers, shown
    std::shared_ptr<SDL_Surface> _surface;  // its pixels while locked, for SDL's blitter
};
