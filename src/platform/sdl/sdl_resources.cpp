#include "platform/sdl/sdl_resources.h"

#include <SDL2/SDL_image.h>

#include <cstring>
#include <utility>

#include "platform/log.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

// Pixel art stays crisp at any scale.
Texture wrap(SDL_Texture* texture, int w, int h, const std::string& name) {
    if (!texture)
        return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return std::make_shared<SdlTexture>(texture, w, h, name);
}

// A texture of the surface's pixels, marked opaque when every one of them is.
Texture wrap_surface(SDL_Renderer* renderer, SDL_Surface* surface, const std::string& name) {
    if (!surface)
        return nullptr;
    Texture texture = wrap(texture_from_surface(renderer, surface), surface->w, surface->h, name);
    if (texture)
        static_cast<SdlTexture*>(texture.get())->opaque = surface_is_opaque(surface);
    return texture;
}

// Width and height from a PNG's header; none when the file is not a readable PNG.
bool png_size(const std::string& path, int& w, int& h) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char header[24];
    size_t got = SDL_RWread(file, header, 1, sizeof header);
    SDL_RWclose(file);
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got != sizeof header || std::memcmp(header, SIGNATURE, 8) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](int at) {
        return (uint32_t(header[at]) << 24U) | (uint32_t(header[at + 1]) << 16U) |
               (uint32_t(header[at + 2]) << 8U) | uint32_t(header[at + 3]);
    };
    uint32_t width = be32(16);
    uint32_t height = be32(20);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    w = int(width);
    h = int(height);
    return true;
}

// Images this large (the pages' backgrounds) decode on first draw rather than at start-up.
constexpr int64_t DEFERRED_PIXELS = 256 * 256;

}  // namespace

SdlResources::SdlResources(SDL_Renderer* renderer, std::string asset_root)
    : _renderer(renderer), _asset_root(std::move(asset_root)) {}

std::string SdlResources::full_path(const std::string& relative_path) const {
    if (_asset_root.empty())
        return relative_path;
    return _asset_root + "/" + relative_path;
}

Texture SdlResources::load_texture(const std::string& relative_path) {
    auto it = _textures.find(relative_path);
    if (it != _textures.end())
        return it->second;
    Texture texture;
    int w = 0;
    int h = 0;
    const std::string path = full_path(relative_path);
    if (png_size(path, w, h) && int64_t(w) * h >= DEFERRED_PIXELS) {
        texture = SdlTexture::deferred(_renderer, path, w, h, relative_path);
    } else if (SDL_Surface* surface = IMG_Load(path.c_str())) {
        texture = wrap_surface(_renderer, surface, relative_path);
        SDL_FreeSurface(surface);
    }
    if (!texture)
        log_error("missing image: " + relative_path);
    // Missing images are remembered too, so a draw never retries the disk.
    _textures.emplace(relative_path, texture);
    return texture;
}

Font SdlResources::load_font(const std::string& relative_path) {
    auto it = _fonts.find(relative_path);
    if (it != _fonts.end())
        return it->second;
    auto sdl_font = std::make_shared<SdlFont>(full_path(relative_path));
    Font font;
    // Opening it at a common size proves the file is a usable font; that size stays open.
    if (sdl_font->sized(16))
        font = sdl_font;
    else
        log_error("missing font: " + relative_path);
    _fonts.emplace(relative_path, font);
    return font;
}

Texture SdlResources::create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                                     const std::string& name) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    Texture made = wrap_surface(_renderer, surface, name);
    if (surface)
        SDL_FreeSurface(surface);
    return made;
}

void SdlResources::clear() {
    _textures.clear();
    _fonts.clear();
}
