/*
 * Runs the opening menu: reads the save slots into slot_info, builds a button for each, and turns
 * keys, pad and pointer into starting, continuing or deleting an adventure. start() must come
 * first, since buttons and slot_info are indexed by the same slot number. Past the volume keys,
 * input goes to an open page, else to a confirmation dialog, else to the menu, and draw() paints
 * these in reverse, so what lies on top gets the events. Both confirmations share one dialog, slot
 * and highlight. Choosing a slot sets _leaving, after which input other than a close request is
 * dropped.
 */
#include "title_screen.h"

#include <cstdio>

#include "game_config.h"
#include "ui/confirm_dialog.h"
#include "ui/ui_common.h"
#include "volume_control.h"

namespace {
constexpr Vec2 SCREEN_SIZE{static_cast<double>(GameConfig::SCREEN_WIDTH),
                           static_cast<double>(GameConfig::SCREEN_HEIGHT)};

// Button fills in order of precedence: pressed beats selected, and selected beats the plain dark
// one.
constexpr Color PRESSED_BACKGROUND{0.3, 0.3, 0.4, 1.0};
constexpr Color LIGHT_BACKGROUND{0.2, 0.2, 0.3, 1.0};
constexpr Color DARK_BACKGROUND{0.1, 0.1, 0.15, 1.0};

// Lines of the preview, from the slot button's top-left corner.
constexpr double PREVIEW_LEFT = 20;
constexpr double CONTINUE_BASELINE = 30;
constexpr double STATS_BASELINE = 56;
constexpr double TIME_BASELINE = 80;
// The X is placed from the delete button's own corner, unlike the preview lines above.
constexpr double DELETE_X_LEFT = 12;
constexpr double DELETE_X_BASELINE = 28;

constexpr double TOUCH_NOTICE_LINE = 24;
// A notice of two lines stands about the subtitle's line.
constexpr double TOUCH_NOTICE_TWO_LINES_RISE = 10;
}  // namespace

// The overlay stack keeps pointers to the two page members. They are declared before it, so they
// are constructed first and destroyed after it.
TitleScreen::TitleScreen(Host& host, SaveManager& saves)
    : instructions_screen(host),
      credits_screen(host),
      font(host.resources().load_font(Ui::FONT_PATH)),
      _host(host),
      _saves(saves),
      _overlays({&instructions_screen, &credits_screen}) {}

void TitleScreen::start() {
    // The slots must be read before the buttons are built, as each button's text and flags come
    // from its slot_info entry.
    _refresh_slot_info();
    _build_buttons();
    instructions_screen.set_callbacks([this] { _on_overlay_closed(); },
                                      [this] { _host.request_redraw(); });
    credits_screen.set_callbacks([this] { _on_overlay_closed(); },
                                 [this] { _host.request_redraw(); });
    // The answer is not needed here: _build_buttons() has just placed everything for the current
    // layout.
    _layout_watch.changed(_host);
    _host.request_redraw();
}

void TitleScreen::update(double delta) {
    anim_time += delta;
    // A phone turned or a window resized into (or out of) the touch layout.
    if (_layout_watch.changed(_host)) {
        // Only the rects move; the selection, a held press and an open dialog survive the change
        // of layout.
        _place_buttons();
        _host.request_redraw();
    }
    instructions_screen.update(delta);
    credits_screen.update(delta);
    // Only the highlight pulses; everything else answers input.
    _host.request_animation_redraw();
    _host.idle_until_input();
}

void TitleScreen::handle_input(const InputEvent& event) {
    // Checked ahead of _leaving, so the application can still be closed while a switch to the game
    // is pending.
    if (event.type == InputType::CLOSE_REQUEST) {
        _host.request_quit();  // nothing here to lose
        return;
    }
    if (_leaving)
        return;
    // The music keys work here too; with no message row, the change simply takes effect.
    if (apply_volume_input(_host, event))
        return;
    // An open page takes every event, Escape included.
    if (Overlay* top = _overlays.top()) {
        top->handle_input(event);
        return;
    }
    // A dialog swallows the event even when nothing in it matches, so the menu behind cannot
    // change delete_slot meanwhile.
    if (confirming_delete || confirming_new_game) {
        _handle_dialog_input(event);
        return;
    }
    if (_handle_navigation(event))
        return;
    // A choose event acts at once, while a pointer press on a slot only marks it and the release
    // chooses. Navigation has already returned above, so one event never both moves and chooses.
    if (Ui::is_choose_event(event) && _is_fresh_choice(event))
        _choose_selected();
    if (event.is_left_press())
        _handle_press(event.position);
    else if (event.is_left_release())
        _handle_release(event.position);
    else if (event.type == InputType::POINTER_MOTION)
        _handle_motion(event.position);
}

