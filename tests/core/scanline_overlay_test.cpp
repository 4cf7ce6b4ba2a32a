/*
 * Checks the stripes a ScanlineOverlay paints and its redraw flag: reading the flag clears it, and
 * refresh() after a view change raises it again before the next draw.
 */
#include "scanline_overlay.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace {

TEST(ScanlineOverlay, StripesEveryFourPixelsAtFortyPercentBlack) {
    FakeHost host;
    ScanlineOverlay layer(host);
    EXPECT_TRUE(layer.take_redraw_request());  // painted when first attached
    EXPECT_FALSE(layer.take_redraw_request());
    RecordingCanvas canvas;
    layer.draw(canvas);
    ASSERT_EQ(canvas.ops.size(), 152u);
    for (size_t i = 0; i < canvas.ops.size(); ++i) {
        EXPECT_EQ(canvas.ops[i].kind, DrawOp::FILL);
        EXPECT_EQ(canvas.ops[i].rect, (Rect{0, 4.0 * double(i), 1152, 2}));
        EXPECT_EQ(canvas.ops[i].color, (Color{0, 0, 0, 0.4}));
    }
    host.view = {640, 10};
    layer.refresh();
    EXPECT_TRUE(layer.take_redraw_request());
    canvas.ops.clear();
    layer.draw(canvas);
    // A height of 10 gives stripes at 0, 4 and 8; the next, at 12, would start below the view.
    ASSERT_EQ(canvas.ops.size(), 3u);  // y = 0, 4, 8
    EXPECT_EQ(canvas.ops[2].rect, (Rect{0, 8, 640, 2}));
}

}  // namespace
