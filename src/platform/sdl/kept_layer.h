#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

// A layer's picture kept in memory (ARGB8888), blended over a picture by the CPU. SDL's software
// renderer blends a whole-view texture through a per-pixel path that costs more than painting
// the view; this loop does the same arithmetic on the rows that have any opacity.
class KeptLayer {
  public:
    // Reads the texture's pixels (the renderer's target changes); false when it cannot.
    bool read(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h);
    // Forgets the pixels (the layer repainted); the memory stays for the next read.
    void forget() { _valid = false; }
    bool valid() const { return _valid; }
    // Blends the kept pixels over `pixels` (32-bit, red, green and blue at ARGB8888's places,
    // `pitch` bytes a row, at least the kept size), exactly as SDL blends such a texture.
    void blend_onto(void* pixels, int pitch) const;
    // The same within `part` (kept pixels' coordinates) only; `pixels` is the whole picture.
    void blend_onto(void* pixels, int pitch, const SDL_Rect& part) const;
    // Loads pixels directly (w * h ARGB8888 values).
    void assign(const Uint32* argb, int w, int h);

  private:
    // What a row holds: nothing to blend, one value throughout, or anything.
    enum class Row : Uint8 { CLEAR, UNIFORM, MIXED };
    void _sort_rows();

    std::vector<Uint32> _pixels;
    std::vector<Row> _rows;
    int _w = 0;
    int _h = 0;
    bool _valid = false;
};

// For each byte of a 32-bit pixel in memory, the shift of the value's channel it holds (0 blue,
// 8 green, 16 red, 24 alpha in ARGB8888), whatever the machine's byte order.
inline std::array<int, 4> channel_shift_of_byte() {
    std::array<int, 4> shifts{};
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 one = Uint32(1) << shift;
        std::array<Uint8, 4> bytes{};
        std::memcpy(bytes.data(), &one, 4);
        for (size_t b = 0; b < 4; ++b) {
            if (bytes[b])
                shifts[b] = shift;
        }
    }
    return shifts;
}

// One pixel: SDL's blend of an ARGB8888 source over an opaque destination.
inline Uint32 blend_pixel(Uint32 src, Uint32 dst) {
    const Uint32 a = src >> 24;
    if (a == 0)
        return dst;
    if (a == 255)
        return (src & 0x00FFFFFFU) | (dst & 0xFF000000U);
    Uint32 out = dst & 0xFF000000U;
    for (int shift = 0; shift < 24; shift += 8) {
        const Uint32 s = (src >> shift) & 0xFFU;
        const Uint32 d = (dst >> shift) & 0xFFU;
        out |= (((s * a) >> 8) + ((d * (255 - a)) >> 8)) << shift;
    }
    return out;
}
