#pragma once

#include "platform/types.h"

// Where the 1152 x 608 view lies in the window: the largest rectangle of its aspect that fits,
// centred with black bars. With `integer_only`, a whole-number scale wherever one fits (sharp
// pixels, wider bars).
struct ViewFit {
    static constexpr int VIEW_WIDTH = 1152;
    static constexpr int VIEW_HEIGHT = 608;

    // `window` in window coordinates (events), `output` in drawable pixels (may differ on
    // high-density displays).
    static ViewFit compute(Vec2 window, Vec2 output, bool integer_only = false);

    Rect dest{0, 0, VIEW_WIDTH, VIEW_HEIGHT};  // in output pixels, whole ones
    double scale = 1.0;                        // output pixels per view pixel
    double pixels_per_window_unit = 1.0;
    // Between whole factors above 1, the view is first enlarged by this whole factor with
    // nearest sampling (sharp pixels) and then smoothed to `dest`; 0 where it is drawn straight
    // to `dest` (a whole scale, or a smaller one).
    int prescale = 0;

    // A point in window coordinates to view pixels.
    Vec2 to_view(Vec2 window_point) const;
    // A movement in window coordinates to view pixels.
    Vec2 to_view_delta(Vec2 window_delta) const;
};
