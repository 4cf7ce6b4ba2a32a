#pragma once

#include "platform/sdl/present_strategy.h"

// The renderer composes the view: the screen's picture, then the buttons and layers in attach
// order, each a texture copied through the view's fit. Between whole factors the view is first
// composed sharp at the largest whole factor that fits and that picture scaled to the exact size
// (smoothly where `smooth`, as a GPU does it for free).
class ComposedPresent : public PresentStrategy {
  public:
    ComposedPresent(const PresentParts& parts, Uint32 layer_format, Uint32 opaque_format,
                    bool smooth);
    ~ComposedPresent() override;
    ComposedPresent(const ComposedPresent&) = delete;
    ComposedPresent& operator=(const ComposedPresent&) = delete;

    bool init() override;
    const char* name() const override { return "composed"; }
    Uint32 layer_format() const override { return _layer_format; }
    void refit(const ViewFit& fit, Vec2 output) override;
    void paint_screen(ScreenPainter& painter) override;
    bool screen_stale() const override { return false; }
    void present(ScreenPainter& painter) override;
    bool read_view(ScreenPainter& painter, SDL_Surface* rgba) override;

  protected:
    // Screen, then the children in attach order, mapped through `fit` onto the current target.
    void _compose(const ViewFit& fit, bool with_layers = true);
    // The view composed by the renderer onto the window (not shown yet).
    void _compose_onto_window();
    bool _prescaled() const { return _fit.prescale > 0 && _prescale_size == _fit.prescale; }

    PresentParts _parts;
    Uint32 _layer_format;
    Uint32 _opaque_format;  // the screen's picture
    SDL_Texture* _screen = nullptr;
    ViewFit _fit;
    Vec2 _output{double(VIEW_W), double(VIEW_H)};

  private:
    void _compose_prescaled();

    bool _smooth;
    SDL_Texture* _view = nullptr;      // screenshots only, made on first use
    SDL_Texture* _prescale = nullptr;  // the view at `_prescale_size` times, or none
    int _prescale_size = 0;
};

// The view's picture is opaque: only a letterbox around it needs clearing on the current target.
void clear_letterbox(SDL_Renderer* renderer, const ViewFit& fit);
