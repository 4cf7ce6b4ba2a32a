/*
 * Runs the pause menu: a list of options, a separate log button, and closing by a tap elsewhere.
 * Option events go through the inherited list routing to _execute(), which calls the game through
 * GameActions; what the list leaves over is tested against the log button and then the menu
 * button. Painting and hit testing share the same rectangle methods, based on the view size of the
 * last draw().
 */
#include "ui/pause_menu.h"

#include <utility>

namespace {

const Color BACKGROUND{0.06, 0.06, 0.1, 1.0};
const Color FRAME{0.5, 0.5, 0.6, 1.0};
const Ui::ButtonPalette PALETTE{
    {0.18, 0.18, 0.25, 1.0}, {0.25, 0.22, 0.35, 1.0}, {0.5, 0.5, 0.6, 1.0}, {1.0, 0.85, 0.3, 1.0}};
const Ui::ButtonStyle DISABLED{{0.15, 0.15, 0.2, 1.0}, {0.4, 0.4, 0.5, 1.0}, Ui::DIM_GRAY};
constexpr int LOG_LABEL_SIZE = 20;

}  // namespace

PauseMenu::PauseMenu(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {
    set_actions(actions);
}

void PauseMenu::toggle() {
    if (is_open_state)
        _become_closed(true);
    else
        _become_open();
}

void PauseMenu::open() {
    _become_open();
}

std::vector<Rect> PauseMenu::get_option_rects() const {
    if (Ui::is_touch_layout(_host))
        return Ui::touch_button_rects(static_cast<int64_t>(MENU_OPTIONS.size()), TOUCH_BUTTONS_TOP);
    return Ui::centered_button_rects(_last_viewport_size, MENU_OPTIONS.size(), BUTTON_SPACING,
                                     BUTTON_OFFSET);
}

Rect PauseMenu::log_button_rect() const {
    if (!Ui::is_touch_layout(_host))
        return LOG_BUTTON_RECT;
    // Lays out one button more than there are options and takes the last, which puts the log
    // button right below QUIT TO TITLE in the same column.
    return Ui::touch_button_rects(static_cast<int64_t>(MENU_OPTIONS.size()) + 1, TOUCH_BUTTONS_TOP)
        .back();
}

void PauseMenu::list_targets(std::vector<TapTarget>& out) const {
    const std::vector<Rect> rects = get_option_rects();
    for (size_t i = 0; i < rects.size(); ++i)
        out.push_back({Ui::target_name(MENU_OPTIONS[i]), rects[i]});
    out.push_back({Ui::target_name(LOG_LABEL), log_button_rect()});
}

bool PauseMenu::is_toggle_event(const InputEvent& event) const {
    // Claims the press rather than the release, so the menu toggles as soon as the button goes
    // down.
    return event.is_left_press() && _actions->menu_button_rect().contains(event.position);
}

void PauseMenu::handle_input(const InputEvent& event) {
    if (!is_open_state)
        return;
    // A true result means the list has left the event to the tests below; otherwise it is finished
    // with here.
    const bool outside =
        _route_list_event(event, get_option_rects(), [this](int64_t option) { _execute(option); });
    if (!outside)
        return;
    // The log button is not one of the options, so it must be tested before the closing rule
    // below, which would take a tap on it as a tap outside. The menu is not closed here when the
    // log opens.
    if (log_button_rect().contains(event.position)) {
        _actions->open_log();
        return;
    }
    // The release of the press that opened the menu lands on its button.
    if (!_actions->menu_button_rect().contains(event.position))
        toggle();
}

void PauseMenu::_execute(int64_t option) {
    switch (option) {
        case RESUME:
            toggle();
            return;
        case SAVE:
            // Greying out the button in draw() blocks nothing by itself, so the condition is asked
            // again when the option is chosen. Away from a temple the menu stays open after the
            // answer; at a temple it closes whether or not the save succeeded.
            if (_actions->can_save()) {
                if (_actions->save_game())
                    _actions->post_answer(SAVED_MESSAGE, Colors::GREEN);
                else
                    _actions->post_answer(SAVE_FAILED_MESSAGE, Colors::ORANGE);
                toggle();
            } else {
                _actions->post_answer("You can only save at a temple!", Colors::ORANGE);
            }
            return;
        case QUIT:
            // The switch discards this menu with the game screen; nothing to tidy here.
            _actions->quit_to_title();
            return;
        default:
            return;
    }
}

void PauseMenu::draw(Canvas& canvas, double anim_time) {
    if (!is_open_state)
        return;
    // Stored before any rectangle is computed, so the buttons painted now and the taps tested
    // later use this view size.
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const Vec2 pointer = _host.pointer_position();
    const bool touch = Ui::is_touch_layout(_host);
    Ui::draw_backdrop(canvas, view, BACKGROUND, FRAME, touch);
    Ui::draw_title(canvas, _font, "PAUSED", view, Colors::WHITE,
                   touch ? TOUCH_TITLE_BASELINE : Ui::TITLE_BASELINE);
    const bool can_save = _actions->can_save();
    const std::vector<Rect> rects = get_option_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto option = static_cast<int64_t>(i);
        // The disabled style replaces the usual one entirely, so SAVE shows neither selection nor
        // hover while saving is not possible.
        if (option == SAVE && !can_save) {
            Ui::draw_button(canvas, _font, rects[i], DISABLED, "SAVE (Temple only)");
            continue;
        }
        const Ui::ButtonStyle style = Ui::button_style(PALETTE, option == selected_index,
                                                       rects[i].contains(pointer), anim_time);
        Ui::draw_button(canvas, _font, rects[i], style, MENU_OPTIONS[i]);
    }
    const Rect log_rect = log_button_rect();
    const bool on_log = log_rect.contains(pointer);
    // Selection is passed as false because selected_index covers only the three options; this
    // button lights up under the pointer alone.
    Ui::ButtonStyle log_style = Ui::button_style(PALETTE, false, on_log, anim_time);
    Ui::draw_button_frame(canvas, log_rect, log_style);
    Ui::draw_label(canvas, _font, LOG_LABEL, log_rect, touch ? Ui::LABEL_SIZE : LOG_LABEL_SIZE,
                   log_style.label);
    Ui::draw_hint(canvas, _font,
                  _host.input().pad_in_use() ? "Press B to close"
                  : _host.input().touch_screen()
                      ? "Tap anywhere outside buttons to close"
                      : "Click outside the buttons or press Escape to close",
                  view, touch);
}
