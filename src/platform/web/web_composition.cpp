#include "platform/web/web_composition.h"

#include <algorithm>
#include <cmath>

#include "game_config.h"

Host::TouchLayout WebComposition::checked(const std::array<double, 6>& values) {
    Host::TouchLayout layout{values[0], values[1], values[2], values[3], values[4], values[5]};
    // Only sizes a page can mean: anything else is the usual layout.
    for (double v : values) {
        if (!(v >= 0.0 && v <= 4.0 * VIEW_WIDTH))
            return {};
    }
    if (layout.button <= 0.0)
        return {};
    if (layout.below <= 0.0)
        return layout.below_width == 0.0 ? layout : Host::TouchLayout{};
    // Upright: no column beside the view, and an area under it, within the view's width,
    // that holds the pad and, two gaps right of it, a column of buttons.
    const double pad = 3.0 * layout.button + 2.0 * layout.gap + 2.0 * layout.margin;
    if (layout.left != 0.0 || layout.below < pad || layout.below > 4.0 * VIEW_HEIGHT ||
        layout.below_width > VIEW_WIDTH ||
        layout.below_width < pad + 2.0 * layout.gap + layout.button)
        return {};
    return layout;
}

bool WebComposition::update(const Host::TouchLayout& layout, bool buttons_shown, double offset) {
    Kind next = Kind::VIEW;
    if (layout.is_upright())
        next = buttons_shown ? Kind::BOARD : Kind::COLUMN;
    const double next_offset = next == Kind::VIEW     ? offset
                               : next == Kind::COLUMN ? -COLUMN_LEFT
                                                      : 0.0;
    if (next == _kind && layout == _layout && next_offset == _offset)
        return false;
    _kind = next;
    _layout = layout;
    _offset = next_offset;
    _canvas_size = {VIEW_WIDTH + layout.left, VIEW_HEIGHT};
    _top = 0.0;
    if (next == Kind::COLUMN) {
        // The board's room at the column's scale, in whole pixels.
        const double board_height = VIEW_HEIGHT + STATISTICS_BAND + layout.below;
        const double height =
            std::max(VIEW_HEIGHT, std::floor(board_height * COLUMN_WIDTH / layout.below_width));
        _canvas_size = {COLUMN_WIDTH, height};
        _top = std::floor((height - VIEW_HEIGHT) / 2.0);
    } else if (next == Kind::BOARD) {
        using namespace GameConfig;
        const double dungeon = double(GAMEPLAY_WIDTH * TILE_SIZE);
        const double row = double(TILE_SIZE);
        const double sidebar = double((GRID_WIDTH - SIDEBAR_WIDTH + 1) * TILE_SIZE);
        const double piece = VIEW_WIDTH - sidebar;
        const double band_top = VIEW_HEIGHT + (STATISTICS_BAND - 3.0 * row) / 2.0;
        _parts[0] = {{0.0, 0.0, dungeon, VIEW_HEIGHT}, {0.0, 0.0}};
        for (size_t i = 0; i < 3; ++i) {
            const double k = double(i);
            // Lined up with the message row's text, one cell in.
            _parts[1 + i] = {{sidebar, row * (1.0 + 3.0 * k), piece, 3.0 * row},
                             {row + piece * k, band_top}};
        }
        _parts[4] = {{0.0, VIEW_HEIGHT, layout.below_width, layout.below},
                     {0.0, VIEW_HEIGHT + STATISTICS_BAND}};
        _canvas_size = {layout.below_width, VIEW_HEIGHT + STATISTICS_BAND + layout.below};
    }
    return true;
}

const char* WebComposition::name() const {
    switch (_kind) {
        case Kind::BOARD:
            return "board";
        case Kind::COLUMN:
            return "column";
        case Kind::VIEW:
            break;
    }
    return "view";
}

Vec2 WebComposition::to_view(const Vec2& p) const {
    if (_kind != Kind::BOARD)
        return {p.x - _offset, p.y - _top};
    for (const Part& part : _parts) {
        const Rect on_canvas{part.canvas.x, part.canvas.y, part.view.w, part.view.h};
        if (on_canvas.contains(p))
            return {part.view.x + p.x - part.canvas.x, part.view.y + p.y - part.canvas.y};
    }
    // Off every piece (a finger dragged off the canvas): above the band the dungeon's
    // mapping, below it the button area's.
    if (p.y < VIEW_HEIGHT)
        return p;
    const Part& area = button_area();
    if (p.y >= area.canvas.y)
        return {p.x - area.canvas.x + area.view.x, p.y - area.canvas.y + area.view.y};
    return {-VIEW_WIDTH, -VIEW_HEIGHT};
}
