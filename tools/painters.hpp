#pragma once

#include <string>
#include <vector>

#include "image.hpp"
#include "sprite_text.hpp"

namespace tools {

// The pieces the painters draw from: bitmap letters ("glyph-A" ...) and parts such as the
// arrows and the sword, all read from the sprite text files.
struct Parts {
    SpriteSet glyphs;
    SpriteSet parts;
};

// Width in pixels of `text` in the bitmap letters at `scale`.
int text_width(const Parts& parts, const std::string& text, int scale);
// Draws `text` with its top-left at (x, y), every letter tinted `colour`.
void draw_text(Image& image, const Parts& parts, const std::string& text, int x, int y, int scale,
               Rgba colour);

// A semi-transparent touch button: dark plate, light border, `symbol` centred.
Image paint_button(int width, int height, const Image& symbol);
Image paint_word_button(const Parts& parts, const std::string& word);
Image paint_parchment(int width, int height);
Image paint_header(const Parts& parts, const SpriteSet& sprites);
Image paint_icon(const Parts& parts);
// The icon for the desktop's icon theme at `size` (32, or a multiple of 64) pixels square.
Image paint_icon_at(const Parts& parts, int size);

struct NamedImage {
    std::string name;
    const Image* image = nullptr;
};
// Every image at twice its size with its name beneath, for review.
Image paint_contact_sheet(const Parts& parts, const std::vector<NamedImage>& images);

}  // namespace tools
