#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "ui/game_actions.h"
#include "ui/overlay.h"

// What the full-view overlays share: the button layout, the four-line border, the title and
// hint lines, the selection pulse and the option-list input rules. The game screen's overlays
// and the title screen's pages all draw through these, so they look and behave alike.
namespace Ui {

inline constexpr const char* FONT_PATH = "fonts/alagard.ttf";

// The view every layout assumes until a first paint says otherwise.
inline constexpr Vec2 DEFAULT_VIEW_SIZE{1152.0, 608.0};

inline constexpr double FRAME_INSET = 20.0;
inline constexpr double BORDER_WIDTH = 3.0;
inline constexpr double BUTTON_LEFT = 50.0;
inline constexpr double BUTTON_SIDE_MARGIN = 100.0;  // the view's width less this is a button's
inline constexpr double BUTTON_HEIGHT = 100.0;
inline constexpr int TITLE_SIZE = 48;
inline constexpr double TITLE_BASELINE = 100.0;
inline constexpr int LABEL_SIZE = 32;
inline constexpr int HINT_SIZE = 18;
inline constexpr double HINT_BOTTOM_OFFSET = 40.0;

// A small touch screen's layout: everything to read or tap lies in this centred column of the
// view (the part a phone held upright shows), every tap target is at least TOUCH_TARGET square
// with TOUCH_GAP between two, and text to read is at least TOUCH_TEXT px. On a phone's screen
// that makes a target at least 48 CSS px and the text at least 12.
inline constexpr Rect TOUCH_COLUMN{256.0, 0.0, 640.0, 608.0};
inline constexpr double TOUCH_TARGET = 96.0;
inline constexpr double TOUCH_GAP = 16.0;
inline constexpr int TOUCH_TEXT = 24;
// The column's frame, a little inside its edges, and the buttons' span inside the frame.
inline constexpr Rect TOUCH_FRAME{TOUCH_COLUMN.x + 6.0, 6.0, TOUCH_COLUMN.w - 12.0,
                                  TOUCH_COLUMN.h - 12.0};
inline constexpr double TOUCH_BUTTON_LEFT = TOUCH_COLUMN.x + 24.0;
inline constexpr double TOUCH_BUTTON_WIDTH = TOUCH_COLUMN.w - 48.0;

// The host asks for the touch layout (its button side is set).
bool is_touch_layout(const Host& host);

// A label as a target's name: lower case, spaces as underscores.
std::string target_name(std::string_view label);
// [{name, x, y, w, h}, ...]
nlohmann::json targets_json(const std::vector<TapTarget>& targets);

// A change of the host's layout between two calls; the first call sees none.
class LayoutWatch {
  public:
    bool changed(const Host& host);

