#pragma once

#include <array>
#include <string_view>

#include "ui/scroll_page.h"

// The credits: a short list of centred lines with three headings, mostly air, that scrolls.
class CreditsScreen : public ScrollPage {
  public:
    static constexpr double LINE_HEIGHT = 40;
    static const std::array<std::string_view, 30> CREDITS;

    explicit CreditsScreen(Host& host);

    std::string_view dump_name() const override { return "credits"; }

  protected:
    double _content_height(const Vec2& view) const override;
    void _draw_content(Canvas& canvas, const Font& font, const Vec2& view) override;
};
