#include "platform/sdl/view_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/sdl/nearest_scaler.h"

namespace {

struct Case {
    Vec2 window, output;
    Rect dest;
    double scale;
    int prescale;
    Vec2 window_point, view_point;
};

void expect_fits(const std::vector<Case>& cases, bool integer_only) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        ViewFit fit = ViewFit::compute(c.window, c.output, integer_only);
        EXPECT_EQ(fit.dest, c.dest);
        EXPECT_NEAR(fit.scale, c.scale, 1e-9);
        EXPECT_EQ(fit.prescale, c.prescale);
        Vec2 p = fit.to_view(c.window_point);
        EXPECT_NEAR(p.x, c.view_point.x, 1e-9);
        EXPECT_NEAR(p.y, c.view_point.y, 1e-9);
        // The picture's corners map to the view's.
        const double unit = fit.pixels_per_window_unit;
        Vec2 top_left = fit.to_view({fit.dest.x / unit, fit.dest.y / unit});
        Vec2 bottom_right =
            fit.to_view({(fit.dest.x + fit.dest.w) / unit, (fit.dest.y + fit.dest.h) / unit});
        EXPECT_NEAR(top_left.x, 0, 1e-9);
        EXPECT_NEAR(top_left.y, 0, 1e-9);
        EXPECT_NEAR(bottom_right.x, ViewFit::VIEW_WIDTH, 1e-9);
        EXPECT_NEAR(bottom_right.y, ViewFit::VIEW_HEIGHT, 1e-9);
    }
}

}  // namespace

TEST(ViewFitTest, FillsTheLargestRectangleOfTheViewsShape) {
    const double full_hd = 1920.0 / 1152;
    const double wide = 1600.0 / 1152;
    expect_fits(
        {
            {{1152, 608}, {1152, 608}, {0, 0, 1152, 608}, 1, 0, {100, 50}, {100, 50}},
            // Full HD: the width fills, thin bars above and below; between 1x and 2x, the
            // view is drawn at 1x and smoothed up.
            {{1920, 1080}, {1920, 1080}, {0, 33, 1920, 1013}, full_hd, 1, {960, 33}, {576, 0}},
            {{1600, 900}, {1600, 900}, {0, 28, 1600, 844}, wide, 1, {0, 28 + 422}, {0, 304}},
            // Taller than the view's shape: the width fills, wide bars above and below.
            {{1600, 1600}, {1600, 1600}, {0, 378, 1600, 844}, wide, 1, {800, 800}, {576, 304}},
            // Past 2x: sharp at 2x first.
            {{2560, 1440}, {2560, 1440}, {0, 44, 2560, 1351}, 2560.0 / 1152, 2, {0, 44}, {0, 0}},
            // Exactly twice the view: whole pixels, nothing smoothed.
            {{2304, 1216}, {2304, 1216}, {0, 0, 2304, 1216}, 2, 0, {2, 2}, {1, 1}},
            // Smaller than the view: smoothed down.
            {{576, 400}, {576, 400}, {0, 48, 576, 304}, 0.5, 0, {288, 48 + 152}, {576, 304}},
            // A high-density display: window units are two output pixels.
            {{960, 540}, {1920, 1080}, {0, 33, 1920, 1013}, full_hd, 1, {480, 16.5}, {576, 0}},
        },
        false);
    ViewFit fit = ViewFit::compute({1920, 1080}, {1920, 1080});
    Vec2 delta = fit.to_view_delta({1920, 1013});
    EXPECT_NEAR(delta.x, 1152, 1e-9);
    EXPECT_NEAR(delta.y, 608, 1e-9);
}

TEST(ViewFitTest, IntegerScaleWhereItFitsLetterboxOtherwise) {
    expect_fits(
        {
            {{1152, 608}, {1152, 608}, {0, 0, 1152, 608}, 1, 0, {100, 50}, {100, 50}},
            // Room for twice the view: whole pixels, centred.
            {{2400, 1300}, {2400, 1300}, {48, 42, 2304, 1216}, 2, 0, {48, 42}, {0, 0}},
            // Wider than 1x but short of 2x: stays at 1x with bars all round.
            {{1500, 700},
             {1500, 700},
             {174, 46, 1152, 608},
             1,
             0,
             {174 + 576, 46 + 304},
             {576, 304}},
            {{1920, 1080}, {1920, 1080}, {384, 236, 1152, 608}, 1, 0, {384, 236}, {0, 0}},
            // Smaller than the view: the largest scale that keeps the aspect, bars top and bottom.
            {{576, 400}, {576, 400}, {0, 48, 576, 304}, 0.5, 0, {288, 48 + 152}, {576, 304}},
            // A high-density display: window units are two output pixels.
            {{1152, 608}, {2304, 1216}, {0, 0, 2304, 1216}, 2, 0, {10, 20}, {10, 20}},
        },
        true);
    ViewFit half = ViewFit::compute({576, 400}, {576, 400}, true);
    EXPECT_EQ(half.to_view_delta({3, -4}), (Vec2{6, -8}));
}

