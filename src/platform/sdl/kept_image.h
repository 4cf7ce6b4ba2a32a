#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "platform/resources.h"
#include "platform/types.h"

// A button's image kept in memory, drawn onto a picture in memory with SDL's own blitter: the
// software renderer draws a texture with that blitter too, so the picture comes out the same
// whether the renderer or the CPU composed it.
class KeptImage {
  public:
    // Keeps `image`'s pixels unless they are kept already (the renderer's target changes);
    // false when they cannot be read.
    bool keep(SDL_Renderer* renderer, const Texture& image);
    // Draws the kept image at `position` (view pixels, as the canvas places it), tinted and
    // faded by `modulate` as the canvas tints a texture.
    void draw_onto(SDL_Surface* picture, Vec2 position, const Color& modulate) const;

  private:
    Texture _image;  // held, so that no other image can come to the same address
    std::shared_ptr<SDL_Surface> _pixels;
};
