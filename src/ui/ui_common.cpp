/*
 * Lays out, hit-tests, steers and paints the button lists that menus share. The layout functions
 * turn a count into one rectangle per entry, and an entry's index there is also its selection
 * index and the argument given to `execute`. An input event passes through `apply_list_event`,
 * which moves the selection or names the outcome, and then `route_list_event`, which redraws,
 * executes or reports a release outside. `OptionOverlay` binds that route to its own selection and
 * redraw request.
 */
#include "ui/ui_common.h"

#include <cctype>
#include <cmath>

namespace Ui {

// Swings between a - b and a + b, one full turn every 2 * pi / k of `anim_time`.
double pulse(double a, double b, double k, double anim_time) {
    return a + b * std::sin(k * anim_time);
}

double selection_pulse(double anim_time) {
    // Runs from 0.2 to 1.0, so an outline that takes it as alpha dims but never vanishes.
    return pulse(0.6, 0.4, 4.0, anim_time);
}

bool is_touch_layout(const Host& host) {
    // The button size doubles as the switch: zero means the ordinary layout.
    return host.touch_layout().button > 0.0;
}

std::string target_name(std::string_view label) {
    std::string name(label);
    // `tolower` is undefined for negative values, hence the cast to unsigned char first. "MAGIC
    // MAP" becomes "magic_map".
    for (char& c : name)
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

nlohmann::json targets_json(const std::vector<TapTarget>& targets) {
    // Made an array explicitly, so that no targets give [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (const TapTarget& target : targets) {
        out.push_back({{"name", target.name},
                       {"x", target.rect.x},
                       {"y", target.rect.y},
                       {"w", target.rect.w},
                       {"h", target.rect.h}});
    }
    return out;
}

bool LayoutWatch::changed(const Host& host) {
    const Host::TouchLayout now = host.touch_layout();
    // The first call has nothing to compare with and reports no change. Each call stores what it
    // saw, so one change is reported once.
    const bool changed = _seen && !(now == _layout);
    _seen = true;
    _layout = now;
    return changed;
}

// The column is fixed: unlike the other layouts it takes no view size, and only the count, top and
// height vary it.
std::vector<Rect> touch_button_rects(int64_t count, double top, double height) {
    std::vector<Rect> rects;
    for (int64_t i = 0; i < count; ++i) {
        rects.push_back({TOUCH_BUTTON_LEFT, top + static_cast<double>(i) * (height + TOUCH_GAP),
                         TOUCH_BUTTON_WIDTH, height});
    }
    return rects;
}

namespace {

std::vector<Rect> button_column(Vec2 view_size, int64_t count, double spacing, double first_top) {
    std::vector<Rect> rects;
    // The side margin is the total for both sides; what `BUTTON_LEFT` doesn't use of it is left on
    // the right.
    const double width = view_size.x - BUTTON_SIDE_MARGIN;
    for (int64_t i = 0; i < count; ++i) {
        const double top = first_top + static_cast<double>(i) * (BUTTON_HEIGHT + spacing);
        rects.push_back({BUTTON_LEFT, top, width, BUTTON_HEIGHT});
    }
    return rects;
}

double block_height(int64_t count, double spacing) {
    // Without this an empty column would measure minus one spacing and shift the callers' first
    // top. Otherwise n buttons have n - 1 gaps: four with a spacing of 15 add 45.
    if (count <= 0)
        return 0.0;
    const auto n = static_cast<double>(count);
    return BUTTON_HEIGHT * n + spacing * (n - 1.0);
}

}  // namespace

std::vector<Rect> centered_button_rects(Vec2 view_size, int64_t count, double spacing,
                                        double offset) {
    // A positive offset moves the centred block down. A block taller than the view starts above
    // its top edge when the offset is zero.
    const double first_top = (view_size.y - block_height(count, spacing)) / 2.0 + offset;
    return button_column(view_size, count, spacing, first_top);
}

std::vector<Rect> bottom_button_rects(Vec2 view_size, int64_t count, double spacing,
                                      double bottom_margin) {
    // The last button's lower edge stays at the margin, so more buttons grow the column upwards.
    const double first_top = view_size.y - bottom_margin - block_height(count, spacing);
    return button_column(view_size, count, spacing, first_top);
}

Rect shrink(const Rect& rect, double dx, double dy) {
    // Each margin comes off both sides: 50 and 5 make the rectangle 100 narrower and 10 lower.
    // Nothing is clamped, so it must be larger than that.
    return {rect.x + dx, rect.y + dy, rect.w - 2.0 * dx, rect.h - 2.0 * dy};
}

int64_t hit_index(const std::vector<Rect>& rects, Vec2 point) {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return static_cast<int64_t>(i);
    }
    return -1;
}