// One key press can arrive as several events with the same stroke number. If stroke 7 opens the
// delete dialog, its second event reaches _handle_dialog_input() with 7 already stored and is
// refused; otherwise it would pick the highlighted CANCEL and close the dialog at once. Stroke 0
// is exempt, so such events always pass.
bool TitleScreen::_is_fresh_choice(const InputEvent& event) {
    if (event.stroke != 0 && event.stroke == _choice_stroke)
        return false;
    _choice_stroke = event.stroke;
    return true;
}

// Up and Down step through every button, with wrap-around; Right reaches a saved slot's
// delete button and Left comes back.
bool TitleScreen::_handle_navigation(const InputEvent& event) {
    const bool up = event.is_action_press(Action::UI_UP);
    const bool down = event.is_action_press(Action::UI_DOWN);
    if (up || down) {
        // With one slot the indices are 0 for the slot, 1 for INSTRUCTIONS and 2 for CREDITS, so
        // Down from 2 wraps to 0.
        selected_index = Ui::wrap_index(selected_index, up ? -1 : 1, _focus_count());
        // The delete choice belongs to the slot being left; kept, it would carry over to a button
        // that may have nothing to delete.
        delete_selected = false;
    } else if (event.is_action_press(Action::UI_RIGHT) && selected_index < _instructions_index() &&
               slot_info[static_cast<size_t>(selected_index)]) {
        // The index test comes before the slot_info lookup, since the two page buttons have no
        // entry there.
        delete_selected = true;
    } else if (event.is_action_press(Action::UI_LEFT)) {
        // Left counts as handled even when no delete button was selected.
        delete_selected = false;
    } else {
        // Right on a page button or an empty slot also ends here, and handle_input() goes on with
        // the event.
        return false;
    }
    _host.request_redraw();
    return true;
}

// Slots take the same _on_button_pressed() path as a pointer release, so a won slot asks for
// confirmation here too.
void TitleScreen::_choose_selected() {
    if (_leaving)
        return;
    if (selected_index < _instructions_index()) {
        const SlotButton& btn = buttons[static_cast<size_t>(selected_index)];
        if (delete_selected)
            _start_delete_confirmation(btn.slot);
        else
            _on_button_pressed(btn);
    } else if (selected_index == _instructions_index()) {
        instructions_screen.open();
    } else {
        credits_screen.open();
    }
}

// Serves both confirmations alike; what a yes means is settled in _confirm_delete() by
// confirming_new_game.
void TitleScreen::_handle_dialog_input(const InputEvent& event) {
    if (event.is_action_press(Action::UI_LEFT) || event.is_action_press(Action::UI_RIGHT)) {
        // Left sets the choice to the confirming button and Right to CANCEL. Neither toggles, so
        // repeating a key changes nothing.
        dialog_delete_selected = event.is_action_press(Action::UI_LEFT);
        _host.request_redraw();
    } else if (Ui::is_choose_event(event)) {
        if (!_is_fresh_choice(event))
            return;
        if (dialog_delete_selected)
            _confirm_delete();
        else
            _cancel_delete();
    } else if (event.type == InputType::POINTER_MOTION) {
        const bool on_delete = _yes_rect().contains(event.position);
        const bool on_cancel = _no_rect().contains(event.position);
        // The highlight follows the pointer only onto a button. With CANCEL chosen, entering the
        // yes button compares true with false and switches; resting on CANCEL compares false with
        // false and skips the redraw; off both, the choice stays.
        if ((on_delete || on_cancel) && on_delete != dialog_delete_selected) {
            dialog_delete_selected = on_delete;
            _host.request_redraw();
        }
    } else if (event.is_key_down(Key::Y)) {
        // Y and N answer directly, whatever is highlighted.
        _confirm_delete();
    } else if (event.is_key_down(Key::N) || event.is_key_down(Key::ESCAPE)) {
        _cancel_delete();
    } else if (event.is_left_release()) {
        // A release outside both buttons leaves the dialog open.
        if (_yes_rect().contains(event.position))
            _confirm_delete();
        else if (_no_rect().contains(event.position))
            _cancel_delete();
    }
}

