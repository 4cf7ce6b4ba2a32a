/*
 * Shows the two-button prompt on a chest and passes the choice to the game. Drawing, input and the
 * list of tap targets all take their rectangles from get_option_rects, so what is drawn and what
 * reacts stay in step. The position in CHEST_OPTIONS is also the option number that reaches
 * _execute.
 */
#include "ui/chest_popup.h"

#include <utility>

namespace {

const Color BACKGROUND{0.1, 0.08, 0.05, 1.0};
const Color FRAME{0.8, 0.65, 0.2, 1.0};
const Ui::ButtonPalette PALETTE{
    {0.15, 0.12, 0.08, 1.0}, {0.22, 0.18, 0.1, 1.0}, {0.6, 0.5, 0.3, 1.0}, {1.0, 0.85, 0.3, 1.0}};
constexpr int WARNING_SIZE = 24;
constexpr double WARNING_BASELINE = 160.0;

}  // namespace

ChestPopup::ChestPopup(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {
    set_actions(actions);
}

void ChestPopup::open() {
    _become_open();
}

// The usual layout depends on the view size that draw last stored, so after a resize these
// rectangles are out of date until the next draw. The touch layout does not use that size.
std::vector<Rect> ChestPopup::get_option_rects() const {
    if (Ui::is_touch_layout(_host))
        return Ui::touch_button_rects(static_cast<int64_t>(CHEST_OPTIONS.size()),
                                      TOUCH_BUTTONS_TOP);
    return Ui::centered_button_rects(_last_viewport_size, CHEST_OPTIONS.size(), BUTTON_SPACING,
                                     BUTTON_OFFSET);
}

void ChestPopup::list_targets(std::vector<TapTarget>& out) const {
    const std::vector<Rect> rects = get_option_rects();
    for (size_t i = 0; i < rects.size(); ++i)
        out.push_back({Ui::target_name(CHEST_OPTIONS[i]), rects[i]});
}

void ChestPopup::handle_input(const InputEvent& event) {
    if (!is_open_state)
        return;
    // Handled before the list sees the event, so Escape closes the prompt without running an
    // option.
    if (event.is_key_down(Key::ESCAPE)) {
        close();
        return;
    }
    // A release beside the buttons leaves the prompt up.
    _route_list_event(event, get_option_rects(), [this](int64_t option) { _execute(option); });
}

void ChestPopup::_execute(int64_t option) {
    // Any option other than OPEN just closes the prompt, which is all that LEAVE needs.
    if (option == OPEN)
        _actions->open_chest();
    // Closes also when a trap killed the hero; the death sequence hides the controls again.
    close();
}

void ChestPopup::draw(Canvas& canvas, double anim_time) {
    if (!is_open_state)
        return;
    // Stored before get_option_rects is called below, so the buttons are laid out for the same
    // view as the backdrop.
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const Vec2 pointer = _host.pointer_position();
    const bool touch = Ui::is_touch_layout(_host);
    Ui::draw_backdrop(canvas, view, BACKGROUND, FRAME, touch);
    Ui::draw_title(canvas, _font, "CHEST", view, Colors::GOLD);
    Ui::draw_text_centered(canvas, _font, "It might be trapped...", view, WARNING_BASELINE,
                           WARNING_SIZE, Colors::INDIAN_RED);
    const std::vector<Rect> rects = get_option_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const Ui::ButtonStyle style =
            Ui::button_style(PALETTE, static_cast<int64_t>(i) == selected_index,
                             rects[i].contains(pointer), anim_time);
        Ui::draw_button(canvas, _font, rects[i], style, CHEST_OPTIONS[i]);
    }
    Ui::draw_hint(canvas, _font,
                  _host.input().pad_in_use() ? "Press B or select LEAVE IT to close"
                                             : "Press ESC or select LEAVE IT to close",
                  view, touch);
}
