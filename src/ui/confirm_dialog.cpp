/*
 * Computes the rectangles of a yes/no dialog and draws it, in a usual and a touch form. The button
 * rectangles are derived from the dialog's, so moving or resizing the dialog carries them along.
 * Nothing is stored between calls: the drawing function asks the same rectangle functions that
 * other code can call, and both need the same view and touch values to agree.
 */
#include "ui/confirm_dialog.h"

#include "ui/ui_common.h"

namespace Ui {

namespace {
constexpr Color DIM_OVERLAY{0.0, 0.0, 0.0, 0.7};
constexpr Color DIALOG_BACKGROUND{0.25, 0.09, 0.07, 1.0};
constexpr Color YES_BACKGROUND{0.35, 0.12, 0.12, 1.0};
constexpr Color YES_BACKGROUND_LIT{0.5, 0.18, 0.18, 1.0};
constexpr Color NO_BACKGROUND{0.2, 0.2, 0.25, 1.0};
constexpr Color NO_BACKGROUND_LIT{0.3, 0.3, 0.38, 1.0};
constexpr double OUTLINE_WIDTH = 2;
constexpr double DIALOG_TITLE_BASELINE = 40;
constexpr double DIALOG_BODY_BASELINE = 70;

// The touch layout's lines and sizes.
constexpr double TOUCH_TITLE_BASELINE = 52;
constexpr double TOUCH_BODY_BASELINE = 96;
constexpr int TOUCH_TITLE_SIZE = 32;
constexpr int TOUCH_LABEL_SIZE = 28;

// Horizontally the dialog follows TOUCH_COLUMN, inset by 16 on each side (hence 32 off the width);
// only its vertical centring depends on the view.
Rect touch_dialog_rect(Vec2 view) {
    return {TOUCH_COLUMN.x + 16, (view.y - TOUCH_DIALOG_HEIGHT) / 2, TOUCH_COLUMN.w - 32,
            TOUCH_DIALOG_HEIGHT};
}

Rect touch_yes_rect(Vec2 view) {
    const Rect dialog = touch_dialog_rect(view);
    // Two equal buttons fill what the padding and the gap leave over: a dialog 400 wide with a
    // padding of 20 and a gap of 10 would give (400 - 40 - 10) / 2 = 175 each.
    const double width = (dialog.w - 2 * TOUCH_DIALOG_PADDING - TOUCH_GAP) / 2;
    return {dialog.x + TOUCH_DIALOG_PADDING,
            dialog.y + dialog.h - TOUCH_DIALOG_PADDING - TOUCH_TARGET, width, TOUCH_TARGET};
}

Rect touch_no_rect(Vec2 view) {
    const Rect yes = touch_yes_rect(view);
    return {yes.x + yes.w + TOUCH_GAP, yes.y, yes.w, yes.h};
}

}  // namespace

Rect dialog_rect(Vec2 view, bool touch) {
    if (touch)
        return touch_dialog_rect(view);
    return {(view.x - DIALOG_WIDTH) / 2, (view.y - DIALOG_HEIGHT) / 2, DIALOG_WIDTH, DIALOG_HEIGHT};
}

Rect dialog_yes_rect(Vec2 view, bool touch) {
    if (touch)
        return touch_yes_rect(view);
    const Rect dialog = dialog_rect(view);
    // The buttons stand on either side of the dialog's centre line, each DIALOG_BUTTON_GAP away
    // from it, so the space between them is twice that constant. In the touch form TOUCH_GAP is
    // the whole space.
    return {dialog.x + dialog.w / 2 - DIALOG_BUTTON_WIDTH - DIALOG_BUTTON_GAP,
            dialog.y + dialog.h - DIALOG_BUTTON_HEIGHT - DIALOG_BUTTON_BOTTOM, DIALOG_BUTTON_WIDTH,
            DIALOG_BUTTON_HEIGHT};
}

Rect dialog_no_rect(Vec2 view, bool touch) {
    if (touch)
        return touch_no_rect(view);
    const Rect yes = dialog_yes_rect(view);
    const Rect dialog = dialog_rect(view);
    return {dialog.x + dialog.w / 2 + DIALOG_BUTTON_GAP, yes.y, DIALOG_BUTTON_WIDTH,
            DIALOG_BUTTON_HEIGHT};
}

void draw_confirm_dialog(Canvas& canvas, const Font& font, Vec2 view, const DialogText& text,
                         bool yes_selected, bool touch) {
    // Has to come first: it darkens everything already on the canvas, and the dialog drawn after
    // it keeps its full colours.
    canvas.fill_rect({0, 0, view.x, view.y}, DIM_OVERLAY);
    const Rect dialog = dialog_rect(view, touch);
    canvas.fill_rect(dialog, DIALOG_BACKGROUND);
    draw_rect_border(canvas, dialog, Colors::INDIAN_RED, OUTLINE_WIDTH);
    draw_text_centered_in(canvas, font, text.title, dialog.x, dialog.w,
                          dialog.y + (touch ? TOUCH_TITLE_BASELINE : DIALOG_TITLE_BASELINE),
                          touch ? TOUCH_TITLE_SIZE : 28, Colors::INDIAN_RED);
    draw_text_centered_in(canvas, font, text.body, dialog.x, dialog.w,
                          dialog.y + (touch ? TOUCH_BODY_BASELINE : DIALOG_BODY_BASELINE),
                          touch ? TOUCH_TEXT : 16, Colors::WHITE);
    const int label_size = touch ? TOUCH_LABEL_SIZE : 18;

    const Rect yes = dialog_yes_rect(view, touch);
    // Selection shows only in the fill. NO uses the opposite test below, so exactly one of the two
    // buttons is lit.
    canvas.fill_rect(yes, yes_selected ? YES_BACKGROUND_LIT : YES_BACKGROUND);
    draw_rect_border(canvas, yes, Colors::INDIAN_RED, OUTLINE_WIDTH);
    draw_label(canvas, font, text.yes, yes, label_size, Colors::INDIAN_RED);

    const Rect no = dialog_no_rect(view, touch);
    canvas.fill_rect(no, yes_selected ? NO_BACKGROUND : NO_BACKGROUND_LIT);
    draw_rect_border(canvas, no, Colors::GRAY, OUTLINE_WIDTH);
    draw_label(canvas, font, text.no, no, label_size, Colors::WHITE);
}

}  // namespace Ui
