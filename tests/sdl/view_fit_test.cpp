#include "platform/sdl/view_fit.h"

#include <gtest/gtest.h>

TEST(ViewFitTest, IntegerScaleWhereItFitsLetterboxOtherwise) {
    struct Case {
        Vec2 window, output;
        Rect dest;
        double scale;
        Vec2 window_point, view_point;
    };
    const Case cases[] = {
        {{1152, 608}, {1152, 608}, {0, 0, 1152, 608}, 1, {100, 50}, {100, 50}},
        // Room for twice the view: whole pixels, centred.
        {{2400, 1300}, {2400, 1300}, {48, 42, 2304, 1216}, 2, {48, 42}, {0, 0}},
        // Wider than 1x but short of 2x: stays at 1x with bars all round.
        {{1500, 700}, {1500, 700}, {174, 46, 1152, 608}, 1, {174 + 576, 46 + 304}, {576, 304}},
        // Smaller than the view: the largest scale that keeps the aspect, bars top and bottom.
        {{576, 400}, {576, 400}, {0, 48, 576, 304}, 0.5, {288, 48 + 152}, {576, 304}},
        // A high-density display: window units are two output pixels.
        {{1152, 608}, {2304, 1216}, {0, 0, 2304, 1216}, 2, {10, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        ViewFit fit = ViewFit::compute(c.window, c.output);
        EXPECT_EQ(fit.dest, c.dest);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        Vec2 p = fit.to_view(c.window_point);
        EXPECT_NEAR(p.x, c.view_point.x, 1e-9);
        EXPECT_NEAR(p.y, c.view_point.y, 1e-9);
    }
    ViewFit half = ViewFit::compute({576, 400}, {576, 400});
    EXPECT_EQ(half.to_view_delta({3, -4}), (Vec2{6, -8}));
}
