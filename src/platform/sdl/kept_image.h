#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <vector>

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
    // For an ARGB8888 image drawn plain (no tint, no fading): per pixel and byte of a picture's
    // pixel, in memory order, what the image adds and how much of the picture stays (in
    // 256ths). That is SDL's blend of such an image, clear and opaque pixels included, in one
    // formula that the processor does four pixels at a time.
    void _prepare_plain();
    void _draw_plain(SDL_Surface* picture, int left, int top) const;

    Texture _image;  // held, so that no other image can come to the same address
    std::shared_ptr<SDL_Surface> _pixels;
    std::vector<Uint8> _add;
    std::vector<Uint16> _keep;
};
