/*
 * Lays the credits out as rows of one height, blank ones included; the reported height and the
 * drawn rows both count on that height, so they must change together.
 */
#include "ui/credits_screen.h"

const std::array<std::string_view, 30> CreditsScreen::CREDITS = {
    "",
    "",
    "CREDITS",
    "",
    "",
    "",
    "Thanks to the following...",
    "",
    "",
    "",
    "PLAYTESTERS",
    "",
    "Everyone who played the early builds",
    "",
    "",
    "",
    "MUSIC",
    "",
    "Made with the game's own synthesizer",
    "",
    "",
    "",
    "",
    "",
    "And you, the player.",
    "",
    "",
    "",
    "",
    "",
};

CreditsScreen::CreditsScreen(Host& host) : ScrollPage(host, LINE_HEIGHT) {}

double CreditsScreen::_content_height(const Vec2&) const {
    // 30 lines of 40 make 1200, whatever the view's size.
    return static_cast<double>(CREDITS.size()) * LINE_HEIGHT;
}

void CreditsScreen::_draw_content(Canvas& canvas, const Font& font, const Vec2& view) {
    double y = CONTENT_MARGIN_TOP - scroll_offset;
    for (std::string_view line : CREDITS) {
        if (_is_line_shown(y, view.y))
            _draw_line(canvas, font, line, y, view.x);
        // Hidden lines move y on too, or later ones would slide up.
        y += LINE_HEIGHT;
    }
}