void TitleScreen::_handle_press(Vec2 point) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].rect.contains(point)) {
            // Nothing starts yet: _handle_release() acts if the pointer comes up on this same
            // button.
            buttons[i].is_pressed = true;
            selected_index = static_cast<int64_t>(i);
            break;
        }
    }
    _host.request_redraw();
    // Delete buttons answer on the press itself. In the usual layout they lie inside the slot
    // button, so the loop above has also pressed and selected that slot; in the touch layout they
    // lie beside it and only this loop finds them.
    for (int64_t slot = 0; slot < static_cast<int64_t>(slot_info.size()); ++slot) {
        if (slot_info[static_cast<size_t>(slot)] && _delete_rect(slot).contains(point)) {
            _start_delete_confirmation(slot);
            break;
        }
    }
}

void TitleScreen::_handle_release(Vec2 point) {
    for (SlotButton& btn : buttons) {
        // Press and release must both land on the button, so sliding off before letting go cancels
        // the choice.
        if (btn.is_pressed && btn.rect.contains(point))
            _on_button_pressed(btn);
        // Cleared for every button, wherever the release fell, so no press is left over for a
        // later release.
        btn.is_pressed = false;
    }
    // The page buttons answer the release alone, without a remembered press. The loop above may
    // just have chosen a slot, and then no page may open.
    if (!_leaving) {
        if (instructions_button_rect.contains(point))
            instructions_screen.open();
        else if (credits_button_rect.contains(point))
            credits_screen.open();
    }
    _host.request_redraw();
}

void TitleScreen::_handle_motion(Vec2 point) {
    // The pointer entering a button selects it; leaving every button keeps the selection.
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Only the step from outside to inside selects a slot. While the pointer moves about
        // within it, a selection since moved by the keys stays where it is.
        const bool hovered = buttons[i].rect.contains(point);
        if (hovered && !buttons[i].is_hovered)
            selected_index = static_cast<int64_t>(i);
        buttons[i].is_hovered = hovered;
        // In a slot that is both hovered and selected, the choice switches between the slot and
        // its X as the pointer crosses the X.
        if (hovered && selected_index == static_cast<int64_t>(i))
            delete_selected = slot_info[i] && _delete_rect(buttons[i].slot).contains(point);
    }
    // The touch layout's delete buttons lie beside their slots: the pointer on one selects it.
    for (size_t i = 0; is_touch_layout && i < buttons.size(); ++i) {
        if (slot_info[i] && _delete_rect(buttons[i].slot).contains(point)) {
            selected_index = static_cast<int64_t>(i);
            delete_selected = true;
        }
    }
    if (instructions_button_rect.contains(point) && selected_index != _instructions_index()) {
        selected_index = _instructions_index();
        delete_selected = false;
    } else if (credits_button_rect.contains(point) && selected_index != _credits_index()) {
        selected_index = _credits_index();
        delete_selected = false;
    }
    _host.request_redraw();
}

void TitleScreen::_refresh_slot_info() {
    // Slots are read in ascending order, which makes the vector index the slot number; an entry
    // without a value is an empty slot.
    slot_info.clear();
    for (int64_t slot = 0; slot < SaveManager::SAVE_SLOT_COUNT; ++slot)
        slot_info.push_back(_saves.get_slot_info(slot));
}

void TitleScreen::_build_buttons() {
    buttons.clear();
    // The first saved slot gets the selection, or slot 0 when none is saved. With slot 0 empty and
    // slots 1 and 2 saved, found_save keeps the choice at 1.
    selected_index = 0;
    bool found_save = false;
    for (size_t i = 0; i < slot_info.size(); ++i) {
        SlotButton btn;
        btn.slot = static_cast<int64_t>(i);
        btn.is_new_game = !slot_info[i].has_value();
        btn.is_won = slot_info[i] && slot_info[i]->won;
        // A won slot reads NEW GAME although it is not empty; is_won later sends it through the
        // confirmation.
        btn.text = btn.is_new_game || btn.is_won ? "NEW GAME" : "CONTINUE";
        // A starting value only: _place_buttons() sets the rect again for the layout in use.
        btn.rect = slot_button_rect(btn.slot);
        if (!btn.is_new_game && !found_save) {
            selected_index = btn.slot;
            found_save = true;
        }
        buttons.push_back(btn);
    }
    _place_buttons();
}

