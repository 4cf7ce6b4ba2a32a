// The pages' parchment, painted in the page at load time by the asset maker's own painter:
// the same picture as assets/parchment.png without its download (the largest of the page's).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "parchment.hpp"

extern "C" {
// The page's side: `rows` rows of RGBA pixels of `image` from row `y` on.
void mirethul_image_put_rows(int image, int y, int rows, const uint8_t* rgba);

// Paints rows [y, y + rows) of a `width` x `height` parchment into `image`; the page calls
// it in small steps, so no frame waits long. False for sizes out of range.
EMSCRIPTEN_KEEPALIVE int mirethul_paint_parchment(int image, int width, int height, int y,
                                                  int rows) {
    constexpr int MAX_SIDE = 4096;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || y < 0 || rows <= 0 ||
        y >= height)
        return 0;
    if (rows > height - y)
        rows = height - y;
    static std::unique_ptr<tools::ParchmentPainter> painter;
    if (!painter || painter->width() != width || painter->height() != height)
        painter = std::make_unique<tools::ParchmentPainter>(width, height);
    static std::vector<uint8_t> pixels;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows) * 4);
    for (int row = 0; row < rows; ++row)
        painter->paint_row(y + row, pixels.data() + static_cast<size_t>(row) * width * 4);
    mirethul_image_put_rows(image, y, rows, pixels.data());
    return 1;
}
}
