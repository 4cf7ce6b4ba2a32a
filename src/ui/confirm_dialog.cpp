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
}  // namespace

Rect dialog_rect(Vec2 view) {
    return {(view.x - DIALOG_WIDTH) / 2, (view.y - DIALOG_HEIGHT) / 2, DIALOG_WIDTH, DIALOG_HEIGHT};
}

Rect dialog_yes_rect(Vec2 view) {
    const Rect dialog = dialog_rect(view);
    return {dialog.x + dialog.w / 2 - DIALOG_BUTTON_WIDTH - DIALOG_BUTTON_GAP,
            dialog.y + dialog.h - DIALOG_BUTTON_HEIGHT - DIALOG_BUTTON_BOTTOM, DIALOG_BUTTON_WIDTH,
            DIALOG_BUTTON_HEIGHT};
}

Rect dialog_no_rect(Vec2 view) {
    const Rect yes = dialog_yes_rect(view);
    const Rect dialog = dialog_rect(view);
    return {dialog.x + dialog.w / 2 + DIALOG_BUTTON_GAP, yes.y, DIALOG_BUTTON_WIDTH,
            DIALOG_BUTTON_HEIGHT};
}

void draw_confirm_dialog(Canvas& canvas, const Font& font, Vec2 view, const DialogText& text,
                         bool yes_selected) {
    canvas.fill_rect({0, 0, view.x, view.y}, DIM_OVERLAY);
    const Rect dialog = dialog_rect(view);
    canvas.fill_rect(dialog, DIALOG_BACKGROUND);
    draw_rect_border(canvas, dialog, Colors::INDIAN_RED, OUTLINE_WIDTH);
    draw_text_centered_in(canvas, font, text.title, dialog.x, dialog.w,
                          dialog.y + DIALOG_TITLE_BASELINE, 28, Colors::INDIAN_RED);
    draw_text_centered_in(canvas, font, text.body, dialog.x, dialog.w,
                          dialog.y + DIALOG_BODY_BASELINE, 16, Colors::WHITE);

    const Rect yes = dialog_yes_rect(view);
    canvas.fill_rect(yes, yes_selected ? YES_BACKGROUND_LIT : YES_BACKGROUND);
    draw_rect_border(canvas, yes, Colors::INDIAN_RED, OUTLINE_WIDTH);
    draw_label(canvas, font, text.yes, yes, 18, Colors::INDIAN_RED);

    const Rect no = dialog_no_rect(view);
    canvas.fill_rect(no, yes_selected ? NO_BACKGROUND : NO_BACKGROUND_LIT);
    draw_rect_border(canvas, no, Colors::GRAY, OUTLINE_WIDTH);
    draw_label(canvas, font, text.no, no, 18, Colors::WHITE);
}

}  // namespace Ui
