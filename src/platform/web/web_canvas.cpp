/*
 * Forwards drawing and text measuring to the page through the bridge, which draws on whichever
 * target was begun last. Calls that would leave no mark return before crossing to the page, and
 * measurements without a usable font fall back to plain values. Only a font handle's presence is
 * checked; the page is told just the text and size.
 */
#include "platform/web/web_canvas.h"

#include <algorithm>

#include "platform/web/js_bridge.h"

WebTexture::WebTexture(int image_id, bool is_owned) : image(image_id), owned(is_owned) {}

WebTexture::~WebTexture() {
    // Images that are not owned stay with the page. Copying is deleted, so an owned id is released
    // once.
    if (owned && image >= 0)
        mirethul_image_release(image);
}

void WebCanvas::fill_rect(const Rect& rect, const Color& c) {
    if (rect.empty() || c.a <= 0.0)
        return;
    mirethul_fill_rect(rect.x, rect.y, rect.w, rect.h, c.r, c.g, c.b, c.a);
}

void WebCanvas::draw_rect_outline(const Rect& rect, const Color& color, double width) {
    if (rect.empty() || width <= 0.0)
        return;
    // Strips that never overlap keep a translucent border even.
    double w = std::min({width, rect.w / 2.0, rect.h / 2.0});
    // The top and bottom strips take the corners and the sides fit between. For a 10 x 6 rectangle
    // and width 4, w becomes 3: top and bottom meet, and the sides, of height 0, are skipped by
    // fill_rect().
    const Rect strips[4] = {{rect.x, rect.y, rect.w, w},
                            {rect.x, rect.y + rect.h - w, rect.w, w},
                            {rect.x, rect.y + w, w, rect.h - 2.0 * w},
                            {rect.x + rect.w - w, rect.y + w, w, rect.h - 2.0 * w}};
    for (const Rect& strip : strips)
        fill_rect(strip, color);
}

void WebCanvas::draw_line(const Vec2& from, const Vec2& to, const Color& c, double width) {
    if (width <= 0.0 || c.a <= 0.0)
        return;
    mirethul_draw_line(from.x, from.y, to.x, to.y, width, c.r, c.g, c.b, c.a);
}

void WebCanvas::draw_texture(const Texture& texture, const Vec2& position) {
    if (!texture)
        return;
    draw_texture_rect(texture,
                      {position.x, position.y, double(texture->width), double(texture->height)},
                      Colors::WHITE);
}

void WebCanvas::draw_texture_rect(const Texture& texture, const Rect& dest, const Color& m) {
    // An empty handle and a texture of another type both come out null here, so one test covers
    // them.
    auto* web = dynamic_cast<WebTexture*>(texture.get());
    if (!web || web->image < 0 || dest.empty() || m.a <= 0.0)
        return;
    mirethul_draw_image(web->image, dest.x, dest.y, dest.w, dest.h, m.r, m.g, m.b, m.a);
}

void WebCanvas::set_transform(const Vec2& translation, double rotation) {
    mirethul_set_transform(translation.x, translation.y, rotation);
}

void WebCanvas::reset_transform() {
    mirethul_set_transform(0.0, 0.0, 0.0);
}

void WebCanvas::draw_text(const Font& font, std::string_view text, const Vec2& baseline, int size,
                          const Color& c) {
    if (!font || text.empty() || size <= 0 || c.a <= 0.0)
        return;
    // The length goes along because a string_view need not end in a null; it counts bytes, not
    // characters.
    mirethul_draw_text(text.data(), int(text.size()), baseline.x, baseline.y, size, c.r, c.g, c.b,
                       c.a);
}

Vec2 WebCanvas::measure_text(const Font& font, std::string_view text, int size) {
    // Without a font, size 16 measures 0 wide and 16 high. Empty text with a font still gets the
    // real line height.
    if (!font || size <= 0)
        return {0.0, double(size)};
    double width = text.empty() ? 0.0 : mirethul_text_width(text.data(), int(text.size()), size);
    return {width, mirethul_line_height(size)};
}

FontMetrics WebCanvas::font_metrics(const Font& font, int size) {
    if (!font || size <= 0)
        return {double(size), 0.0, double(size), double(size)};
    double out[4] = {};
    mirethul_font_metrics(size, out);
    // The page fills the array in the order of FontMetrics' fields, so the two must change
    // together.
    return {out[0], out[1], out[2], out[3]};
}

Rect WebCanvas::text_ink_box(const Font& font, std::string_view text, int size) {
    if (!font || text.empty() || size <= 0)
        return {};
    double out[4] = {};
    mirethul_text_ink_box(text.data(), int(text.size()), size, out);
    // Text that leaves no ink gives an empty box, without a stray position.
    if (out[2] <= 0.0 || out[3] <= 0.0)
        return {};
    return {out[0], out[1], out[2], out[3]};
}
