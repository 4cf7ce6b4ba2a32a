// Where the title screen's buttons lie, in the usual layout and in the touch layout, and what
// of them a finger can tap.
#include <cstdio>

#include "game_config.h"
#include "title_screen.h"
#include "ui/ui_common.h"

namespace {
constexpr Vec2 SCREEN_SIZE{static_cast<double>(GameConfig::SCREEN_WIDTH),
                           static_cast<double>(GameConfig::SCREEN_HEIGHT)};

// The touch layout's preview lines, from the slot button's top-left corner.
constexpr double TOUCH_PREVIEW_LEFT = 14;
constexpr double TOUCH_CONTINUE_BASELINE = 28;
constexpr double TOUCH_STATS_BASELINE = 58;
constexpr double TOUCH_TIME_BASELINE = 87;
constexpr int TOUCH_DELETE_X_SIZE = 48;
}  // namespace

// Needs slot_info filled and in step with the buttons, because in the touch layout a saved slot's
// button is narrower than an empty one's. It also runs when the layout changes in mid-use, so it
// sets positions and leaves selection and press state alone.
void TitleScreen::_place_buttons() {
    is_touch_layout = Ui::is_touch_layout(_host);
    for (SlotButton& btn : buttons) {
        btn.rect = is_touch_layout
                       ? touch_slot_button_rect(
                             btn.slot, slot_info[static_cast<size_t>(btn.slot)].has_value())
                       : slot_button_rect(btn.slot);
    }
    if (is_touch_layout) {
        instructions_button_rect = touch_page_button_rect(0);
        credits_button_rect = touch_page_button_rect(1);
        return;
    }
    // Asking for the slot one past the last gives the row below them all. With one slot,
    // INSTRUCTIONS starts at 200 + 120 = 320 and CREDITS at 320 + 120 = 440.
    Rect slots_end = slot_button_rect(SaveManager::SAVE_SLOT_COUNT);
    instructions_button_rect = {(SCREEN_SIZE.x - SLOT_BUTTON_WIDTH) / 2, slots_end.y,
                                SLOT_BUTTON_WIDTH, SLOT_BUTTON_HEIGHT};
    credits_button_rect = instructions_button_rect;
    credits_button_rect.y += SLOT_BUTTON_HEIGHT + BUTTON_SPACING;
}

// Centred across the screen: at 1152 wide, the left edge is 576 - 300 = 276. The index is not
// checked against the slot count, which _place_buttons() relies on.
Rect TitleScreen::slot_button_rect(int64_t index) {
    return {SCREEN_SIZE.x / 2 - SLOT_BUTTON_WIDTH / 2,
            SLOT_BUTTONS_TOP + static_cast<double>(index) * (SLOT_BUTTON_HEIGHT + BUTTON_SPACING),
            SLOT_BUTTON_WIDTH, SLOT_BUTTON_HEIGHT};
}

// Tucked into the slot button's top right corner: for slot 0, x = 276 + 600 - 40 - 5 = 831 and y =
// 205. A point on it therefore hits the slot button as well.
Rect TitleScreen::delete_button_rect(int64_t slot) {
    Rect btn = slot_button_rect(slot);
    return {btn.x + btn.w - DELETE_BUTTON_SIZE - DELETE_BUTTON_INSET, btn.y + DELETE_BUTTON_INSET,
            DELETE_BUTTON_SIZE, DELETE_BUTTON_SIZE};
}

// A saved slot gives up the width of one square target and a gap, exactly the place that
// touch_delete_button_rect() fills.
Rect TitleScreen::touch_slot_button_rect(int64_t index, bool with_delete) {
    const double top =
        TOUCH_SLOTS_TOP + static_cast<double>(index) * (Ui::TOUCH_TARGET + Ui::TOUCH_GAP);
    const double width =
        Ui::TOUCH_BUTTON_WIDTH - (with_delete ? Ui::TOUCH_TARGET + Ui::TOUCH_GAP : 0);
    return {Ui::TOUCH_BUTTON_LEFT, top, width, Ui::TOUCH_TARGET};
}

// Measured from the full-width row, whose right end is the same whether or not the slot is saved.
Rect TitleScreen::touch_delete_button_rect(int64_t slot) {
    const Rect row = touch_slot_button_rect(slot, false);
    return {row.x + row.w - Ui::TOUCH_TARGET, row.y, Ui::TOUCH_TARGET, Ui::TOUCH_TARGET};
}

// Splits the row after the last slot into halves of (w - gap) / 2, so the second one ends at the
// row's right edge.
Rect TitleScreen::touch_page_button_rect(int64_t which) {
    const Rect row = touch_slot_button_rect(SaveManager::SAVE_SLOT_COUNT, false);
    const double width = (row.w - Ui::TOUCH_GAP) / 2;
    return {row.x + static_cast<double>(which) * (width + Ui::TOUCH_GAP), row.y, width, row.h};
}

