/*
 * Computes the paper texture one pixel at a time from layered noise and seeded stains. The
 * constructor places the stains from a fixed seed, and paint_row only reads them, so painting a
 * row leaves the painter unchanged. The caller supplies the buffer, 4 * width bytes for a row.
 */
#include "parchment.hpp"

#include <algorithm>
#include <cmath>

#include "image.hpp"
#include "noise.hpp"

namespace tools {

ParchmentPainter::ParchmentPainter(int width, int height) : _width(width), _height(height) {
    Prng random(20260101);
    for (Stain& stain : _stains) {
        stain.x = random.real() * width;
        stain.y = random.real() * height;
        stain.r = 60.0 + random.real() * 90.0;
    }
}

void ParchmentPainter::paint_row(int y, uint8_t* out) const {
    const Rgba light = rgb(0xf0dcb0);
    const Rgba dark = rgb(0xc8a56e);
    const Rgba stain = rgb(0xa67c4a);
    const int width = _width;
    const int height = _height;
    for (int x = 0; x < width; ++x) {
        const double blotch = fbm(x / 170.0, y / 140.0, 11u, 5);
        const double grain = fbm(x / 2.5, y / 2.5, 23u, 2);
        const double fibre = fbm(x / 45.0, y / 5.0, 37u, 3);
        double shade = 0.62 * blotch + 0.16 * grain + 0.22 * fibre;
        shade = (shade - 0.5) * 1.2 + 0.3;
        // Darker, worn edges with a ragged inner border.
        const double ragged = 40.0 * fbm(x / 30.0, y / 30.0, 41u, 3);
        // With ragged at 20, a pixel 10 from the side has edge 1 and gains 0.6 of shade, while one
        // 90 away gains none.
        const double ex = (std::min(x, width - 1 - x) - ragged * 0.5) / 80.0;
        const double ey = (std::min(y, height - 1 - y) - ragged * 0.5) / 80.0;
        const double edge = 1.0 - std::clamp(std::min(ex, ey), 0.0, 1.0);
        shade += 0.6 * edge * edge * edge;
        Rgba colour = mix(light, dark, shade);
        const double wobble = 0.35 * (fbm(x / 40.0, y / 40.0, 53u, 3) - 0.5);
        for (const Stain& s : _stains) {
            const double d = std::hypot(x - s.x, (y - s.y) * 1.3) / s.r + wobble;
            if (d < 1.0) {
                // The extra 0.05 past d = 0.9 gives the stain a faint rim instead of letting it
                // fade to nothing.
                colour = mix(colour, stain, 0.1 * (1.0 - d * d) + (d > 0.9 ? 0.05 : 0.0));
            }
        }
        out[x * 4] = colour.r;
        out[x * 4 + 1] = colour.g;
        out[x * 4 + 2] = colour.b;
        out[x * 4 + 3] = colour.a;
    }
}

}  // namespace tools
