#pragma once

#include <string>

#include "platform/canvas.h"
#include "platform/resources.h"

// An image held by the page; `owned` ones (made in memory) are released with the handle.
struct WebTexture : TextureData {
    WebTexture(int image_id, bool is_owned);
    ~WebTexture() override;
    WebTexture(const WebTexture&) = delete;
    WebTexture& operator=(const WebTexture&) = delete;

    int image = -1;
    bool owned = false;
};

// The page has loaded the font face before the game starts; this only names it.
struct WebFont : FontData {};

// The Canvas on the page's 2D contexts: every call draws on the current target.
class WebCanvas : public Canvas {
  public:
    void fill_rect(const Rect& rect, const Color& color) override;
    void draw_rect_outline(const Rect& rect, const Color& color, double width) override;
    void draw_line(const Vec2& from, const Vec2& to, const Color& color, double width) override;
    void draw_texture(const Texture& texture, const Vec2& position) override;
    void draw_texture_rect(const Texture& texture, const Rect& dest,
                           const Color& modulate) override;
    void set_transform(const Vec2& translation, double rotation) override;
    void reset_transform() override;
    void draw_text(const Font& font, std::string_view text, const Vec2& baseline, int size,
                   const Color& color) override;
    Vec2 measure_text(const Font& font, std::string_view text, int size) override;
    FontMetrics font_metrics(const Font& font, int size) override;
    Rect text_ink_box(const Font& font, std::string_view text, int size) override;
};