namespace {

// A picture of `w` x `h` pixels (w at most 2048), each holding its own place.
std::vector<Uint32> numbered_picture(int w, int h) {
    std::vector<Uint32> pixels(size_t(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixels[size_t(y * w + x)] = 0xFF000000U | Uint32(y) << 11 | Uint32(x);
    }
    return pixels;
}
int column_of(Uint32 pixel) {
    return int(pixel & 0x7FFU);
}
int row_of(Uint32 pixel) {
    return int(pixel >> 11 & 0x1FFFU);
}

// SDL's own nearest stretch of `src` (w x h) to `dst_w` x `dst_h`.
std::vector<Uint32> sdl_stretch(std::vector<Uint32>& src, int w, int h, int dst_w, int dst_h) {
    std::vector<Uint32> out(size_t(dst_w * dst_h));
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), dst_w, dst_h, 32, dst_w * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
    if (!from || !to || SDL_SoftStretch(from, nullptr, to, nullptr) != 0)
        out.clear();
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

}  // namespace

// The view enlarged by the scaler is SDL's own enlargement, pixel for pixel, straight or through
// a whole factor as the renderer does between whole factors; rows scaled alone are the same as
// rows scaled with the rest, and each destination row shows the source row it is said to show.
TEST(NearestScalerTest, EnlargesAsSdlDoes) {
    struct Case {
        int dst_w, dst_h, via;
    };
    const int w = ViewFit::VIEW_WIDTH;
    const int h = ViewFit::VIEW_HEIGHT;
    std::vector<Uint32> view = numbered_picture(w, h);
    for (const Case& c : std::vector<Case>{{1920, 1013, 1},
                                           {1600, 844, 1},
                                           {1200, 633, 1},
                                           {2304, 1216, 1},
                                           {1152, 608, 1},
                                           {2560, 1351, 2},
                                           {3840, 2026, 3}}) {
        SCOPED_TRACE(testing::Message() << c.dst_w << "x" << c.dst_h << " via " << c.via);
        std::vector<Uint32> expected;
        if (c.via > 1) {
            std::vector<Uint32> whole = sdl_stretch(view, w, h, w * c.via, h * c.via);
            expected = sdl_stretch(whole, w * c.via, h * c.via, c.dst_w, c.dst_h);
        } else {
            expected = sdl_stretch(view, w, h, c.dst_w, c.dst_h);
        }
        ASSERT_EQ(expected.size(), size_t(c.dst_w * c.dst_h));
        NearestScaler scaler;
        scaler.set_sizes(w, h, c.dst_w, c.dst_h, c.via);
        std::vector<Uint32> whole(expected.size(), 0);
        scaler.scale_rows(view.data(), w * 4, whole.data(), c.dst_w * 4, 0, c.dst_h);
        EXPECT_TRUE(whole == expected);

        // Source rows 100-139 and 600-607, scaled alone over a blank picture.
        const std::vector<std::pair<int, int>> bands = {{100, 140}, {600, 608}};
        std::vector<Uint32> parts(expected.size(), 0);
        std::vector<std::pair<int, int>> rows;
        for (auto [top, bottom] : bands) {
            rows.push_back(scaler.rows_showing(top, bottom));
            scaler.scale_rows(view.data(), w * 4, parts.data(), c.dst_w * 4, rows.back().first,
                              rows.back().second);
        }
        // Source columns 200-299 of the first band alone: those destination columns only.
        std::vector<Uint32> columns(expected.size(), 0);
        const auto [from, to] = scaler.columns_showing(200, 300);
        scaler.scale_rows(view.data(), w * 4, columns.data(), c.dst_w * 4, rows[0].first,
                          rows[0].second, from, to);
        for (int y = rows[0].first; y < rows[0].second; ++y) {
            for (int x = 0; x < c.dst_w; ++x) {
                const Uint32 want = expected[size_t(y * c.dst_w + x)];
                const int column = column_of(want);
                const bool said = x >= from && x < to;
                EXPECT_EQ(column >= 200 && column < 300, said) << x << "," << y;
                EXPECT_EQ(columns[size_t(y * c.dst_w + x)], said ? want : 0U) << x << "," << y;
            }
            if (HasFailure())
                break;
        }
        for (int y = 0; y < c.dst_h; ++y) {
            const Uint32* want = &expected[size_t(y * c.dst_w)];
            const Uint32* got = &parts[size_t(y * c.dst_w)];
            // The source row this row shows.
            const int source = row_of(want[0]);
            for (size_t band = 0; band < bands.size(); ++band) {
                const bool shows = source >= bands[band].first && source < bands[band].second;
                const bool said = y >= rows[band].first && y < rows[band].second;
                EXPECT_EQ(shows, said) << "row " << y;
                if (said) {
                    EXPECT_TRUE(std::equal(want, want + c.dst_w, got)) << "row " << y;
                }
            }
        }
    }
}
