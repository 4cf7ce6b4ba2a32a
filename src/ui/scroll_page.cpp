/*
 * Provides the scrolling, painting and closing shared by text pages, while subclasses supply the
 * content and its height. Input changes scroll_offset through _set_scroll(), which clamps it to
 * max_scroll; draw() recomputes that limit for the current view and clamps again. Touch drags also
 * leave timed samples, from which a release may start a glide that update() carries on. The sample
 * times come from _clock, so update() has to be called regularly for flicks to be measured.
 */
#include "ui/scroll_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace {
constexpr size_t MAX_HEADING_LENGTH = 19;

constexpr Color TRACK_COLOR{0.35, 0.22, 0.1, 0.3};
constexpr Color THUMB_COLOR{0.35, 0.22, 0.1, 0.75};
constexpr Color CLOSE_BACKGROUND{0.45, 0.3, 0.16, 0.9};
constexpr Color CLOSE_BACKGROUND_HOVER{0.7, 0.55, 0.33, 0.95};
constexpr Color CLOSE_LABEL{0.95, 0.9, 0.78, 1.0};
constexpr Color CLOSE_LABEL_HOVER{0.2, 0.12, 0.05, 1.0};
constexpr Color CLOSE_BORDER{0.3, 0.18, 0.08, 1.0};
constexpr double CLOSE_BORDER_WIDTH = 2;
// A flick: a finger leaving the page faster than this, its last drag this recent, sets the page
// gliding; the glide loses speed with this time constant and stops below the last speed.
constexpr double FLICK_MIN_SPEED = 300;        // view px a second
constexpr double FLICK_RECENT = 0.1;           // seconds
constexpr double FLICK_MAX_SPEED = 6000;       // view px a second
constexpr double GLIDE_TIME_CONSTANT = 0.325;  // seconds
constexpr double GLIDE_STOP_SPEED = 20;        // view px a second
}  // namespace

// Sorts a line by its form alone: up to 19 characters without a lower-case letter make a heading.
// "MESSAGE LOG" is a heading, "Message log" is body text, and a longer line in capitals is body
// text too. The marker is compared before length and case, so its spelling cannot turn it into
// either.
LineKind line_kind(std::string_view line) {
    if (line.empty())
        return LineKind::BLANK;
    if (line == MONSTER_GRID_MARKER)
        return LineKind::MARKER;
    if (line.size() > MAX_HEADING_LENGTH)
        return LineKind::BODY;
    for (char c : line) {
        // The cast matters because islower() is undefined for negative values, which a plain char
        // can hold for bytes outside ASCII.
        if (std::islower(static_cast<unsigned char>(c)))
            return LineKind::BODY;
    }
    return LineKind::HEADING;
}

ScrollPage::ScrollPage(Host& host, double line_height)
    : parchment_texture(host.resources().load_texture("assets/parchment.png")),
      _host(host),
      _font(host.resources().load_font(Ui::FONT_PATH)),
      _line_height(line_height) {}

void ScrollPage::set_callbacks(std::function<void()> close_cb, std::function<void()> redraw_cb) {
    _close_callback = std::move(close_cb);
    _redraw_callback = std::move(redraw_cb);
}

void ScrollPage::open() {
    is_open_state = true;
    // max_scroll is left as it was, so until the next draw() scrolling is limited by the earlier
    // value. A subclass that wants to start elsewhere must move the offset after this call.
    scroll_offset = 0;
    is_dragging = false;
    glide_speed = 0;
    _drag_count = 0;
    _request_redraw();
}

void ScrollPage::close() {
    is_open_state = false;
    is_dragging = false;
    glide_speed = 0;
    Ui::call_if_set(_close_callback);
    _request_redraw();
}