void TitleScreen::_on_button_pressed(const SlotButton& btn) {
    if (_leaving)
        return;
    if (btn.is_new_game)
        _start_new_game(btn.slot);
    else if (btn.is_won)
        _start_new_game_confirmation(btn.slot);
    else
        _continue_game(btn.slot);
}

void TitleScreen::_start_new_game(int64_t slot) {
    _saves.active_slot = slot;
    // The slot is cleared without asking, so one that holds a won record gets here only through
    // _confirm_delete().
    _saves.clear_for_new_game(slot);
    _leaving = true;
    _host.switch_to_game();
}

void TitleScreen::_continue_game(int64_t slot) {
    _saves.active_slot = slot;
    _leaving = true;
    _host.switch_to_game();
}

void TitleScreen::_start_delete_confirmation(int64_t slot) {
    confirming_delete = true;
    delete_slot = slot;
    // The dialog opens on CANCEL each time, so a choice repeated by habit deletes nothing.
    dialog_delete_selected = false;
    _host.request_redraw();
}

void TitleScreen::_start_new_game_confirmation(int64_t slot) {
    confirming_new_game = true;
    delete_slot = slot;
    dialog_delete_selected = false;
    _host.request_redraw();
}

void TitleScreen::_confirm_delete() {
    if (confirming_new_game) {
        // The won record gives way to the new adventure.
        confirming_new_game = false;
        // Copied out because delete_slot is reset before the new game starts.
        const int64_t slot = delete_slot;
        delete_slot = -1;
        _start_new_game(slot);
        return;
    }
    _saves.delete_save(delete_slot);
    confirming_delete = false;
    delete_slot = -1;
    // _build_buttons() moves the selection but leaves this flag alone; kept, it would apply to
    // whichever slot is selected next, even an empty one.
    delete_selected = false;
    // Reading again picks up the slot's new state; the buttons are rebuilt from that and the
    // selection goes to the first save left.
    _refresh_slot_info();
    _build_buttons();
    _host.request_redraw();
}

void TitleScreen::_cancel_delete() {
    confirming_delete = false;
    confirming_new_game = false;
    delete_slot = -1;
    // The press that opened the dialog also pressed its slot button; its release went to the
    // dialog, so that press is over.
    for (SlotButton& btn : buttons)
        btn.is_pressed = false;
    _host.request_redraw();
}

void TitleScreen::_on_overlay_closed() {
    _host.request_redraw();
}