// Hit tests and targets() go through here, so what can be pressed agrees with what is drawn in
// either layout.
Rect TitleScreen::_delete_rect(int64_t slot) const {
    return is_touch_layout ? touch_delete_button_rect(slot) : delete_button_rect(slot);
}

Rect TitleScreen::_yes_rect() const {
    return Ui::dialog_yes_rect(SCREEN_SIZE, is_touch_layout);
}

Rect TitleScreen::_no_rect() const {
    return Ui::dialog_no_rect(SCREEN_SIZE, is_touch_layout);
}

// The three confirm rects are static and cannot see is_touch_layout, so they pass no layout;
// _yes_rect() and _no_rect() pass the current one.
Rect TitleScreen::confirm_dialog_rect() {
    return Ui::dialog_rect(SCREEN_SIZE);
}

Rect TitleScreen::confirm_yes_rect() {
    return Ui::dialog_yes_rect(SCREEN_SIZE);
}

Rect TitleScreen::confirm_no_rect() {
    return Ui::dialog_no_rect(SCREEN_SIZE);
}

void TitleScreen::_draw_touch_preview(Canvas& canvas, const SlotButton& btn, const SlotInfo& info,
                                      bool selected) {
    const double left = btn.rect.x + TOUCH_PREVIEW_LEFT;
    canvas.draw_text(font, btn.text, {left, btn.rect.y + TOUCH_CONTINUE_BASELINE}, Ui::TOUCH_TEXT,
                     selected ? Colors::WHITE : Colors::GRAY);
    // Holds the longest text: 29 fixed characters, three numbers of up to 20 and the final zero
    // make 90.
    char stats[96];
    const auto level = static_cast<long long>(info.level);
    const auto depth = static_cast<long long>(info.dungeon_level);
    const auto kills = static_cast<long long>(info.monsters_slain);
    // Shorter words than the wide button's, to fit beside the delete button at this size.
    if (btn.is_won)
        std::snprintf(stats, sizeof stats, "Won at depth %lld | Lvl %lld | %lld kills", depth,
                      level, kills);
    else
        std::snprintf(stats, sizeof stats, "Lvl %lld | Depth %lld | %lld kills", level, depth,
                      kills);
    Color stats_color = selected ? Colors::LIGHT_GRAY : Colors::DARK_GRAY;
    if (btn.is_won)
        stats_color = selected ? Colors::GOLD : Colors::GOLD.with_alpha(0.8);
    canvas.draw_text(font, stats, {left, btn.rect.y + TOUCH_STATS_BASELINE}, Ui::TOUCH_TEXT,
                     stats_color);
    canvas.draw_text(font, info.formatted_time, {left, btn.rect.y + TOUCH_TIME_BASELINE},
                     Ui::TOUCH_TEXT, selected ? Colors::DARK_GRAY : Ui::DIM_GRAY);

    const Rect del = _delete_rect(btn.slot);
    canvas.fill_rect(del, Colors::DARK_RED);
    const bool delete_chosen = selected && delete_selected;
    // Outlined even when not chosen, unlike in the usual layout, since here the button stands
    // apart from its slot.
    Ui::draw_rect_border(canvas, del,
                         delete_chosen ? Colors::GOLD.with_alpha(Ui::selection_pulse(anim_time))
                                       : TitleScreen::PLAIN_OUTLINE,
                         TitleScreen::OUTLINE_WIDTH);
    Ui::draw_label(canvas, font, "X", del, TOUCH_DELETE_X_SIZE,
                   delete_chosen ? Colors::INDIAN_RED : Colors::DARK_GRAY);
}

// Keeps the precedence of handle_input(): an open page hides the dialog and the dialog hides the
// menu. A change to one must be matched in the other.
std::vector<TapTarget> TitleScreen::targets() const {
    std::vector<TapTarget> out;
    if (_overlays.any_showing())
        return _overlays.targets();
    if (confirming_delete || confirming_new_game) {
        const Ui::DialogText& text =
            confirming_new_game ? TitleScreen::NEW_GAME_TEXT : TitleScreen::DELETE_TEXT;
        // The names are made from the dialog's own labels, so rewording a label can rename its
        // target.
        out.push_back({Ui::target_name(text.yes), _yes_rect()});
        out.push_back({Ui::target_name(text.no), _no_rect()});
        return out;
    }
    for (const SlotButton& btn : buttons) {
        out.push_back({Ui::target_name(btn.text), btn.rect});
        // Saved slots all share this name; only the order and the rect tell them apart.
        if (slot_info[static_cast<size_t>(btn.slot)])
            out.push_back({"delete_slot", _delete_rect(btn.slot)});
    }
    out.push_back({"instructions", instructions_button_rect});
    out.push_back({"credits", credits_button_rect});
    return out;
}
