#pragma once

#include "platform/canvas.h"
#include "platform/types.h"

// The game's yes-or-no question over a dimmed view: a dark red box with its title, one line
// of warning and two buttons, the risky one on the left. The title screen asks with it before
// it deletes or replaces a save, the game screen before it leaves unsaved progress behind.
namespace Ui {

struct DialogText {
    const char* title;
    const char* body;
    const char* yes;  // the risky choice, on the left
    const char* no;   // the safe one, selected first
};

inline constexpr double DIALOG_WIDTH = 400;
inline constexpr double DIALOG_HEIGHT = 180;
inline constexpr double DIALOG_BUTTON_WIDTH = 120;
inline constexpr double DIALOG_BUTTON_HEIGHT = 50;
inline constexpr double DIALOG_BUTTON_GAP = 15;     // from the dialog's centre line
inline constexpr double DIALOG_BUTTON_BOTTOM = 20;  // from the dialog's bottom

// The touch layout's box: across the column, with buttons a thumb's size.
inline constexpr double TOUCH_DIALOG_HEIGHT = 240;
inline constexpr double TOUCH_DIALOG_PADDING = 24;

// The box centred in a view of that size, and its two buttons; `touch`: the touch layout's.
Rect dialog_rect(Vec2 view, bool touch = false);
Rect dialog_yes_rect(Vec2 view, bool touch = false);
Rect dialog_no_rect(Vec2 view, bool touch = false);

// `yes_selected`: the risky button has the selection (it is lit), else the safe one.
void draw_confirm_dialog(Canvas& canvas, const Font& font, Vec2 view, const DialogText& text,
                         bool yes_selected, bool touch = false);

}  // namespace Ui