void ScrollPage::handle_input(const InputEvent& event) {
    if (!is_open_state)
        return;
    if (event.is_key_down(Key::ESCAPE)) {
        close();
        return;
    }
    // Any other input stops a glide; a touch holds the page where it is.
    if (event.type != InputType::POINTER_MOTION && event.type != InputType::TOUCH_DRAG)
        glide_speed = 0;
    if (_scroll_by_key(event))
        return;
    if (event.type == InputType::WHEEL_UP || event.type == InputType::WHEEL_DOWN) {
        double step = event.type == InputType::WHEEL_UP ? -SCROLL_SPEED : SCROLL_SPEED;
        _set_scroll(scroll_offset + step);
        return;
    }
    if (event.is_left_press()) {
        // Samples of an earlier touch must not count towards the flick of this one.
        _drag_count = 0;
        // A press on the close button starts no drag, so its release counts as a tap however far
        // the pointer moved in between.
        if (get_close_button_rect().contains(event.position))
            return;
        is_dragging = true;
        drag_start_y = event.position.y;
        // The drag is measured from these two values rather than step by step. A press at y 400
        // with offset 100, moved to y 350, gives offset 150; pulling past an end and back returns
        // to the same place.
        drag_start_scroll = scroll_offset;
        return;
    }
    if (event.is_left_release()) {
        bool was_tap =
            !is_dragging || std::abs(event.position.y - drag_start_y) < CLOSE_DRAG_TOLERANCE;
        // A drag that began on the page and happens to end on the close button does not close it,
        // unless it moved less than the tolerance vertically.
        if (was_tap && get_close_button_rect().contains(event.position)) {
            close();
            return;
        }
        is_dragging = false;
        // Only TOUCH_DRAG events leave samples, so a drag made of pointer motion alone ends
        // without a glide.
        _start_glide();
        return;
    }
    if (event.type == InputType::POINTER_MOTION && is_dragging) {
        _set_scroll(drag_start_scroll + (drag_start_y - event.position.y));
        return;
    }
    if (event.type == InputType::TOUCH_DRAG) {
        // A finger moving up has a negative relative y, which raises the offset and brings later
        // content into view.
        _set_scroll(scroll_offset - event.relative.y);
        _note_drag(event.relative.y);
    }
}

void ScrollPage::_note_drag(double dy) {
    if (_drag_count == MAX_DRAG_SAMPLES) {
        // When the buffer is full the oldest sample is rotated to the end and overwritten, so the
        // samples stay in order of time and the last one is the newest.
        std::rotate(_drag_samples.begin(), _drag_samples.begin() + 1, _drag_samples.end());
        --_drag_count;
    }
    _drag_samples[_drag_count++] = {_clock, dy};
}

// The finger's speed over its drags of the last FLICK_RECENT seconds (the frame they came in
// counts as a frame long, so drags within one frame do not make an endless speed).
void ScrollPage::_start_glide() {
    // Taking the count also empties the buffer, so the same samples cannot start a second glide.
    // If the newest is over 0.1 s old, the finger rested before lifting and the page stays put.
    const size_t count = std::exchange(_drag_count, 0);
    if (count == 0 || _clock - _drag_samples[count - 1].time > FLICK_RECENT)
        return;
    double moved = 0;
    double first = _drag_samples[count - 1].time;
    for (size_t i = 0; i < count; ++i) {
        if (_clock - _drag_samples[i].time > FLICK_RECENT)
            continue;
        moved += _drag_samples[i].dy;
        first = std::min(first, _drag_samples[i].time);
    }
    // Three drags of -20 px, the first 0.05 s ago, give 60 / 0.05 = 1200 px a second down the
    // page. If all samples carry the current time, the span is 1/60 s instead of zero: a single
    // -10 px gives 600 and glides, while -4 px gives 240 and does not.
    const double span = std::max(_clock - first, 1.0 / 60.0);
    const double speed = std::clamp(-moved / span, -FLICK_MAX_SPEED, FLICK_MAX_SPEED);
    if (std::abs(speed) >= FLICK_MIN_SPEED)
        glide_speed = speed;
}

void ScrollPage::update(double delta) {
    // The clock runs even while the page is closed or still, since drag samples are timed by it.
    _clock += delta;
    if (!is_open_state || glide_speed == 0 || delta <= 0)
        return;
    const double before = scroll_offset;
    _set_scroll(scroll_offset + glide_speed * delta);
    // The exponential makes the loss of speed independent of the frame rate: after 0.325 s about
    // 37% is left, in however many steps. From 1200 px a second at 60 updates a second, the page
    // glides a little under 400 px.
    glide_speed *= std::exp(-delta / GLIDE_TIME_CONSTANT);
    // An unchanged offset means the clamp has stopped the page at an end, so the glide is over as
    // well.
    if (std::abs(glide_speed) < GLIDE_STOP_SPEED || scroll_offset == before)
        glide_speed = 0;
}

