#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/screen.h"
#include "save_manager.h"
#include "ui/confirm_dialog.h"
#include "ui/credits_screen.h"
#include "ui/instructions_screen.h"
#include "ui/overlay.h"
#include "ui/ui_common.h"

// One save slot's button: NEW GAME for an empty slot, CONTINUE with a preview otherwise.
struct SlotButton {
    Rect rect;
    std::string text;
    int64_t slot = 0;
    bool is_new_game = true;
    // The slot holds a won adventure: its card shows the victory and offers a new game.
    bool is_won = false;
    bool is_hovered = false;
    // A left press landed here and its release has not been handled yet.
    bool is_pressed = false;
};

// The screen the application opens on: the title, one button per save slot (with a delete
// button and its confirmation dialog), and the instructions and credits pages over it.
class TitleScreen : public Screen {
  public:
    static constexpr double SLOT_BUTTON_WIDTH = 600;
    static constexpr double SLOT_BUTTON_HEIGHT = 100;
    static constexpr double BUTTON_SPACING = 20;
    static constexpr double SLOT_BUTTONS_TOP = 200;
    static constexpr double DELETE_BUTTON_SIZE = 40;
    static constexpr double DELETE_BUTTON_INSET = 5;
    static constexpr Color PLAIN_OUTLINE{0.4, 0.4, 0.55, 1.0};  // grey-blue
    static constexpr double OUTLINE_WIDTH = 2;
    static constexpr Ui::DialogText DELETE_TEXT{
        "DELETE SAVE?", "Your save will be permanently deleted!", "DELETE", "CANCEL"};
    static constexpr Ui::DialogText NEW_GAME_TEXT{
        "START ANEW?", "The record of your victory will be replaced.", "NEW GAME", "CANCEL"};

    TitleScreen(Host& host, SaveManager& saves);

    void start() override;
    void update(double delta) override;
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas) override;
    std::string_view screen_name() const override { return "title"; }
    void dump_state(nlohmann::json& out) const override;

    // Layout on the fixed 1152 x 608 screen.
    static Rect slot_button_rect(int64_t index);
    // The touch layout's: every button a thumb's size, all inside the column, the delete
    // button beside its slot rather than on it, the two pages' buttons side by side.
    // With few slots the title keeps its usual lines; more need the compact ones.
    static constexpr bool TOUCH_ROOMY = SaveManager::SAVE_SLOT_COUNT <= 2;
    static constexpr double TOUCH_TITLE_BASELINE = TOUCH_ROOMY ? 100 : 52;
    static constexpr double TOUCH_SUBTITLE_BASELINE = TOUCH_ROOMY ? 145 : 86;
    static constexpr double TOUCH_SLOTS_TOP = TOUCH_ROOMY ? 200 : 104;
    static Rect touch_slot_button_rect(int64_t index, bool with_delete);
    static Rect touch_delete_button_rect(int64_t slot);
    // INSTRUCTIONS (0) and CREDITS (1).
    static Rect touch_page_button_rect(int64_t which);
    static Rect delete_button_rect(int64_t slot);
    static Rect confirm_dialog_rect();
    static Rect confirm_yes_rect();
    static Rect confirm_no_rect();

    std::vector<SlotButton> buttons;
    // The button the keys, the pad and the pointer have chosen: a slot (0 .. slots - 1), then
    // INSTRUCTIONS and CREDITS. A hovered button is the selected one.
    int64_t selected_index = 0;
    // The selected slot's delete button, reached by Right from a saved slot.
    bool delete_selected = false;
    // In the delete dialog, DELETE (true) or CANCEL (false, the safe default).
    bool dialog_delete_selected = false;
    double anim_time = 0;
    std::vector<std::optional<SlotInfo>> slot_info;
    bool confirming_delete = false;
    // The same dialog asks before a new game replaces a won adventure's record.
    bool confirming_new_game = false;
    int64_t delete_slot = -1;
    InstructionsScreen instructions_screen;
    CreditsScreen credits_screen;
    Rect instructions_button_rect;
    Rect credits_button_rect;
    Font font;
    // The layout the buttons were placed for.
    bool is_touch_layout = false;

    // What can be tapped now: the open page's, the dialog's or the title's own buttons.
    std::vector<TapTarget> targets() const;

  private:
    // Puts the buttons where the host's current layout wants them.
    void _place_buttons();
    Rect _delete_rect(int64_t slot) const;
    Rect _yes_rect() const;
    Rect _no_rect() const;
    void _draw_touch_preview(Canvas& canvas, const SlotButton& btn, const SlotInfo& info,
                             bool selected);
    void _refresh_slot_info();
    void _build_buttons();
    void _on_button_pressed(const SlotButton& btn);
    void _start_new_game(int64_t slot);
    void _continue_game(int64_t slot);
    void _start_delete_confirmation(int64_t slot);
    void _start_new_game_confirmation(int64_t slot);
    void _confirm_delete();
    void _cancel_delete();
    void _on_overlay_closed();
    void _handle_dialog_input(const InputEvent& event);
    void _handle_press(Vec2 point);
    void _handle_release(Vec2 point);
    void _handle_motion(Vec2 point);
    bool _handle_navigation(const InputEvent& event);
    void _choose_selected();
    // A choosing event that is not a sibling of the one that just chose (Enter's key-down
    // beside its "ui_action" press).
    bool _is_fresh_choice(const InputEvent& event);
    int64_t _focus_count() const { return static_cast<int64_t>(buttons.size()) + 2; }
    int64_t _instructions_index() const { return static_cast<int64_t>(buttons.size()); }
    const char* _notice() const;
    const char* _hint() const;
    int64_t _credits_index() const { return static_cast<int64_t>(buttons.size()) + 1; }

    void _draw_slot_button(Canvas& canvas, size_t index);
    void _draw_page_button(Canvas& canvas, const Rect& rect, std::string_view label, bool selected);
    void _draw_confirm_dialog(Canvas& canvas);

    Host& _host;
    SaveManager& _saves;
    // The pages over the title, by priority.
    OverlayStack _overlays;
    // Set once a slot has been chosen: the switch happens after the frame, and nothing may
    // choose again (and delete or switch twice) before it does.
    bool _leaving = false;
    uint64_t _choice_stroke = 0;
    Ui::LayoutWatch _layout_watch;
    // The notice's lines in the touch layout, where it may not fit on one.
    std::vector<std::string_view> _notice_lines;
};
