/*
 * Shows the message log as a scrolling page, in one of two forms. The desktop layout paints log
 * entries directly, one line per entry, while the touch layout paints rows that _prepare() wraps
 * and keeps until the log's added count changes. ScrollPage::draw() runs _prepare() before it
 * measures or paints, so height and content come from the same rows.
 */
#include "ui/message_log_page.h"

#include <algorithm>

namespace {
const Color BACKGROUND{0.06, 0.06, 0.1, 1.0};
const Color FRAME{0.5, 0.5, 0.6, 1.0};
}  // namespace

MessageLogPage::MessageLogPage(Host& host, const MessageLog& log, GameActions& actions)
    : ScrollPage(host, LINE_HEIGHT), _log(log), _actions(&actions) {
    set_callbacks([this] { _actions->show_touch_controls(); },
                  [this] { _actions->request_redraw(); });
}

void MessageLogPage::open() {
    // The base open() sets the offset to 0, so scrolling to the end has to come after it.
    ScrollPage::open();
    _actions->hide_touch_controls();
    _scroll_to_end();
}

void MessageLogPage::toggle() {
    if (is_open())
        close();
    else
        open();
}

bool MessageLogPage::is_toggle_event(const InputEvent& event) const {
    return event.is_action_press(Action::UI_LOG);
}

void MessageLogPage::_prepare(Canvas& canvas, const Font& font, const Vec2& view) {
    if (!_is_touch()) {
        // Dropping the flag makes the rows wrap afresh if the layout turns back to touch.
        _rows_ready = false;
        return;
    }
    if (_rows_ready && _rows_added == _log.added())
        return;
    // A page that showed the newest line keeps showing it.
    const bool at_end = scroll_offset >= max_scroll;
    _rows.clear();
    for (const MessageLog::Entry& entry : _log.entries()) {
        _pieces.clear();
        Ui::wrap_text(canvas, font, entry.text, TOUCH_LINE_SIZE, TOUCH_TEXT_WIDTH, _pieces);
        for (std::string_view piece : _pieces)
            _rows.push_back({piece, entry.color.with_alpha(1.0)});
    }
    _rows_added = _log.added();
    _rows_ready = true;
    // The base draw() only clamps the offset, so it would not follow new rows. With offset and
    // max_scroll both 300, two more rows make the maximum 360, and the offset is moved there too.
    if (at_end) {
        const double area = _content_bottom(view.y) - CONTENT_MARGIN_TOP;
        max_scroll = std::max(0.0, _content_height(view) - area);
        scroll_offset = max_scroll;
    }
}

double MessageLogPage::_content_height(const Vec2&) const {
    // Until the rows are wrapped, the height counts one line per entry. open() may scroll to that
    // provisional end; _prepare() then sees the page at its end and moves it to the real one. An
    // empty log counts as one line, for EMPTY_TEXT.
    if (_is_touch() && _rows_ready)
        return static_cast<double>(std::max<size_t>(_rows.size(), 1)) * LINE_HEIGHT;
    return static_cast<double>(std::max<size_t>(_log.size(), 1)) * LINE_HEIGHT;
}

void MessageLogPage::_draw_background(Canvas& canvas, const Font& font, const Vec2& view) {
    Ui::draw_backdrop(canvas, view, BACKGROUND, FRAME, _is_touch());
    Ui::draw_title(canvas, font, "MESSAGE LOG", view, Colors::WHITE, TITLE_BASELINE);
}

void MessageLogPage::_draw_content(Canvas& canvas, const Font& font, const Vec2& view) {
    // At offset 0 the first baseline lies one line below the top margin. At offset 30 it lies
    // exactly on the margin and still shows; any further and it is skipped.
    double y = CONTENT_MARGIN_TOP + LINE_HEIGHT - scroll_offset;
    const bool touch = _is_touch() && _rows_ready;
    if (_log.size() == 0) {
        Ui::draw_text_centered(canvas, font, EMPTY_TEXT, view, y,
                               touch ? TOUCH_LINE_SIZE : LINE_SIZE, Ui::DIM_GRAY);
        return;
    }
    if (touch) {
        for (const Row& row : _rows) {
            if (y >= CONTENT_MARGIN_TOP && _is_line_shown(y, view.y))
                canvas.draw_text(font, row.text, {TOUCH_TEXT_LEFT, y}, TOUCH_LINE_SIZE, row.color);
            y += LINE_HEIGHT;
        }
        return;
    }
    // The oldest first, so the newest ends at the bottom. A line scrolled up into the top
    // margin would run into the title beside it, so it shows only while below the margin.
    for (const MessageLog::Entry& entry : _log.entries()) {
        if (y >= CONTENT_MARGIN_TOP && _is_line_shown(y, view.y))
            canvas.draw_text(font, entry.text, {TEXT_LEFT, y}, LINE_SIZE,
                             entry.color.with_alpha(1.0));
        y += LINE_HEIGHT;
    }
}

nlohmann::json MessageLogPage::dump_state() const {
    nlohmann::json out = ScrollPage::dump_state();
    out["entries"] = _log.size();
    return out;
}
