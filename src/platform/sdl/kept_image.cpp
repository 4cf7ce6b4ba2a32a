#include "platform/sdl/kept_image.h"

#include "platform/sdl/sdl_canvas.h"

bool KeptImage::keep(SDL_Renderer* renderer, const Texture& image) {
    if (_pixels && image == _image)
        return true;
    _pixels.reset();
    _image = image;
    auto* sdl = dynamic_cast<SdlTexture*>(image.get());
    SDL_Texture* texture = sdl ? sdl->get() : nullptr;
    int w = 0;
    int h = 0;
    Uint32 format = 0;
    if (!texture || SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || w <= 0 || h <= 0 ||
        SDL_BITSPERPIXEL(format) != 32)
        return false;
    // In the texture's own format, so that SDL picks the blitter the renderer would.
    SDL_Texture* target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    std::shared_ptr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format),
                                         SDL_FreeSurface);
    bool ok = target && surface;
    if (ok) {
        // Copied as it is: no blending, no tint.
        SDL_SetRenderTarget(renderer, target);
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ok = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, format, surface->pixels, surface->pitch) == 0;
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    if (target)
        SDL_DestroyTexture(target);
    if (ok)
        _pixels = std::move(surface);
    return ok;
}

void KeptImage::draw_onto(SDL_Surface* picture, Vec2 position, const Color& modulate) const {
    if (!_pixels || modulate.a <= 0.0)
        return;
    SDL_Surface* source = _pixels.get();
    // Whole pixels as the renderer takes a place given in floats: cut towards zero.
    SDL_Rect place{int(float(position.x)), int(float(position.y)), source->w, source->h};
    const TextureTint tint = texture_tint(modulate);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(source, tint.color.r, tint.color.g, tint.color.b);
    SDL_SetSurfaceAlphaMod(source, tint.color.a);
    SDL_Rect clipped = place;
    SDL_BlitSurface(source, nullptr, picture, &clipped);
    if (!tint.overbright)
        return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_ADD);
    SDL_SetSurfaceColorMod(source, tint.over.r, tint.over.g, tint.over.b);
    clipped = place;
    SDL_BlitSurface(source, nullptr, picture, &clipped);
}
