#pragma once

#include "platform/types.h"

// Where the 1152 x 608 view lies in the window: an integer scale where one fits, otherwise the
// largest scale that keeps the aspect ratio, centred with black bars.
struct ViewFit {
    static constexpr int VIEW_WIDTH = 1152;
    static constexpr int VIEW_HEIGHT = 608;

    // `window` in window coordinates (events), `output` in drawable pixels (may differ on
    // high-density displays).
    static ViewFit compute(Vec2 window, Vec2 output);

    Rect dest{0, 0, VIEW_WIDTH, VIEW_HEIGHT};  // in output pixels
    double scale = 1.0;                        // output pixels per view pixel
    double pixels_per_window_unit = 1.0;

    // A point in window coordinates to view pixels.
    Vec2 to_view(Vec2 window_point) const;
    // A movement in window coordinates to view pixels.
    Vec2 to_view_delta(Vec2 window_delta) const;
};
