#include "ui/pause_menu.h"

#include <utility>

namespace {

const Color BACKGROUND{0.06, 0.06, 0.1, 1.0};
const Color FRAME{0.5, 0.5, 0.6, 1.0};
const Ui::ButtonPalette PALETTE{
    {0.18, 0.18, 0.25, 1.0}, {0.25, 0.22, 0.35, 1.0}, {0.5, 0.5, 0.6, 1.0}, {1.0, 0.85, 0.3, 1.0}};
const Ui::ButtonStyle DISABLED{{0.15, 0.15, 0.2, 1.0}, {0.4, 0.4, 0.5, 1.0}, Ui::DIM_GRAY};

}  // namespace

PauseMenu::PauseMenu(Host& host) : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {}

void PauseMenu::set_callbacks(Ui::BoolQuery save_cb, Ui::MessageCallback message_cb,
                              Ui::Callback quit_cb, Ui::Callback redraw_cb,
                              Ui::RectQuery menu_btn_rect_cb, Ui::Callback hide_touch_cb,
                              Ui::Callback show_touch_cb, Ui::BoolQuery can_save_cb) {
    _save_callback = std::move(save_cb);
    _message_callback = std::move(message_cb);
    _quit_callback = std::move(quit_cb);
    _redraw_callback = std::move(redraw_cb);
    _menu_button_rect_callback = std::move(menu_btn_rect_cb);
    _hide_touch_callback = std::move(hide_touch_cb);
    _show_touch_callback = std::move(show_touch_cb);
    _can_save_callback = std::move(can_save_cb);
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
    return Ui::centered_button_rects(_last_viewport_size, MENU_OPTIONS.size(), BUTTON_SPACING,
                                     BUTTON_OFFSET);
}

bool PauseMenu::_can_save() const {
    return _can_save_callback ? _can_save_callback() : true;
}

void PauseMenu::handle_input(const InputEvent& event, Vec2 /*mouse_position*/) {
    if (!is_open_state)
        return;
    const bool outside =
        _route_list_event(event, get_option_rects(), [this](int64_t option) { _execute(option); });
    if (!outside)
        return;
    const Rect button = _menu_button_rect_callback ? _menu_button_rect_callback() : Rect{};
    // The release of the press that opened the menu lands on its button.
    if (!button.contains(event.position))
        toggle();
}

void PauseMenu::_execute(int64_t option) {
    switch (option) {
        case RESUME:
            toggle();
            return;
        case SAVE:
            if (_can_save()) {
                // Without a save callback nothing was written.
                if (_save_callback && _save_callback())
                    Ui::call_if_set(_message_callback, SAVED_MESSAGE, Colors::GREEN, false);
                else
                    Ui::call_if_set(_message_callback, SAVE_FAILED_MESSAGE, Colors::ORANGE, false);
                toggle();
            } else {
                Ui::call_if_set(_message_callback, "You can only save at a temple!", Colors::ORANGE,
                                false);
            }
            return;
        case QUIT:
            // The switch discards this menu with the game screen; nothing to tidy here.
            Ui::call_if_set(_quit_callback);
            return;
        default:
            return;
    }
}

void PauseMenu::draw(Canvas& canvas, double anim_time) {
    if (!is_open_state)
        return;
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const Vec2 pointer = _host.pointer_position();
    Ui::draw_backdrop(canvas, view, BACKGROUND, FRAME);
    Ui::draw_title(canvas, _font, "PAUSED", view, Colors::WHITE);
    const bool can_save = _can_save();
    const std::vector<Rect> rects = get_option_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const auto option = static_cast<int64_t>(i);
        if (option == SAVE && !can_save) {
            Ui::draw_button(canvas, _font, rects[i], DISABLED, "SAVE (Temple only)");
            continue;
        }
        const Ui::ButtonStyle style = Ui::button_style(PALETTE, option == selected_index,
                                                       rects[i].contains(pointer), anim_time);
        Ui::draw_button(canvas, _font, rects[i], style, MENU_OPTIONS[i]);
    }
    Ui::draw_hint(
        canvas, _font,
        _host.input().pad_in_use() ? "Press B to close" : "Tap anywhere outside buttons to close",
        view);
}

nlohmann::json PauseMenu::dump_state() const {
    return {{"open", is_open_state}, {"selected_index", selected_index}};
}
