/*
 * Loads images and fonts from the page and remembers each result by path, so a repeated request
 * returns the same shared object. Textures built from raw pixels bypass that memory: each
 * successful call makes a new one, owned by whoever holds it.
 */
#include "platform/web/web_resources.h"

#include <memory>

#include "platform/log.h"
#include "platform/web/js_bridge.h"
#include "platform/web/web_canvas.h"

Texture WebResources::load_texture(const std::string& relative_path) {
    auto it = _textures.find(relative_path);
    if (it != _textures.end())
        return it->second;
    Texture texture;
    int image = mirethul_image_load(relative_path.data(), int(relative_path.size()));
    if (image >= 0) {
        auto web = std::make_shared<WebTexture>(image, false);
        web->width = mirethul_image_width(image);
        web->height = mirethul_image_height(image);
        web->name = relative_path;
        texture = web;
    } else {
        log_error("missing image: " + relative_path);
    }
    // Missing images are remembered too, so a draw never asks the page again.
    _textures.emplace(relative_path, texture);
    return texture;
}

Font WebResources::load_font(const std::string& relative_path) {
    auto it = _fonts.find(relative_path);
    if (it != _fonts.end())
        return it->second;
    Font font;
    if (mirethul_font_load(relative_path.data(), int(relative_path.size()))) {
        font = std::make_shared<WebFont>();
        font->name = relative_path;
    } else {
        log_error("missing font: " + relative_path);
    }
    // A failed font is stored as null as well, so its error is logged once until clear().
    _fonts.emplace(relative_path, font);
    return font;
}

Texture WebResources::create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                                     const std::string& name) {
    // Each pixel takes four bytes, so a 2 x 3 picture needs at least 24; surplus bytes are
    // accepted.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    int image = mirethul_image_create(width, height, rgba.data());
    if (image < 0)
        return nullptr;
    auto web = std::make_shared<WebTexture>(image, true);
    web->width = width;
    web->height = height;
    web->name = name;
    return web;
}

// Drops only the remembered references: a texture or font held elsewhere lives on, and the next
// load asks the page again.
void WebResources::clear() {
    _textures.clear();
    _fonts.clear();
}
