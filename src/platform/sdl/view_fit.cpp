#include "platform/sdl/view_fit.h"

#include <algorithm>
#include <cmath>

ViewFit ViewFit::compute(Vec2 window, Vec2 output) {
    ViewFit fit;
    if (window.x <= 0 || window.y <= 0 || output.x <= 0 || output.y <= 0)
        return fit;
    fit.pixels_per_window_unit = output.x / window.x;
    double exact = std::min(output.x / VIEW_WIDTH, output.y / VIEW_HEIGHT);
    double whole = std::floor(exact);
    fit.scale = whole >= 1.0 ? whole : exact;
    double w = VIEW_WIDTH * fit.scale;
    double h = VIEW_HEIGHT * fit.scale;
    fit.dest = {std::floor((output.x - w) / 2.0), std::floor((output.y - h) / 2.0), w, h};
    return fit;
}

Vec2 ViewFit::to_view(Vec2 window_point) const {
    return {(window_point.x * pixels_per_window_unit - dest.x) / scale,
            (window_point.y * pixels_per_window_unit - dest.y) / scale};
}

Vec2 ViewFit::to_view_delta(Vec2 window_delta) const {
    return {window_delta.x * pixels_per_window_unit / scale,
            window_delta.y * pixels_per_window_unit / scale};
}