// Keys and the pad scroll as well as the wheel: Up and Down (held, they repeat) a wheel step,
// Page Up, Page Down and Space a view less a line, Home and End to either end.
bool ScrollPage::_scroll_by_key(const InputEvent& event) {
    // Leaving out one line keeps the last line read in view after a page step. The lower bound
    // keeps the step useful in a very low view, where the difference could reach zero or less.
    const double page = std::max(
        SCROLL_SPEED, _content_bottom(_last_viewport_size.y) - CONTENT_MARGIN_TOP - _line_height);
    if (event.type == InputType::ACTION_PRESS && event.action == Action::UI_UP)
        _set_scroll(scroll_offset - SCROLL_SPEED);
    else if (event.type == InputType::ACTION_PRESS && event.action == Action::UI_DOWN)
        _set_scroll(scroll_offset + SCROLL_SPEED);
    else if (event.is_key_down(Key::PAGE_UP))
        _set_scroll(scroll_offset - page);
    else if (event.is_key_down(Key::PAGE_DOWN) || event.is_key_down(Key::SPACE))
        _set_scroll(scroll_offset + page);
    else if (event.is_key_down(Key::HOME))
        _set_scroll(0.0);
    else if (event.is_key_down(Key::END))
        _set_scroll(max_scroll);
    else
        return false;
    return true;
}

void ScrollPage::draw(Canvas& canvas, const Font& draw_font, double anim_time) {
    if (!is_open_state)
        return;
    Vec2 view = _host.view_size();
    _last_viewport_size = view;
    // Has to come before the height is asked for, because a subclass may rebuild its content here
    // and change both max_scroll and scroll_offset.
    _prepare(canvas, draw_font, view);
    double content_height = _content_height(view);
    double area_height = _content_bottom(view.y) - CONTENT_MARGIN_TOP;
    max_scroll = std::max(0.0, content_height - area_height);
    // A taller view than at the last paint may leave less to scroll.
    scroll_offset = std::clamp(scroll_offset, 0.0, max_scroll);

    _draw_background(canvas, draw_font, view);
    _draw_content(canvas, draw_font, view);
    // The indicator divides by max_scroll, so it must not be drawn when that is zero.
    if (max_scroll > 0)
        _draw_scroll_indicator(canvas, view, content_height);
    _draw_close_button(canvas, draw_font, view, anim_time);
}

void ScrollPage::_draw_background(Canvas& canvas, const Font& /*font*/, const Vec2& view) {
    Rect whole{0, 0, view.x, view.y};
    if (parchment_texture)
        canvas.draw_texture_rect(parchment_texture, whole, Colors::WHITE);
    else
        canvas.fill_rect(whole, PARCHMENT_COLOR);
}

void ScrollPage::_scroll_to_end() {
    const Vec2 view = _host.view_size();
    const double area_height = _content_bottom(view.y) - CONTENT_MARGIN_TOP;
    // _set_scroll() clamps to max_scroll, which may still date from an earlier paint, so the limit
    // is refreshed first. _prepare() is not run here, so the height is whatever _content_height()
    // can tell at this moment.
    max_scroll = std::max(0.0, _content_height(view) - area_height);
    _set_scroll(max_scroll);
}

nlohmann::json ScrollPage::dump_state() const {
    return {{"open", is_open_state},
            {"scroll_offset", scroll_offset},
            {"max_scroll", max_scroll},
            {"is_dragging", is_dragging}};
}

double ScrollPage::_content_bottom(double view_height) const {
    return view_height - (_is_touch() ? TOUCH_CONTENT_MARGIN_BOTTOM : CONTENT_MARGIN_BOTTOM);
}

void ScrollPage::list_targets(std::vector<TapTarget>& out) const {
    out.push_back({"close", get_close_button_rect()});
}

bool ScrollPage::_is_line_shown(double baseline_y, double view_height) const {
    // Allows one line height above the margin, so a line leaving at the top does not vanish too
    // early; at the bottom the baseline itself is the limit.
    return baseline_y >= CONTENT_MARGIN_TOP - _line_height &&
           baseline_y <= _content_bottom(view_height);
}