void TitleScreen::draw(Canvas& canvas) {
    canvas.fill_rect({0, 0, SCREEN_SIZE.x, SCREEN_SIZE.y}, Colors::BLACK);
    const bool touch = is_touch_layout;
    Ui::draw_text_centered(canvas, font, "SWORD OF MIRETHUL", SCREEN_SIZE,
                           touch ? TOUCH_TITLE_BASELINE : 100, 48,
                           Colors::GOLD.with_alpha(Ui::pulse(0.7, 0.3, 2.0, anim_time)));
    const char* notice = _notice();
    // The touch layout has no room for both: the notice, when there is one, takes the
    // subtitle's line (two lines when it needs them).
    if (!touch || !notice)
        Ui::draw_text_centered(canvas, font, "A Roguelike Adventure", SCREEN_SIZE,
                               touch ? TOUCH_SUBTITLE_BASELINE : 145, 24, Colors::GRAY);
    for (size_t i = 0; i < buttons.size(); ++i)
        _draw_slot_button(canvas, i);
    _draw_page_button(canvas, instructions_button_rect, "INSTRUCTIONS",
                      selected_index == _instructions_index());
    _draw_page_button(canvas, credits_button_rect, "CREDITS", selected_index == _credits_index());
    if (touch) {
        // The hint is centred in the strip between the page buttons and the screen's lower edge.
        const double top = credits_button_rect.y + credits_button_rect.h;
        Ui::draw_text_centered(
            canvas, font, _hint(), SCREEN_SIZE,
            Ui::centered_baseline(canvas, font, Ui::TOUCH_TEXT, top, SCREEN_SIZE.y - top),
            Ui::TOUCH_TEXT, Colors::DARK_GRAY);
        if (notice) {
            _notice_lines.clear();
            Ui::wrap_text(canvas, font, notice, Ui::TOUCH_TEXT, Ui::TOUCH_BUTTON_WIDTH,
                          _notice_lines);
            // Two lines end just above the first slot.
            double baseline = TOUCH_SUBTITLE_BASELINE -
                              (_notice_lines.size() > 1 ? TOUCH_NOTICE_TWO_LINES_RISE : 0);
            // With the compact lines, a notice of two lines starts at 86 - 10 = 76 and steps by 24
            // to 100, just above the slots' top at 104; a single line stays at 86.
            for (std::string_view line : _notice_lines) {
                Ui::draw_text_centered(canvas, font, line, SCREEN_SIZE, baseline, Ui::TOUCH_TEXT,
                                       Colors::ORANGE);
                baseline += TOUCH_NOTICE_LINE;
            }
        }
    } else {
        Ui::draw_text_centered(canvas, font, _hint(), SCREEN_SIZE, SCREEN_SIZE.y - 40, 16,
                               Colors::DARK_GRAY);
        // Between the subtitle and the first button, where it is read before a slot is chosen.
        if (notice)
            Ui::draw_text_centered(canvas, font, notice, SCREEN_SIZE, 178, 16, Colors::ORANGE);
    }
    // Painted after the buttons to cover them, and before the pages, which lie above everything.
    if (confirming_delete || confirming_new_game)
        _draw_confirm_dialog(canvas);
    _overlays.draw(canvas, anim_time);
}

void TitleScreen::_draw_slot_button(Canvas& canvas, size_t index) {
    const SlotButton& btn = buttons[index];
    bool selected = static_cast<int64_t>(index) == selected_index;
    Color background = DARK_BACKGROUND;
    if (btn.is_pressed)
        background = PRESSED_BACKGROUND;
    else if (selected)
        background = LIGHT_BACKGROUND;
    canvas.fill_rect(btn.rect, background);
    // With its delete button selected, the pulsing outline is the button's alone.
    Color outline = selected && !delete_selected
                        ? Colors::GOLD.with_alpha(Ui::selection_pulse(anim_time))
                        : PLAIN_OUTLINE;
    Ui::draw_rect_border(canvas, btn.rect, outline, OUTLINE_WIDTH);

    const auto& info = slot_info[static_cast<size_t>(btn.slot)];
    // An empty slot shows its label alone: there is no info to read and no delete button.
    if (!info) {
        Ui::draw_label(canvas, font, btn.text, btn.rect, 28,
                       selected ? Colors::WHITE : Colors::GRAY);
        return;
    }
    if (is_touch_layout) {
        _draw_touch_preview(canvas, btn, *info, selected);
        return;
    }
    double left = btn.rect.x + PREVIEW_LEFT;
    canvas.draw_text(font, btn.text, {left, btn.rect.y + CONTINUE_BASELINE}, 24,
                     selected ? Colors::WHITE : Colors::GRAY);
    // Holds the longest text: 33 fixed characters, three numbers of up to 20 characters each and
    // the final zero make 94.
    char stats[96];
    // A won adventure is over: its card tells the victory, and the button starts anew.
    const auto level = static_cast<long long>(info->level);
    // Cast because %lld takes exactly long long, which is not the same type as int64_t on some
    // platforms.
    const auto depth = static_cast<long long>(info->dungeon_level);
    const auto kills = static_cast<long long>(info->monsters_slain);
    // The victory text puts the depth first, so the two branches pass their arguments in different
    // orders.
    if (btn.is_won)
        std::snprintf(stats, sizeof stats, "Victory at depth %lld | Lvl %lld | %lld kills", depth,
                      level, kills);
    else
        std::snprintf(stats, sizeof stats, "Lvl %lld | Depth %lld | %lld kills", level, depth,
                      kills);
    Color stats_color = selected ? Colors::LIGHT_GRAY : Ui::DIM_GRAY;
    if (btn.is_won)
        stats_color = selected ? Colors::GOLD : Colors::GOLD.with_alpha(0.7);
    canvas.draw_text(font, stats, {left, btn.rect.y + STATS_BASELINE}, 18, stats_color);
    canvas.draw_text(font, info->formatted_time, {left, btn.rect.y + TIME_BASELINE}, 14,
                     Ui::DIM_GRAY);

    // The touch layout has already returned, so the usual rect can be asked for directly.
    Rect del = delete_button_rect(btn.slot);
    canvas.fill_rect(del, Colors::DARK_RED);
    // delete_selected speaks of the selected slot only, so both tests are needed to keep the other
    // slots' X plain.
    const bool delete_chosen = selected && delete_selected;
    if (delete_chosen)
        Ui::draw_rect_border(canvas, del, Colors::GOLD.with_alpha(Ui::selection_pulse(anim_time)),
                             OUTLINE_WIDTH);
    canvas.draw_text(font, "X", {del.x + DELETE_X_LEFT, del.y + DELETE_X_BASELINE}, 20,
                     delete_chosen ? Colors::INDIAN_RED : Colors::DARK_GRAY);
}

