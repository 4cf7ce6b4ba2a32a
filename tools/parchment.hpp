#pragma once

#include <array>
#include <cstdint>

namespace tools {

// The pages' paper: blotches, grain and fibres, three faint stains and darker, worn edges.
// Painted a row at a time, so the browser build can paint it in small steps at load time
// instead of downloading it; the asset maker paints the same bytes into parchment.png.
class ParchmentPainter {
  public:
    ParchmentPainter(int width, int height);
    // Row `y` as `width` opaque RGBA pixels into `out`.
    void paint_row(int y, uint8_t* out) const;

    int width() const { return _width; }
    int height() const { return _height; }

  private:
    struct Stain {
        double x, y, r;
    };
    int _width;
    int _height;
    std::array<Stain, 3> _stains{};
};

}  // namespace tools
