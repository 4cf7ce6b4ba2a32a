#include "ui/spell_menu.h"

#include <cctype>
#include <string>
#include <utility>

namespace {

const Color BACKGROUND{0.08, 0.06, 0.12, 1.0};
const Color FRAME{0.6, 0.4, 0.8, 1.0};
const Color DESCRIPTION{0.7, 0.7, 0.8, 1.0};
const Ui::ButtonPalette PALETTE{
    {0.1, 0.08, 0.15, 1.0}, {0.18, 0.12, 0.28, 1.0}, {0.4, 0.3, 0.5, 1.0}, {0.8, 0.5, 1.0, 1.0}};
const Ui::ButtonStyle EMPTY{{0.06, 0.06, 0.08, 1.0}, {0.2, 0.2, 0.25, 1.0}, Ui::DIM_GRAY};
// A refusal in the hint's place, bright enough to be noticed there.
const Color REFUSAL{1.0, 0.65, 0.0, 1.0};
constexpr int DESCRIPTION_SIZE = 20;
constexpr double LABEL_BASELINE = 45.0;
constexpr double DESCRIPTION_BASELINE = 75.0;

std::string lower_case(const char* text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

SpellMenu::SpellMenu(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {
    set_actions(actions);
}

void SpellMenu::_try_open() {
    if (_actions->is_in_combat()) {
        _actions->post_answer("Can't cast spells during combat!", Colors::ORANGE);
        return;
    }
    _become_open();
    refusal.clear();
    // The release of the press that opened the menu may lie on a spell.
    _ignore_next_release = true;
}

void SpellMenu::toggle() {
    if (is_open_state) {
        _become_closed(true);
        refusal.clear();
    } else {
        _try_open();
    }
}

void SpellMenu::open() {
    _try_open();
}

bool SpellMenu::is_toggle_event(const InputEvent& event) const {
    // Pressed and auto-repeated alike, as the key did before it was bound.
    if (event.type == InputType::ACTION_PRESS && event.action == Action::UI_SPELLS)
        return true;
    return event.is_left_press() && _actions->spells_button_rect().contains(event.position);
}

std::vector<Rect> SpellMenu::get_button_rects() const {
    return button_rects(_last_viewport_size, SPELL_INFO.size(), Ui::is_touch_layout(_host));
}

std::vector<Rect> SpellMenu::button_rects(Vec2 view_size, size_t count, bool touch) {
    const auto rows = [&](size_t n) {
        return touch ? Ui::touch_button_rects(static_cast<int64_t>(n), TOUCH_BUTTONS_TOP)
                     : Ui::centered_button_rects(view_size, static_cast<int64_t>(n), BUTTON_SPACING,
                                                 BUTTON_OFFSET);
    };
    const double spacing = touch ? Ui::TOUCH_GAP : BUTTON_SPACING;
    std::vector<Rect> rects = rows(count);
    if (count <= FULL_SIZE_SPELLS)
        return rects;
    // More spells than the column was drawn for share the room four full buttons take, so the
    // title above and the hint below stay clear.
    const std::vector<Rect> four = rows(FULL_SIZE_SPELLS);
    const double top = four.front().y;
    const double room = four.back().y + four.back().h - top;
    const double height =
        (room - spacing * static_cast<double>(count - 1)) / static_cast<double>(count);
    for (size_t i = 0; i < rects.size(); ++i) {
        rects[i].y = top + static_cast<double>(i) * (height + spacing);
        rects[i].h = height;
    }
    return rects;
}

std::vector<Rect> SpellMenu::get_click_rects() const {
    std::vector<Rect> rects = get_button_rects();
    // A finger is not as precise as the mouse the margins were made for.
    if (Ui::is_touch_layout(_host))
        return rects;
    for (Rect& rect : rects)
        rect = Ui::shrink(rect, CLICK_MARGIN_X, CLICK_MARGIN_Y);
    return rects;
}

void SpellMenu::list_targets(std::vector<TapTarget>& out) const {
    const std::vector<Rect> rects = get_click_rects();
    for (size_t i = 0; i < rects.size(); ++i)
        out.push_back({Ui::target_name(SPELL_INFO[i].name), rects[i]});
}

void SpellMenu::handle_input(const InputEvent& event, const Player& player) {
    if (!is_open_state)
        return;
    if (event.is_left_release() && _ignore_next_release) {
        _ignore_next_release = false;
        return;
    }
    const int64_t before = selected_index;
    bool tried = false;
    const bool outside = _route_list_event(event, get_click_rects(), [&](int64_t) {
        tried = true;
        _cast_selected_spell(player);
    });
    // A refusal is about the spell it named: a move clears it, but not the refusal that a tap
    // on another spell has just said.
    if (selected_index != before && !tried)
        refusal.clear();
    if (!outside)
        return;
    if (!_actions->spells_button_rect().contains(event.position))
        toggle();
}

void SpellMenu::_cast_selected_spell(const Player& player) {
    const SpellInfo& info = SPELL_INFO[static_cast<size_t>(selected_index)];
    if (player.*info.charges <= 0) {
        // Said in the menu too: the message row lies under it, out of sight.
        refusal = "No " + lower_case(info.name) + " charges remaining!";
        _actions->post_answer(refusal, Colors::GRAY);
        _request_redraw();
        return;
    }
    _actions->cast_spell(selected_index);
    // A cast that already closed the menu must not have it reopened.
    if (is_open_state)
        toggle();
}

void SpellMenu::draw(Canvas& canvas, const Player& player, double anim_time) {
    if (!is_open_state)
        return;
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const Vec2 pointer = _host.pointer_position();
    const bool touch = Ui::is_touch_layout(_host);
    Ui::draw_backdrop(canvas, view, BACKGROUND, FRAME, touch);
    Ui::draw_title(canvas, _font, "SPELLS", view, Colors::MEDIUM_PURPLE,
                   touch ? TOUCH_TITLE_BASELINE : TITLE_BASELINE);
    const int description_size = touch ? Ui::TOUCH_TEXT : DESCRIPTION_SIZE;
    const int hint_size = touch ? Ui::TOUCH_TEXT : Ui::HINT_SIZE;
    const std::vector<Rect> rects = get_button_rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const SpellInfo& info = SPELL_INFO[i];
        const int64_t charges = player.*info.charges;
        const bool selected = static_cast<int64_t>(i) == selected_index;
        Ui::ButtonStyle style = EMPTY;
        Color description = Ui::DIM_GRAY;
        if (charges > 0) {
            style = Ui::button_style(PALETTE, selected, rects[i].contains(pointer), anim_time);
            description = DESCRIPTION;
        } else if (selected) {
            // Empty, but the cursor stays in sight: the pulsing outline of the selection.
            style.outline = Ui::button_style(PALETTE, true, false, anim_time).outline;
        }
        const Rect& rect = rects[i];
        Ui::draw_button_frame(canvas, rect, style);
        const std::string label = std::string(info.name) + " (" + std::to_string(charges) + ")";
        // Baselines keep their share of a button that more spells made lower.
        const double scale = rect.h / Ui::BUTTON_HEIGHT;
        Ui::draw_text_centered_in(canvas, _font, label, rect.x, rect.w,
                                  rect.y + LABEL_BASELINE * scale, Ui::LABEL_SIZE, style.label);
        Ui::draw_text_centered_in(canvas, _font, info.description, rect.x, rect.w,
                                  rect.y + DESCRIPTION_BASELINE * scale, description_size,
                                  description);
    }
    // Four buttons leave too little room for the hint at its usual height, where it would touch
    // the last one: it sits centred between that button's border and the frame instead.
    const double gap_top = rects.back().y + rects.back().h + Ui::BORDER_WIDTH / 2.0;
    const double gap_bottom = touch ? Ui::TOUCH_FRAME.y + Ui::TOUCH_FRAME.h - Ui::BORDER_WIDTH / 2.0
                                    : view.y - Ui::FRAME_INSET - Ui::BORDER_WIDTH / 2.0;
    const char* hint = _host.input().pad_in_use() ? "Press B to close"
                       : _host.input().touch_screen()
                           ? "Tap anywhere outside buttons to close"
                           : "Click outside the buttons or press Escape to close";
    Ui::draw_text_centered(
        canvas, _font, refusal.empty() ? std::string_view(hint) : std::string_view(refusal), view,
        Ui::centered_baseline(canvas, _font, hint_size, gap_top, gap_bottom - gap_top), hint_size,
        refusal.empty() ? Ui::DIM_GRAY : REFUSAL);
}

nlohmann::json SpellMenu::dump_state() const {
    nlohmann::json out = OptionOverlay::dump_state();
    out["refusal"] = refusal;
    return out;
}
