/*
 * Keeps pictures as rows of RGBA pixels in one vector and gives the painters their basic drawing
 * steps, with PNG reading and writing through SDL. Drawing goes down a chain: draw paints blocks
 * with fill_rect, which calls blend for each point. Writing outside the picture is ignored, but
 * get() does no check, so callers must stay inside when they read. Turning, mirroring and cropping
 * return new pictures and leave the source as it was.
 */
#include "image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace tools {

Image::Image(int width, int height, Rgba fill)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height, fill) {}

// Replaces the pixel, alpha included, where blend() would mix; setting a transparent colour
// therefore clears it.
void Image::set(int x, int y, Rgba colour) {
    if (contains(x, y)) {
        _pixels[index(x, y)] = colour;
    }
}

void Image::blend(int x, int y, Rgba colour) {
    if (!contains(x, y) || colour.a == 0) {
        return;
    }
    Rgba& dst = _pixels[index(x, y)];
    // An opaque colour, or an empty pixel below, needs no mixing. Past this point sa is at least
    // 1, so the division by oa can't be by zero.
    if (colour.a == 255 || dst.a == 0) {
        dst = colour;
        return;
    }
    // Integer source-over keeps the result exact across compilers.
    const int sa = colour.a;
    // White at alpha 128 over opaque black: da = 127, oa = 255, and each channel is (255 * 128 +
    // 127) / 255 = 128. The oa / 2 rounds to nearest.
    const int da = dst.a * (255 - sa) / 255;
    const int oa = sa + da;
    auto channel = [&](uint8_t s, uint8_t d) {
        return static_cast<uint8_t>((s * sa + d * da + oa / 2) / oa);
    };
    dst = Rgba{channel(colour.r, dst.r), channel(colour.g, dst.g), channel(colour.b, dst.b),
               static_cast<uint8_t>(oa)};
}

void Image::fill_rect(int x, int y, int w, int h, Rgba colour) {
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            blend(xx, yy, colour);
        }
    }
}

void Image::draw(const Image& source, int x, int y, int scale) {
    for (int sy = 0; sy < source.height(); ++sy) {
        for (int sx = 0; sx < source.width(); ++sx) {
            const Rgba c = source.get(sx, sy);
            if (c.a == 0) {
                continue;
            }
            fill_rect(x + sx * scale, y + sy * scale, scale, scale, c);
        }
    }
}

Image Image::rotated_quarter_turns(int turns) const {
    // Brings any count into 0..3, negative ones too: -1 becomes 3.
    turns = ((turns % 4) + 4) % 4;
    Image out = turns % 2 == 0 ? Image(_width, _height) : Image(_height, _width);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            int nx = x;
            int ny = y;
            switch (turns) {  // clockwise turns
                case 1:
                    // In a picture 3 wide and 2 high, the top left pixel moves to (1, 0), the top
                    // right of the new picture, which is 2 wide and 3 high.
                    nx = _height - 1 - y;
                    ny = x;
                    break;
                case 2:
                    nx = _width - 1 - x;
                    ny = _height - 1 - y;
                    break;
                case 3:
                    nx = y;
                    ny = _width - 1 - x;
                    break;
                default:
                    break;
            }
            out.set(nx, ny, get(x, y));
        }
    }
    return out;
}

Image Image::mirrored_x() const {
    Image out(_width, _height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            out.set(_width - 1 - x, y, get(x, y));
        }
    }
    return out;
}

// The frame may reach past the picture on any side; what lies outside stays transparent.
Image Image::cropped(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            if (contains(x + xx, y + yy)) {
                out.set(xx, yy, get(x + xx, y + yy));
            }
        }
    }
    return out;
}

bool save_png(const Image& image, const std::string& path) {
    // SDL only reads the buffer; the const cast satisfies its C interface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Rgba*>(image.pixels().data()), image.width(), image.height(), 32,
        image.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    // Frees only the surface: the pixels still belong to `image`, which has to outlive the save.
    SDL_FreeSurface(surface);
    return ok;
}

std::optional<Image> load_png(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return std::nullopt;
    }
    Image out(rgba->w, rgba->h);
    const auto* bytes = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are stepped by pitch, since SDL may pad them beyond w * 4 bytes.
            const uint8_t* p = bytes + y * rgba->pitch + x * 4;
            out.set(x, y, Rgba{p[0], p[1], p[2], p[3]});
        }
    }
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace tools
