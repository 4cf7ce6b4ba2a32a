/*
 * Paints the end-of-run view and turns almost any fresh press into a return to the title. show()
 * opens it and records the depth, draw() stores the view size it painted with, and
 * get_button_rect() lays the button out from that stored size, so painting, hit testing and the
 * listed tap target agree on one rectangle. Requests to the game go through _actions. The input
 * handler only asks for the title and leaves the open flag alone; close() clears it.
 */
#include "ui/victory_screen.h"

#include <array>
#include <string>

namespace {

const Color BACKGROUND{0.12, 0.09, 0.03, 1.0};
// The button never has a selection: it lights up under the pointer only.
const Ui::ButtonPalette PALETTE{
    {0.16, 0.12, 0.04, 1.0}, {0.28, 0.22, 0.08, 1.0}, {0.55, 0.45, 0.2, 1.0}, Colors::GOLD};
constexpr int TEXT_SIZE = 24;

}  // namespace

VictoryScreen::VictoryScreen(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {
    set_actions(actions);
}

void VictoryScreen::show(int64_t sword_level) {
    is_open_state = true;
    sword_depth = sword_level;
    _actions->hide_touch_controls();
    _actions->stop_dungeon_music();
    _actions->play_victory_music();
    _actions->request_redraw();
}

// Clears the flag and asks for a redraw, nothing more: the touch controls that show() hid and the
// music it changed stay as they are.
void VictoryScreen::close() {
    is_open_state = false;
    _actions->request_redraw();
}

// In the default view, 608 px tall, the touch button's top is 608 - 100 - 96 = 412, and the wide
// button's is 608 - 80 - 100 = 428.
Rect VictoryScreen::get_button_rect() const {
    if (Ui::is_touch_layout(_host)) {
        // Higher than the wide button: the hint beneath it is taller in this layout.
        return Ui::touch_button_rects(
                   1, _last_viewport_size.y - TOUCH_BUTTON_BOTTOM_MARGIN - Ui::TOUCH_TARGET)
            .front();
    }
    return Ui::bottom_button_rects(_last_viewport_size, 1, 0.0, BUTTON_BOTTOM_MARGIN).front();
}

void VictoryScreen::list_targets(std::vector<TapTarget>& out) const {
    out.push_back({Ui::target_name(BUTTON_LABEL), get_button_rect()});
}

void VictoryScreen::handle_input(const InputEvent& event) {
    if (!is_open_state)
        return;
    // "Press any key": a fresh key-down (not an auto-repeat, a modifier or the fullscreen key),
    // a fresh press of any action (keys bound to one, the pad), or a tap on the button.
    const bool fresh_key = event.type == InputType::KEY_DOWN && !event.repeat &&
                           event.key != Key::MODIFIER && event.key != Key::F11;
    const bool fresh_action = event.type == InputType::ACTION_PRESS && !event.repeat;
    if (fresh_key || fresh_action ||
        (event.is_left_release() && get_button_rect().contains(event.position)))
        _actions->quit_to_title();
}

void VictoryScreen::draw(Canvas& canvas, double anim_time, const Player& player) {
    if (!is_open_state)
        return;
    // Stored before the layout below because get_button_rect() reads it; otherwise a resized view
    // would be painted with the button placed for the previous size.
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const bool touch = Ui::is_touch_layout(_host);
    // The frame's opacity swings between 0.4 and 1.0, as the title's does at a faster rate (3
    // against 2).
    Ui::draw_backdrop(canvas, view, BACKGROUND,
                      Colors::GOLD.with_alpha(Ui::pulse(0.7, 0.3, 2.0, anim_time)), touch);
    Ui::draw_title(canvas, _font, "VICTORY!", view,
                   Colors::GOLD.with_alpha(Ui::pulse(0.7, 0.3, 3.0, anim_time)));
    Ui::draw_text_centered(canvas, _font, "You have retrieved the Sword of Mirethul!", view, 160.0,
                           TEXT_SIZE, Colors::GOLD);
    const std::array<std::string, 5> stats{
        "Level " + std::to_string(player.level) + " Hero",
        "Reached Depth " + std::to_string(sword_depth),
        "Monsters Slain: " + std::to_string(player.monsters_slain),
        "Gold Deposited: " + std::to_string(player.gold_deposited),
        "Battle Skill: " + std::to_string(player.battle_skill)};
    // Baselines 220, 255, 290, 325 and 360: the last stays above the touch button's top at 412 in
    // the default view.
    for (size_t i = 0; i < stats.size(); ++i) {
        Ui::draw_text_centered(canvas, _font, stats[i], view, 220.0 + 35.0 * static_cast<double>(i),
                               TEXT_SIZE, Colors::LIGHT_GRAY);
    }
    const Rect button = get_button_rect();
    const bool hovered = button.contains(_host.pointer_position());
    // Hover is passed as the selection too, so the pointer alone brings on the highlight; the
    // style's label colour is then replaced by white.
    Ui::ButtonStyle style = Ui::button_style(PALETTE, hovered, hovered, anim_time);
    style.label = Colors::WHITE;
    Ui::draw_button(canvas, _font, button, style, BUTTON_LABEL);
    Ui::draw_hint(canvas, _font,
                  _host.input().pad_in_use()     ? "Press A or B to continue"
                  : _host.input().touch_screen() ? "Press any key or tap the button to continue"
                                                 : "Press any key or click the button to continue",
                  view, touch);
}

nlohmann::json VictoryScreen::dump_state() const {
    return {{"open", is_open_state}, {"sword_depth", sword_depth}};
}