  private:
    bool _seen = false;
    Host::TouchLayout _layout;
};

// X11 "dim gray": not among the shared colours.
inline constexpr Color DIM_GRAY{105.0 / 255, 105.0 / 255, 105.0 / 255, 1.0};

// a + b * sin(k * anim_time): every pulsing highlight.
double pulse(double a, double b, double k, double anim_time);
// The selected button's outline opacity: 0.6 + 0.4 * sin(4 * anim_time).
double selection_pulse(double anim_time);

using Callback = std::function<void()>;

// Calls a callback only when one was handed over.
template <typename Signature, typename... Args>
void call_if_set(const std::function<Signature>& callback, Args&&... args) {
    if (callback)
        callback(std::forward<Args>(args)...);
}

// `count` buttons of the full width (x 50, view width - 100 wide, 100 tall), `spacing` apart,
// the block centred vertically and moved down by `offset`.
std::vector<Rect> centered_button_rects(Vec2 view_size, int64_t count, double spacing,
                                        double offset);
// The same buttons with the block's bottom `bottom_margin` above the view's bottom.
std::vector<Rect> bottom_button_rects(Vec2 view_size, int64_t count, double spacing,
                                      double bottom_margin);
// The touch layout's buttons: `count` of them across the column, `height` tall and TOUCH_GAP
// apart, the first at `top`.
std::vector<Rect> touch_button_rects(int64_t count, double top, double height = TOUCH_TARGET);
// A rectangle moved in by `dx` on the left and right and by `dy` at the top and bottom.
Rect shrink(const Rect& rect, double dx, double dy);
// Index of the first rectangle that contains the point, or -1.
int64_t hit_index(const std::vector<Rect>& rects, Vec2 point);

// (index + step) wrapped into [0, count).
int64_t wrap_index(int64_t index, int64_t step, int64_t count);

// What an option list makes of an event, before its own pointer rules.
enum class ListEvent {
    NONE,      // nothing for the list
    MOVED,     // the selection moved; the caller requests a redraw
    CHOSEN,    // execute the selected option
    RELEASED,  // a left-button release: the caller tests its rectangles
};
// "ui_up" / "ui_down" presses move `selected` with wrap-around (auto-repeats do not);
// a "ui_action" press or a key-down of Space or Enter (repeats included) chooses.
ListEvent apply_list_event(const InputEvent& event, int64_t& selected, int64_t count);
bool is_choose_event(const InputEvent& event);
// The whole option-list rule: moves ask for a redraw, choosing executes the selection, and a
// left release inside one of `rects` (one per option, in order) selects it (a redraw when it
// changes) and executes it. Returns true for a left release inside no rectangle, whose
// meaning is the caller's own.
bool route_list_event(const InputEvent& event, int64_t& selected, const std::vector<Rect>& rects,
                      const Callback& redraw, const std::function<void(int64_t)>& execute);

// Outlines with four lines centred on the edges: top left to right, right top to bottom,
// bottom right to left, left bottom to top.
void draw_rect_border(Canvas& canvas, const Rect& rect, const Color& color, double width);

// The opaque background and the 3-px frame 20 px inside the view's edges; in the touch layout
// the frame goes round the column (TOUCH_FRAME) instead.
void draw_backdrop(Canvas& canvas, Vec2 view_size, const Color& background, const Color& frame,
                   bool touch = false);

// The baseline, on a whole pixel, that centres a line's capitals between `top` and
// `top + height`: text that belongs to a row, a cell or a button sits inside it.
double centered_baseline(Canvas& canvas, const Font& font, int size, double top, double height);
// Text centred both ways in `rect`, its capitals on the middle.
void draw_label(Canvas& canvas, const Font& font, std::string_view text, const Rect& rect, int size,
                const Color& color);
// Text centred between `left` and `left + width`, at the given baseline.
void draw_text_centered_in(Canvas& canvas, const Font& font, std::string_view text, double left,
                           double width, double baseline_y, int size, const Color& color);
// The text split at spaces into lines no wider than `width` at `size` (a word wider than that
// stands alone), appended to `lines` as views into `text`.
void wrap_text(Canvas& canvas, const Font& font, std::string_view text, int size, double width,
               std::vector<std::string_view>& lines);
// Text centred across the whole view width.
void draw_text_centered(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
                        double baseline_y, int size, const Color& color);
// The title at size 48, centred (baseline 100 unless told).
void draw_title(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
                const Color& color, double baseline_y = TITLE_BASELINE);
// The dim grey hint at size 18 (TOUCH_TEXT in the touch layout), centred, baseline 40 px above
// the bottom.
void draw_hint(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
               bool touch = false);

struct ButtonStyle {
    Color background;
    Color outline;
    Color label;
};
// The look of an option button from its state. `highlight` is the selection colour whose
// alpha pulses; selected or hovered buttons get the lighter background.
struct ButtonPalette {
    Color plain_background;
    Color light_background;
    Color outline;
    Color highlight;
};
ButtonStyle button_style(const ButtonPalette& palette, bool selected, bool hovered,
                         double anim_time);

// Background fill, 3-px border, then the label at size 32 centred both ways (draw_label).
void draw_button(Canvas& canvas, const Font& font, const Rect& rect, const ButtonStyle& style,
                 std::string_view label);
// The fill and border only, for buttons with their own text lines.
void draw_button_frame(Canvas& canvas, const Rect& rect, const ButtonStyle& style);

// Visibility and selection shared by the option-list overlays. open() selects the first
// option, hides the touch controls and asks for a redraw; close() shows them again; both ask
// for a redraw. Subclasses add their own input rules and look.
class OptionOverlay : public Overlay {
  public:
    // The game's actions this overlay calls; until set, none (every action does nothing).
    void set_actions(GameActions& actions) { _actions = &actions; }
    bool is_open() const { return is_open_state; }
    // Stops showing, shows the touch controls, asks for a redraw; the selection stays.
    void close() { _become_closed(false); }
    Vec2 last_viewport_size() const { return _last_viewport_size; }

    bool is_showing() const override { return is_open_state; }
    void handle_back(const InputEvent& /*event*/) override { close(); }
    // {open, selected_index}
    nlohmann::json dump_state() const override;

    bool is_open_state = false;
    int64_t selected_index = 0;

  protected:
    void _become_open();
    void _become_closed(bool reset_selection);
    void _request_redraw() const { _actions->request_redraw(); }
    // route_list_event on this overlay's selection, asking the game for the redraws.
    bool _route_list_event(const InputEvent& event, const std::vector<Rect>& rects,
                           const std::function<void(int64_t)>& execute);

    GameActions* _actions = &no_actions();
    Vec2 _last_viewport_size = DEFAULT_VIEW_SIZE;
};

}  // namespace Ui
