#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
};

// Builds an opaque colour from 0xRRGGBB.
constexpr Rgba rgb(uint32_t hex, uint8_t alpha = 255) {
    return Rgba{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8),
                static_cast<uint8_t>(hex), alpha};
}

inline uint8_t lerp_channel(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (static_cast<double>(b) - a) * t));
}

// Linear blend of two colours, t in [0, 1], alpha included (inline: the browser build's
// parchment painter has this header without the rest of the image code).
inline Rgba mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgba{lerp_channel(a.r, b.r, t), lerp_channel(a.g, b.g, t), lerp_channel(a.b, b.b, t),
                lerp_channel(a.a, b.a, t)};
}

// An RGBA picture in memory, straight (not premultiplied) alpha.
class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba fill = Rgba{});

    int width() const { return _width; }
    int height() const { return _height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < _width && y < _height; }

    Rgba get(int x, int y) const { return _pixels[index(x, y)]; }
    void set(int x, int y, Rgba colour);
    // Source-over compositing; points outside the picture are ignored.
    void blend(int x, int y, Rgba colour);
    void fill_rect(int x, int y, int w, int h, Rgba colour);
    // Composites `source` with its top-left at (x, y), each pixel as a scale × scale block.
    void draw(const Image& source, int x, int y, int scale = 1);

    Image rotated_quarter_turns(int turns) const;
    Image mirrored_x() const;
    Image cropped(int x, int y, int w, int h) const;

    const std::vector<Rgba>& pixels() const { return _pixels; }

  private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * _width + x; }

    int _width = 0;
    int _height = 0;
    std::vector<Rgba> _pixels;
};

// Writes a PNG without time stamps, so the same picture always gives the same bytes.
bool save_png(const Image& image, const std::string& path);
std::optional<Image> load_png(const std::string& path);

}  // namespace tools
