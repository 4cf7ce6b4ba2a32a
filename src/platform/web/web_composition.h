#pragma once

#include <array>
#include <cstddef>

#include "platform/host.h"
#include "platform/types.h"

// How the page's canvas shows the 1152 x 608 view, and how a point on the canvas maps back.
// VIEW: the view whole, `offset` canvas px right of the canvas's left edge (a touch column
// beside it in landscape). Upright: BOARD while the game's buttons show (the message row and
// the dungeon, the sidebar's statistics in a band under them, then the area with every
// button); COLUMN otherwise (the title, an overlay, a page), the view's centred column alone,
// in the middle of a canvas as tall as the board's.
// Plain C++ (no browser calls), so it is tested natively.
class WebComposition {
  public:
    enum class Kind { VIEW, BOARD, COLUMN };
    static constexpr double VIEW_WIDTH = 1152.0;
    static constexpr double VIEW_HEIGHT = 608.0;
    // The sidebar's rows 1 to 9, three pieces of three rows side by side, in a band this tall.
    static constexpr double STATISTICS_BAND = 128.0;
    static constexpr double COLUMN_LEFT = 256.0;
    static constexpr double COLUMN_WIDTH = 640.0;
    // A piece of a view-sized picture and where it lies on the canvas, unscaled.
    struct Part {
        Rect view;
        Vec2 canvas;
    };
    // BOARD's pieces: the message row and the dungeon, three of statistics, the button area
    // (always last).
    static constexpr size_t BOARD_PARTS = 5;

    // The page's touch layout (button, gap, margin, left, below, below_width in view px) as
    // the back end may use it: a value no page can mean, or an upright area that cannot hold
    // the pad and a column of buttons beside it, gives the usual layout.
    static Host::TouchLayout checked(const std::array<double, 6>& values);

    // The composition for `layout` (already checked) while the game's buttons do or do not
    // show; `offset` is VIEW's. True when anything changed.
    bool update(const Host::TouchLayout& layout, bool buttons_shown, double offset);

    Kind kind() const { return _kind; }
    const char* name() const;
    // The view's offset on the canvas in VIEW and COLUMN (0 for BOARD).
    double offset() const { return _offset; }
    // How far down the canvas the view lies: COLUMN's canvas fills the window's height (a
    // tap above or below the column is a tap outside the menu), with the column in the middle.
    double top() const { return _top; }
    // The canvas in canvas px: BOARD's and COLUMN's own; VIEW's is the page's to choose.
    Vec2 canvas_size() const { return _canvas_size; }
    const std::array<Part, BOARD_PARTS>& board_parts() const { return _parts; }
    const Part& button_area() const { return _parts[BOARD_PARTS - 1]; }

    // A point on the canvas in view px; a point on no piece of the board's statistics band
    // lies on nothing of the view (far outside it).
    Vec2 to_view(const Vec2& canvas_point) const;

  private:
    Kind _kind = Kind::VIEW;
    Host::TouchLayout _layout;
    double _offset = 0.0;
    double _top = 0.0;
    Vec2 _canvas_size{VIEW_WIDTH, VIEW_HEIGHT};
    std::array<Part, BOARD_PARTS> _parts{};
};