int64_t wrap_index(int64_t index, int64_t step, int64_t count) {
    if (count <= 0)
        return 0;
    // The remainder of a negative number is negative in C++, so count is added before the second
    // one: index 0, step -1, count 4 gives -1, then 3.
    return ((index + step) % count + count) % count;
}

bool is_choose_event(const InputEvent& event) {
    return event.is_action_press(Action::UI_ACTION) || event.is_key_down(Key::SPACE) ||
           event.is_key_down(Key::ENTER);
}

ListEvent apply_list_event(const InputEvent& event, int64_t& selected, int64_t count) {
    if (event.is_action_press(Action::UI_UP)) {
        selected = wrap_index(selected, -1, count);
        return ListEvent::MOVED;
    }
    if (event.is_action_press(Action::UI_DOWN)) {
        selected = wrap_index(selected, 1, count);
        return ListEvent::MOVED;
    }
    if (is_choose_event(event))
        return ListEvent::CHOSEN;
    if (event.is_left_release())
        return ListEvent::RELEASED;
    return ListEvent::NONE;
}

bool route_list_event(const InputEvent& event, int64_t& selected, const std::vector<Rect>& rects,
                      const Callback& redraw, const std::function<void(int64_t)>& execute) {
    // The number of rectangles is the wrapping range, so every selectable entry needs one.
    switch (apply_list_event(event, selected, static_cast<int64_t>(rects.size()))) {
        case ListEvent::MOVED:
            call_if_set(redraw);
            return false;
        case ListEvent::CHOSEN:
            // The selection goes out unchecked against the rectangles; the caller keeps it in
            // range.
            execute(selected);
            return false;
        case ListEvent::RELEASED: {
            const int64_t hit = hit_index(rects, event.position);
            // True only here: a release that hit no entry. The caller decides what it means, such
            // as closing the menu.
            if (hit < 0)
                return true;
            // The selection moves before `execute` runs, because a callback may read it in place
            // of its argument, as the spell menu's does.
            if (hit != selected) {
                selected = hit;
                call_if_set(redraw);
            }
            execute(hit);
            return false;
        }
        case ListEvent::NONE:
            return false;
    }
    return false;
}

void draw_rect_border(Canvas& canvas, const Rect& rect, const Color& color, double width) {
    const Vec2 top_left{rect.x, rect.y};
    const Vec2 top_right{rect.x + rect.w, rect.y};
    const Vec2 bottom_right{rect.x + rect.w, rect.y + rect.h};
    const Vec2 bottom_left{rect.x, rect.y + rect.h};
    canvas.draw_line(top_left, top_right, color, width);
    canvas.draw_line(top_right, bottom_right, color, width);
    canvas.draw_line(bottom_right, bottom_left, color, width);
    canvas.draw_line(bottom_left, top_left, color, width);
}

void draw_backdrop(Canvas& canvas, Vec2 view_size, const Color& background, const Color& frame,
                   bool touch) {
    canvas.fill_rect({0.0, 0.0, view_size.x, view_size.y}, background);
    const Rect inner = touch ? TOUCH_FRAME
                             : Rect{FRAME_INSET, FRAME_INSET, view_size.x - 2.0 * FRAME_INSET,
                                    view_size.y - 2.0 * FRAME_INSET};
    draw_rect_border(canvas, inner, frame, BORDER_WIDTH);
}

double centered_baseline(Canvas& canvas, const Font& font, int size, double top, double height) {
    const double cap = canvas.font_metrics(font, size).cap_height;
    // Centres the capitals, not the descenders: with height 50 and capitals 20 high the baseline
    // is 35 below top, leaving 15 above and below. Rounded down to a whole unit.
    return std::floor(top + (height + cap) / 2.0);
}

void draw_label(Canvas& canvas, const Font& font, std::string_view text, const Rect& rect, int size,
                const Color& color) {
    draw_text_centered_in(canvas, font, text, rect.x, rect.w,
                          centered_baseline(canvas, font, size, rect.y, rect.h), size, color);
}

