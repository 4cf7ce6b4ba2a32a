/*
 * Places the fixed-size view in the output and maps window positions back to it. compute() picks
 * the scale and a centred rectangle of whole pixels; the two mappings divide by that same
 * rectangle, so pointer and picture agree.
 */
#include "platform/sdl/view_fit.h"

#include <algorithm>
#include <cmath>

namespace {
// Ratios that are whole but for rounding (1920 / 1152 * 1152) count as whole.
constexpr double SLACK = 1e-9;
}  // namespace

ViewFit ViewFit::compute(Vec2 window, Vec2 output, bool integer_only) {
    ViewFit fit;
    // An empty size returns the default fit, whose dest is not empty, so no division here or in
    // the mappings meets a zero.
    if (window.x <= 0 || window.y <= 0 || output.x <= 0 || output.y <= 0)
        return fit;
    fit.pixels_per_window_unit = output.x / window.x;
    const double exact = std::min(output.x / VIEW_WIDTH, output.y / VIEW_HEIGHT);
    const double whole = std::floor(exact + SLACK);
    // For a 2560 x 1440 output, exact is about 2.22: the scale stays there with prescale 2 and a
    // 2560 x 1351 dest, or becomes 2 with integer_only and a 2304 x 1216 dest.
    fit.scale = integer_only && whole >= 1.0 ? whole : exact;
    if (std::abs(fit.scale - whole) < SLACK)
        fit.scale = whole;
    else if (fit.scale > 1.0)
        fit.prescale = static_cast<int>(whole);
    // Whole output pixels, so the picture's edges stay sharp; the pointer maps through them.
    const double w = std::min(output.x, std::floor(VIEW_WIDTH * fit.scale + SLACK));
    const double h = std::min(output.y, std::floor(VIEW_HEIGHT * fit.scale + SLACK));
    fit.dest = {std::floor((output.x - w) / 2.0), std::floor((output.y - h) / 2.0), w, h};
    return fit;
}

Vec2 ViewFit::to_view(Vec2 window_point) const {
    return {(window_point.x * pixels_per_window_unit - dest.x) * VIEW_WIDTH / dest.w,
            (window_point.y * pixels_per_window_unit - dest.y) * VIEW_HEIGHT / dest.h};
}

// A movement has no origin, so the bars' offset is left out.
Vec2 ViewFit::to_view_delta(Vec2 window_delta) const {
    return {window_delta.x * pixels_per_window_unit * VIEW_WIDTH / dest.w,
            window_delta.y * pixels_per_window_unit * VIEW_HEIGHT / dest.h};
}