void ScrollPage::_draw_line(Canvas& canvas, const Font& font, std::string_view text,
                            double baseline_y, double view_width, const Texture& icon) {
    switch (line_kind(text)) {
        case LineKind::HEADING: {
            double text_width = canvas.measure_text(font, text, HEADING_FONT_SIZE).x;
            // Text and icon are centred as one group, so an icon shifts the text left by half of
            // the icon's size plus spacing.
            double group_width = icon ? text_width + ICON_SPACING + ICON_SIZE : text_width;
            double x = (view_width - group_width) / 2;
            canvas.draw_text(font, text, {x, baseline_y}, HEADING_FONT_SIZE, HEADING_COLOR);
            if (icon) {
                canvas.draw_texture_rect(icon,
                                         {x + text_width + ICON_SPACING,
                                          baseline_y - ICON_BASELINE_RISE, ICON_SIZE, ICON_SIZE},
                                         Colors::WHITE);
            }
            break;
        }
        case LineKind::BODY: {
            Ui::draw_text_centered_in(canvas, font, text, 0, view_width, baseline_y, BODY_FONT_SIZE,
                                      BODY_COLOR);
            break;
        }
        // These kinds paint nothing here.
        case LineKind::BLANK:
        case LineKind::MARKER:
            break;
    }
}

Rect ScrollPage::_close_button_rect(const Vec2& view, bool touch) {
    if (touch) {
        return {view.x / 2 - TOUCH_CLOSE_WIDTH / 2,
                view.y - TOUCH_CLOSE_BOTTOM_GAP - Ui::TOUCH_TARGET, TOUCH_CLOSE_WIDTH,
                Ui::TOUCH_TARGET};
    }
    return {view.x / 2 - CLOSE_BUTTON_WIDTH / 2,
            view.y - CLOSE_BUTTON_BOTTOM_GAP - CLOSE_BUTTON_HEIGHT, CLOSE_BUTTON_WIDTH,
            CLOSE_BUTTON_HEIGHT};
}

void ScrollPage::_set_scroll(double offset) {
    // Requests a redraw even when the clamp leaves the offset unchanged.
    scroll_offset = std::clamp(offset, 0.0, max_scroll);
    _request_redraw();
}

void ScrollPage::_request_redraw() {
    Ui::call_if_set(_redraw_callback);
}

void ScrollPage::_draw_scroll_indicator(Canvas& canvas, const Vec2& view, double content_height) {
    double area_height = _content_bottom(view.y) - CONTENT_MARGIN_TOP;
    double track_height = view.y - 2 * TRACK_TOP;
    // The thumb covers the same share of the track as the visible area does of the content. With a
    // 600 px track, 400 px of area and 1000 px of content it is 240 px high, if the minimum is no
    // larger; at offset 300 of 600 it sits half of the remaining 360 px down, 180 px below the
    // track's top. Subtracting its height keeps it inside the track at full scroll.
    double thumb_height = std::max(MIN_THUMB_HEIGHT, track_height * area_height / content_height);
    double thumb_top = TRACK_TOP + (scroll_offset / max_scroll) * (track_height - thumb_height);
    double x = _is_touch() ? Ui::TOUCH_COLUMN.x + Ui::TOUCH_COLUMN.w - TOUCH_TRACK_RIGHT_INSET
                           : view.x - TRACK_RIGHT_INSET;
    canvas.fill_rect({x, TRACK_TOP, TRACK_WIDTH, track_height}, TRACK_COLOR);
    canvas.fill_rect({x, thumb_top, TRACK_WIDTH, thumb_height}, THUMB_COLOR);
}

void ScrollPage::_draw_close_button(Canvas& canvas, const Font& font, const Vec2& view,
                                    double anim_time) {
    const bool touch = _is_touch();
    Rect rect = _close_button_rect(view, touch);
    bool hovered = rect.contains(_host.pointer_position());
    canvas.fill_rect(rect, hovered ? CLOSE_BACKGROUND_HOVER : CLOSE_BACKGROUND);
    Color border =
        hovered ? CLOSE_BORDER.with_alpha(Ui::pulse(0.7, 0.3, 4.0, anim_time)) : CLOSE_BORDER;
    Ui::draw_rect_border(canvas, rect, border, CLOSE_BORDER_WIDTH);
    Ui::draw_label(canvas, font, "CLOSE", rect, touch ? TOUCH_CLOSE_FONT_SIZE : CLOSE_FONT_SIZE,
                   hovered ? CLOSE_LABEL_HOVER : CLOSE_LABEL);
}
