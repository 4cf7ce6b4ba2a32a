#pragma once

#include <string_view>

#include "platform/resources.h"
#include "platform/types.h"

// A font's vertical measures at one size, in pixels, all positive.
struct FontMetrics {
    double ascent = 0.0;       // from the top of the line to the baseline
    double descent = 0.0;      // from the baseline to the bottom of the line
    double line_height = 0.0;  // ascent + descent, as measure_text reports it
    double cap_height = 0.0;   // ink of a capital letter above the baseline
};

// The 2D drawing surface a screen paints on. Coordinates are view pixels (1152 x 608).
class Canvas {
  public:
    virtual ~Canvas() = default;

    // Alpha-blended fill.
    virtual void fill_rect(const Rect& rect, const Color& color) = 0;
    // A rectangle's border of the given width, drawn inside the rectangle.
    virtual void draw_rect_outline(const Rect& rect, const Color& color, double width) = 0;
    virtual void draw_line(const Vec2& from, const Vec2& to, const Color& color, double width) = 0;

    // The texture at its own size, its top-left corner at `position`.
    virtual void draw_texture(const Texture& texture, const Vec2& position) = 0;
    // The texture stretched into `dest`, multiplied by `modulate`; channels above 1 brighten.
    virtual void draw_texture_rect(const Texture& texture, const Rect& dest,
                                   const Color& modulate) = 0;

    // Every later drawing is rotated by `rotation` radians about the origin, then moved by
    // `translation`, until reset.
    virtual void set_transform(const Vec2& translation, double rotation) = 0;
    virtual void reset_transform() = 0;

    // Text with its baseline's left end at `baseline`; size in pixels.
    virtual void draw_text(const Font& font, std::string_view text, const Vec2& baseline, int size,
                           const Color& color) = 0;
    // Width of the text and the font's line height (ascent + descent) at that size.
    virtual Vec2 measure_text(const Font& font, std::string_view text, int size) = 0;
    virtual FontMetrics font_metrics(const Font& font, int size) = 0;
    // The pixels the text's glyphs cover when drawn with its baseline's left end at (0, 0):
    // above the baseline is negative y. Empty when nothing would be drawn.
    virtual Rect text_ink_box(const Font& font, std::string_view text, int size) = 0;
};