void TitleScreen::_draw_page_button(Canvas& canvas, const Rect& rect, std::string_view label,
                                    bool selected) {
    canvas.fill_rect(rect, selected ? LIGHT_BACKGROUND : DARK_BACKGROUND);
    Ui::draw_rect_border(
        canvas, rect,
        selected ? Colors::GOLD.with_alpha(Ui::selection_pulse(anim_time)) : PLAIN_OUTLINE,
        OUTLINE_WIDTH);
    Ui::draw_label(canvas, font, label, rect, 28, selected ? Colors::WHITE : Colors::GRAY);
}

void TitleScreen::_draw_confirm_dialog(Canvas& canvas) {
    Ui::draw_confirm_dialog(canvas, font, SCREEN_SIZE,
                            confirming_new_game ? NEW_GAME_TEXT : DELETE_TEXT,
                            dialog_delete_selected, is_touch_layout);
}

// Words for the device in use: the pad's button, a finger, or the mouse and keyboard.
const char* TitleScreen::_hint() const {
    const Input& input = _host.input();
    // The order matters when several devices are present: a pad in use beats a touch screen, and
    // mouse and keyboard are the fallback.
    return input.pad_in_use()     ? "Press A on a slot to play"
           : input.touch_screen() ? "Tap a slot to play"
                                  : "Click a slot or press Enter to play";
}

// What the title tells of the saves before a slot is chosen, or null.
const char* TitleScreen::_notice() const {
    // When both conditions hold, only this first one is told.
    if (_saves.held_elsewhere())
        return SaveManager::HELD_ELSEWHERE_MESSAGE;
    if (_saves.keeps_nothing())
        return SaveManager::NOT_KEEPING_MESSAGE;
    return nullptr;
}

void TitleScreen::dump_state(nlohmann::json& out) const {
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json won = nlohmann::json::array();  // slots whose adventure was won
    for (const SlotButton& btn : buttons) {
        list.push_back({{"text", btn.text},
                        {"slot", btn.slot},
                        {"is_new_game", btn.is_new_game},
                        {"is_hovered", btn.is_hovered},
                        {"is_pressed", btn.is_pressed}});
        if (btn.is_won)
            won.push_back(btn.slot);
    }
    // A missing notice is written as an empty string, since _notice() may return null and a JSON
    // string cannot be built from a null pointer.
    out["title"] = {{"buttons", list},
                    {"won_slots", won},
                    {"selected_index", selected_index},
                    {"confirming_delete", confirming_delete},
                    {"confirming_new_game", confirming_new_game},
                    {"delete_slot", delete_slot},
                    {"delete_selected", delete_selected},
                    {"dialog_delete_selected", dialog_delete_selected},
                    {"notice", _notice() ? _notice() : ""},
                    {"hint", _hint()}};
    // Must follow the assignment above, which replaces the whole title object and would wipe these
    // entries.
    _overlays.dump_state(out["title"]);
    out["targets"] = Ui::targets_json(targets());
}