void draw_text_centered_in(Canvas& canvas, const Font& font, std::string_view text, double left,
                           double width, double baseline_y, int size, const Color& color) {
    const Vec2 extent = canvas.measure_text(font, text, size);
    canvas.draw_text(font, text, {left + (width - extent.x) / 2.0, baseline_y}, size, color);
}

// Appends to `lines` without clearing it. The entries are views into `text`, whose characters must
// outlive them.
void wrap_text(Canvas& canvas, const Font& font, std::string_view text, int size, double width,
               std::vector<std::string_view>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        // The longest run of whole words from `start` that fits.
        size_t end = text.size();
        if (canvas.measure_text(font, text.substr(start), size).x > width) {
            size_t fit = std::string_view::npos;
            for (size_t space = text.find(' ', start); space != std::string_view::npos;
                 space = text.find(' ', space + 1)) {
                if (canvas.measure_text(font, text.substr(start, space - start), size).x > width)
                    break;
                fit = space;
            }
            // Not even the first word fits: it gets a line of its own and overruns the width,
            // since words are never split.
            if (fit == std::string_view::npos)
                fit = text.find(' ', start);
            end = fit == std::string_view::npos ? text.size() : fit;
        }
        // A leading space can be the only break that fits, which would give an empty line.
        // Skipping the spaces below still moves `start` on, so the loop ends.
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
}

void draw_text_centered(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
                        double baseline_y, int size, const Color& color) {
    draw_text_centered_in(canvas, font, text, 0.0, view_size.x, baseline_y, size, color);
}

void draw_title(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
                const Color& color, double baseline_y) {
    draw_text_centered(canvas, font, text, view_size, baseline_y, TITLE_SIZE, color);
}

void draw_hint(Canvas& canvas, const Font& font, std::string_view text, Vec2 view_size,
               bool touch) {
    draw_text_centered(canvas, font, text, view_size, view_size.y - HINT_BOTTOM_OFFSET,
                       touch ? TOUCH_TEXT : HINT_SIZE, DIM_GRAY);
}

ButtonStyle button_style(const ButtonPalette& palette, bool selected, bool hovered,
                         double anim_time) {
    ButtonStyle style;
    // Hovering shares the selection's background but not its pulsing outline or white label, so
    // the two stay distinct when the pointer rests on another button.
    style.background = selected || hovered ? palette.light_background : palette.plain_background;
    if (selected) {
        style.outline = palette.highlight.with_alpha(selection_pulse(anim_time));
        style.label = Colors::WHITE;
    } else {
        style.outline = palette.outline;
        style.label = Colors::LIGHT_GRAY;
    }
    return style;
}

void draw_button_frame(Canvas& canvas, const Rect& rect, const ButtonStyle& style) {
    // Filled first, or the background would cover the inner part of the border.
    canvas.fill_rect(rect, style.background);
    draw_rect_border(canvas, rect, style.outline, BORDER_WIDTH);
}

void draw_button(Canvas& canvas, const Font& font, const Rect& rect, const ButtonStyle& style,
                 std::string_view label) {
    draw_button_frame(canvas, rect, style);
    draw_label(canvas, font, label, rect, LABEL_SIZE, style.label);
}

void OptionOverlay::_become_open() {
    // The state is set before the calls out, so whatever they trigger already finds the menu open
    // at its first entry.
    is_open_state = true;
    selected_index = 0;
    _actions->hide_touch_controls();
    _request_redraw();
}

void OptionOverlay::_become_closed(bool reset_selection) {
    is_open_state = false;
    // Opening resets the selection anyway, so keeping it only matters while the menu is closed,
    // for instance in `dump_state`.
    if (reset_selection)
        selected_index = 0;
    _actions->show_touch_controls();
    _request_redraw();
}

bool OptionOverlay::_route_list_event(const InputEvent& event, const std::vector<Rect>& rects,
                                      const std::function<void(int64_t)>& execute) {
    // `selected_index` goes by reference, so it is already updated when the redraw or `execute`
    // runs.
    return route_list_event(
        event, selected_index, rects, [this] { _request_redraw(); }, execute);
}

nlohmann::json OptionOverlay::dump_state() const {
    return {{"open", is_open_state}, {"selected_index", selected_index}};
}

}  // namespace Ui
