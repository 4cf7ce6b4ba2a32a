#pragma once

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "ui/overlay.h"
#include "ui/ui_common.h"

// What a line of a page's text is, decided from the text alone.
enum class LineKind { BLANK, MARKER, HEADING, BODY };

// The line that the instructions page replaces by its monster grid.
inline constexpr std::string_view MONSTER_GRID_MARKER = "{{MONSTER_GRID}}";

// A heading is short and written in capitals; every other non-blank line is body text.
LineKind line_kind(std::string_view line);

// A full-view page over the title screen: parchment, lines of centred text that scroll by
// drag, wheel and touch drag, a scroll indicator and a CLOSE button. The two pages differ
// only in what scrolls, which they paint themselves.
class ScrollPage : public Overlay {
  public:
    static constexpr double CONTENT_MARGIN_TOP = 100;
    static constexpr double CONTENT_MARGIN_BOTTOM = 100;
    static constexpr double SCROLL_SPEED = 40;
    // A release on CLOSE after a drag this long (or longer) was a scroll, not a tap.
    static constexpr double CLOSE_DRAG_TOLERANCE = 10;
    static constexpr double CLOSE_BUTTON_WIDTH = 160;
    static constexpr double CLOSE_BUTTON_HEIGHT = 50;
    static constexpr double CLOSE_BUTTON_BOTTOM_GAP = 30;
    static constexpr double TRACK_RIGHT_INSET = 30;
    static constexpr double TRACK_WIDTH = 8;
    static constexpr double TRACK_TOP = 120;
    static constexpr double MIN_THUMB_HEIGHT = 30;
    static constexpr int HEADING_FONT_SIZE = 32;
    static constexpr int BODY_FONT_SIZE = 24;
    static constexpr int CLOSE_FONT_SIZE = 24;
    // The touch layout's CLOSE, a thumb's size, and the room kept above it; the scroll
    // indicator moves in to the column's edge.
    static constexpr double TOUCH_CLOSE_WIDTH = 240;
    static constexpr double TOUCH_CLOSE_BOTTOM_GAP = 16;
    static constexpr double TOUCH_CONTENT_MARGIN_BOTTOM = 136;
    static constexpr int TOUCH_CLOSE_FONT_SIZE = 28;
    static constexpr double TOUCH_TRACK_RIGHT_INSET = 24;

    static constexpr Color PARCHMENT_COLOR{0.85, 0.75, 0.55, 1.0};
    static constexpr Color HEADING_COLOR{0.55, 0.25, 0.1, 1.0};
    static constexpr Color BODY_COLOR{0.25, 0.18, 0.1, 1.0};

    virtual ~ScrollPage() = default;
    ScrollPage(const ScrollPage&) = delete;
    ScrollPage& operator=(const ScrollPage&) = delete;

    // Either may be left out; an absent callback is skipped.
    void set_callbacks(std::function<void()> close_cb = nullptr,
                       std::function<void()> redraw_cb = nullptr);
    // Shows the page from its top.
    void open();
    void close();
    bool is_open() const { return is_open_state; }
    // Ignores every event while closed; Escape closes it.
    void handle_input(const InputEvent& event) override;
    // Paints the page over the whole view; nothing while closed.
    void draw(Canvas& canvas, const Font& draw_font, double anim_time);

    bool is_showing() const override { return is_open_state; }
    void handle_back(const InputEvent& /*event*/) override { close(); }
    // In the font the host gives every overlay.
    void draw(Canvas& canvas, double anim_time) override { draw(canvas, _font, anim_time); }

    // The CLOSE button for the view size of the last paint.
    Rect get_close_button_rect() const {
        return _close_button_rect(_last_viewport_size, _is_touch());
    }
    // CLOSE.
    void list_targets(std::vector<TapTarget>& out) const override;
    // {open, scroll_offset, max_scroll, is_dragging}
    nlohmann::json dump_state() const override;
    // Advances a flick's glide (the page carries on after a quick drag, slowing down, until it
    // stops, reaches an end or is touched); its screen calls it every frame.
    void update(double delta);

    bool is_open_state = false;
    double scroll_offset = 0;
    double max_scroll = 0;
    bool is_dragging = false;
    double drag_start_y = 0;
    double drag_start_scroll = 0;
    Texture parchment_texture;
    // View pixels a second the page glides at after a flick (0: still).
    double glide_speed = 0;

  protected:
    ScrollPage(Host& host, double line_height);

    // The host asks for the touch layout.
    bool _is_touch() const { return Ui::is_touch_layout(_host); }
    // Where the scrolling text ends, above CLOSE.
    double _content_bottom(double view_height) const;
    // Said at each paint before anything is measured: a page whose text depends on the canvas
    // (lines wrapped to the layout) makes it ready here.
    virtual void _prepare(Canvas& /*canvas*/, const Font& /*font*/, const Vec2& /*view*/) {}
    // Height of everything that scrolls, for a view of this size.
    virtual double _content_height(const Vec2& view) const = 0;
    // Paints what scrolls, at the current `scroll_offset`.
    virtual void _draw_content(Canvas& canvas, const Font& font, const Vec2& view) = 0;
    // Paints what lies under it: the parchment, unless the page has its own.
    virtual void _draw_background(Canvas& canvas, const Font& font, const Vec2& view);
    // Scrolls to the end of the content, for the current view.
    void _scroll_to_end();

    // Lines whose baseline lies above the content area by more than a line, or below it, are
    // left out; nothing is clipped, so a line may run into the top margin.
    bool _is_line_shown(double baseline_y, double view_height) const;
    // A heading or body line centred in the view; with an icon, the heading, a gap and the icon
    // are centred as one group. A blank line paints nothing.
    void _draw_line(Canvas& canvas, const Font& font, std::string_view text, double baseline_y,
                    double view_width, const Texture& icon = nullptr);

    Host& _host;
    Font _font;
    double _line_height;
    Vec2 _last_viewport_size = Ui::DEFAULT_VIEW_SIZE;

    // A finger's drags of the last moments, to know how fast it left the page.
    struct DragSample {
        double time;
        double dy;
    };
    static constexpr size_t MAX_DRAG_SAMPLES = 8;
    void _note_drag(double dy);
    void _start_glide();
    double _clock = 0;  // seconds, advanced by update()
    std::array<DragSample, MAX_DRAG_SAMPLES> _drag_samples{};
    size_t _drag_count = 0;

  private:
    static constexpr double ICON_SIZE = 32;
    static constexpr double ICON_SPACING = 8;
    static constexpr double ICON_BASELINE_RISE = 28;

    static Rect _close_button_rect(const Vec2& view, bool touch);
    void _set_scroll(double offset);
    bool _scroll_by_key(const InputEvent& event);
    void _request_redraw();
    void _draw_scroll_indicator(Canvas& canvas, const Vec2& view, double content_height);
    void _draw_close_button(Canvas& canvas, const Font& font, const Vec2& view, double anim_time);

    std::function<void()> _close_callback;
    std::function<void()> _redraw_callback;
};
