/*
 * Turns shape, picture and text calls into SDL renderer calls on the current render target. A
 * point is turned and moved by the transform, then scaled and shifted by the output setting. A
 * pass begins with a clear that is held back, so that a first fill covering everything can replace
 * it; ending the pass settles what is left. Text is rendered once per font, size and string and
 * kept inside the font, with coloured and faded copies beside the white one. The canvas counts the
 * bytes of these textures and drops the longest unused when a new text would exceed a limit.
 */
#include "platform/sdl/sdl_canvas.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

Uint8 to_byte(double channel) {
    return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
}

SDL_Color to_sdl(const Color& c) {
    return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
}

// Whatever a font file offers; the cap height from the ink of "H", the usual typographic measure.
FontMetrics measure_font(TTF_Font* font) {
    FontMetrics m;
    m.ascent = TTF_FontAscent(font);
    // SDL_ttf gives the descent as a negative number; here it is a positive distance below the
    // baseline.
    m.descent = -TTF_FontDescent(font);
    m.line_height = TTF_FontHeight(font);
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
    // max_y is the top of the ink above the baseline. A font with no "H" uses its ascent instead.
    m.cap_height = TTF_GlyphMetrics(font, 'H', &min_x, &max_x, &min_y, &max_y, &advance) == 0
                       ? max_y
                       : m.ascent;
    return m;
}

// The bounding box of the pixels with any opacity in a rendered text.
SDL_Rect ink_of(SDL_Surface* surface) {
    // RGBA32 puts alpha in the fourth byte of a pixel on either byte order, which the scan relies
    // on. If the conversion fails the whole surface counts as ink, so no part of the text is cut
    // off.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba)
        return {0, 0, surface->w, surface->h};
    // The box starts inside out, so the first lit pixel sets all four edges, and right stays at -1
    // if there is none.
    int left = rgba->w, top = rgba->h, right = -1, bottom = -1;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            if (row[x * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // A text of spaces alone ends here; callers read a width of 0 as nothing to draw.
    if (right < 0)
        return {};
    // Both edges are inclusive: columns 2 to 5 are 4 pixels wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Takes ownership of sdl_texture, which the destructor destroys.
SdlTexture::SdlTexture(SDL_Texture* sdl_texture, int w, int h, std::string label)
    : texture(sdl_texture) {
    width = w;
    height = h;
    name = std::move(label);
}

// Size and label are known at once, while the file is read on the first get(). A null texture with
// a path set marks that state, and the renderer must still exist when the load happens.
std::shared_ptr<SdlTexture> SdlTexture::deferred(SDL_Renderer* renderer, std::string path, int w,
                                                 int h, std::string label) {
    auto texture = std::make_shared<SdlTexture>(nullptr, w, h, std::move(label));
    texture->_renderer = renderer;
    texture->_pending_path = std::move(path);
    return texture;
}

// Returns null when the file could not be loaded, and callers then draw nothing. The width and
// height stay as given to deferred(), even if the file's picture has another size.
SDL_Texture* SdlTexture::get() {
    if (texture || _pending_path.empty())
        return texture;
    if (SDL_Surface* surface = IMG_Load(_pending_path.c_str())) {
        texture = texture_from_surface(_renderer, surface);
        opaque = surface_is_opaque(surface);
        SDL_FreeSurface(surface);
    }
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    _pending_path.clear();  // one try: a broken file is not read again on every draw
    return texture;
}

// The surface stays the caller's to free. If the conversion to ARGB8888 fails, SDL is given the
// surface as it is.
SDL_Texture* texture_from_surface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface)
        return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888)
        return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, argb ? argb : surface);
    if (argb)
        SDL_FreeSurface(argb);
    return texture;
}

// Answers false in doubt (no surface, failed conversion), which costs a blend at worst; a wrong
// true would paint see-through pixels as solid.
bool surface_is_opaque(SDL_Surface* surface) {
    if (!surface)
        return false;
    // A palette format reports no alpha although its entries can carry some, so those pictures go
    // through the pixel check.
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette)
        return true;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!rgba)
        return false;
    bool opaque = true;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) +
                                                          y * rgba->pitch);
        // In ARGB8888 alpha is the top byte of the 32-bit value on any byte order. The outer loop
        // ends after the first row with a pixel below 255.
        opaque = std::all_of(row, row + rgba->w, [](Uint32 p) { return p >> 24 == 255; });
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return opaque;
}

// SDL destroys a renderer's textures along with the renderer, so this object has to go first.
SdlTexture::~SdlTexture() {
    if (texture)
        SDL_DestroyTexture(texture);
}

SdlFont::SdlFont(std::string font_path) : path(std::move(font_path)) {
    name = path;
}

// Tints may hold null textures, since failed ones are kept too. The canvas's byte totals are not
// touched here; _make_room takes the bytes off itself.
void SdlFont::Text::release() {
    if (texture)
        SDL_DestroyTexture(texture);
    for (size_t i = 0; i < tint_count; ++i) {
        if (tints[i].texture)
            SDL_DestroyTexture(tints[i].texture);
    }
    if (faded)
        SDL_DestroyTexture(faded);
    texture = nullptr;
    faded = nullptr;
    tint_count = 0;
}

SdlFont::~SdlFont() {
    for (auto& [size, sized] : sizes) {
        for (auto& [text, entry] : sized.texts)
            entry.release();
        if (sized.font)
            TTF_CloseFont(sized.font);
    }
}

// A size that fails to open is stored with a null font, so later calls return null without trying
// the file again.
SdlFont::Sized* SdlFont::sized(int size) {
    auto it = sizes.find(size);
    if (it == sizes.end()) {
        Sized fresh;
        fresh.font = TTF_OpenFont(path.c_str(), size);
        if (fresh.font)
            fresh.metrics = measure_font(fresh.font);
        it = sizes.emplace(size, std::move(fresh)).first;
    }
    return it->second.font ? &it->second : nullptr;
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : _renderer(renderer) {}

// Rotation comes first, then translation, then scale and offset. With a quarter turn, translation
// (10, 0), scale 2 and offset (0, 4), the point (3, 0) turns to (0, 3), moves to (10, 3) and lands
// on (20, 10).
SDL_FPoint SdlCanvas::_apply(double x, double y) const {
    return {static_cast<float>((_cos * x - _sin * y + _translation.x) * _scale + _offset.x),
            static_cast<float>((_sin * x + _cos * y + _translation.y) * _scale + _offset.y)};
}

// Nothing is drawn yet. The width and height are kept to recognise a fill that covers the whole
// target and makes the clear needless.
void SdlCanvas::begin_pass(SDL_Color clear, int width, int height) {
    _clear_pending = true;
    _clear_color = clear;
    _pass_width = width;
    _pass_height = height;
}

// A pass in which nothing was drawn still owes its clear, so leaving this call out could keep the
// old picture in the target.
void SdlCanvas::end_pass() {
    _settle();
}

void SdlCanvas::_clear() {
    _clear_pending = false;
    // A see-through clear, such as the one a layer starts with, is refused here and goes through
    // the renderer.
    if (_fill_target_pixels(_clear_color))
        return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, _clear_color.r, _clear_color.g, _clear_color.b,
                           _clear_color.a);
    SDL_RenderClear(_renderer);
}

// Writes a full-size opaque fill straight into the target surface. It returns false, with nothing
// written, when there is no such surface, the colour is not opaque, the sizes differ, pixels are
// not four bytes, or the surface needs locking; the caller must then use the renderer.
bool SdlCanvas::_fill_target_pixels(SDL_Color color) {
    SDL_Surface* target = _target_pixels;
    if (!target || color.a != 255 || target->w != _pass_width || target->h != _pass_height ||
        target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target))
        return false;
    // The renderer queues its commands. Those issued earlier must reach the surface before this
    // fill, or they would be drawn on top of it later.
    SDL_RenderFlush(_renderer);
    // The value SDL's own fill would write.
    const Uint32 value = SDL_MapRGBA(target->format, color.r, color.g, color.b, color.a);
    for (int y = 0; y < target->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                              size_t(y) * size_t(target->pitch));
        std::fill(row, row + target->w, value);
    }
    return true;
}

// Corners must run in order around the shape: the two triangles share the diagonal from corner 0
// to corner 2.
void SdlCanvas::_fill_quad(const Vec2 corners[4], const Color& color) {
    _settle();
    SDL_Vertex vertices[4];
    SDL_Color c = to_sdl(color);
    for (int i = 0; i < 4; ++i)
        vertices[i] = {_apply(corners[i].x, corners[i].y), c, {0.0F, 0.0F}};
    static constexpr int INDICES[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, nullptr, vertices, 4, INDICES, 6);
}

// Plain fills, outline strips and level or upright lines all end up here. Unturned they are SDL
// rectangles; turned they become a quad, because SDL's rectangle fill cannot rotate.
void SdlCanvas::_fill_local_rect(const Rect& rect, const Color& color) {
    if (rect.empty() || color.a <= 0.0)
        return;
    if (_rotation == 0.0) {
        SDL_Color c = to_sdl(color);
        SDL_FRect r = _output_rect(rect);
        // Coverage is judged in output pixels and opacity after rounding to a byte, so an alpha of
        // 0.999 (254.7, rounded to 255) counts as opaque.
        if (_clear_pending && c.a == 255 && r.x <= 0.0F && r.y <= 0.0F &&
            r.x + r.w >= float(_pass_width) && r.y + r.h >= float(_pass_height)) {
            _clear_pending = false;  // this fill covers every pixel the clear would have
            // If the surface cannot be written directly, the renderer does the fill below, with
            // the clear already dropped.
            if (_fill_target_pixels(c))
                return;
        }
        _settle();
        // An opaque colour is a plain fill: the software renderer then copies pixels instead
        // of blending each one, which is what makes a full repaint cheap.
        SDL_SetRenderDrawBlendMode(_renderer,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(_renderer, &r);
        return;
    }
    const Vec2 corners[4] = {{rect.x, rect.y},
                             {rect.x + rect.w, rect.y},
                             {rect.x + rect.w, rect.y + rect.h},
                             {rect.x, rect.y + rect.h}};
    _fill_quad(corners, color);
}

void SdlCanvas::fill_rect(const Rect& rect, const Color& color) {
    _fill_local_rect(rect, color);
}

// The border is at most half the shorter side. For a 10 by 6 rectangle and width 4, w becomes 3:
// the top and bottom strips meet in the middle and the side strips have no height left.
void SdlCanvas::draw_rect_outline(const Rect& rect, const Color& color, double width) {
    if (rect.empty() || width <= 0.0)
        return;
    // Four strips that never overlap, so a translucent border stays even.
    double w = std::min({width, rect.w / 2.0, rect.h / 2.0});
    // The top and bottom strips take the corners, and the side strips run between them.
    _fill_local_rect({rect.x, rect.y, rect.w, w}, color);
    _fill_local_rect({rect.x, rect.y + rect.h - w, rect.w, w}, color);
    _fill_local_rect({rect.x, rect.y + w, w, rect.h - 2.0 * w}, color);
    _fill_local_rect({rect.x + rect.w - w, rect.y + w, w, rect.h - 2.0 * w}, color);
}

// The line is centred on its path and ends flush at both points: a level line at y 10 with width 2
// covers 9 to 11. Equal end points take the first branch with a length of 0 and leave no mark.
void SdlCanvas::draw_line(const Vec2& from, const Vec2& to, const Color& color, double width) {
    if (width <= 0.0)
        return;
    double half = width / 2.0;
    if (from.y == to.y) {
        _fill_local_rect({std::min(from.x, to.x), from.y - half, std::abs(to.x - from.x), width},
                         color);
        return;
    }
    if (from.x == to.x) {
        _fill_local_rect({from.x - half, std::min(from.y, to.y), width, std::abs(to.y - from.y)},
                         color);
        return;
    }
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    // Both differences are non-zero here, so the length is above 0 and can divide.
    double length = std::hypot(dx, dy);
    // Half the width, at right angles to the line. From (0, 0) to (3, 4) with width 2, the length
    // is 5 and the normal (-0.8, 0.6).
    Vec2 normal{-dy / length * half, dx / length * half};
    const Vec2 corners[4] = {from + normal, to + normal, to - normal, from - normal};
    _fill_quad(corners, color);
}

void SdlCanvas::draw_texture(const Texture& texture, const Vec2& position) {
    if (!texture)
        return;
    draw_texture_rect(texture,
                      {position.x, position.y, double(texture->width), double(texture->height)},
                      Colors::WHITE);
}

void SdlCanvas::draw_texture_rect(const Texture& texture, const Rect& dest, const Color& modulate) {
    auto* sdl = dynamic_cast<SdlTexture*>(texture.get());
    // get() must run before sdl->opaque is read below, since a deferred picture learns its opacity
    // while loading.
    SDL_Texture* pixels = sdl ? sdl->get() : nullptr;
    if (!pixels)
        return;
    // Copied only at its own size: stretched, a copy and a blend sample pixels differently.
    const bool own_size =
        dest.w == double(sdl->width) && dest.h == double(sdl->height) && _scale == 1.0;
    _blit(pixels, dest, modulate, sdl->opaque && own_size);
}

// Blend mode and tint belong to the texture, so _blit sets them before it calls this.
void SdlCanvas::_copy(SDL_Texture* texture, const Rect& dest) {
    _settle();
    SDL_FRect d = _output_rect(dest);
    if (_rotation == 0.0) {
        SDL_RenderCopyF(_renderer, texture, nullptr, &d);
        return;
    }
    // SDL rotates about a point given relative to the destination; the transform's origin
    // sits at -dest there.
    SDL_FPoint centre{static_cast<float>(-dest.x * _scale), static_cast<float>(-dest.y * _scale)};
    // A 32 by 32 picture at (-16, -16) with scale 2 is 64 pixels wide and gets the centre (32,
    // 32), so it turns about its own middle. SDL wants degrees where the transform holds radians.
    SDL_RenderCopyExF(_renderer, texture, nullptr, &d, _rotation * 180.0 / std::numbers::pi,
                      &centre, SDL_FLIP_NONE);
}

// Red 1.4 and green 0.5 give a tint of 255 and 128, and an extra of 102 and 0: to_byte turns the
// negative remainder into 0. An extra above 1 is capped, so channels stop growing at 2.
TextureTint texture_tint(const Color& modulate) {
    TextureTint tint;
    tint.color = to_sdl(modulate);
    // Overbright: the part of each channel above 1 is added on top of the normal picture.
    tint.overbright = modulate.r > 1.0 || modulate.g > 1.0 || modulate.b > 1.0;
    if (tint.overbright)
        tint.over = {to_byte(modulate.r - 1.0), to_byte(modulate.g - 1.0),
                     to_byte(modulate.b - 1.0), tint.color.a};
    return tint;
}

// The caller vouches with `opaque` that the picture has no see-through pixel and is drawn at its
// own size.
void SdlCanvas::_blit(SDL_Texture* texture, const Rect& dest, const Color& modulate, bool opaque) {
    if (dest.empty() || modulate.a <= 0.0)
        return;
    const TextureTint tint = texture_tint(modulate);
    // Turned, the software renderer masks a copy's corners, which costs more than the blend.
    const bool copied = opaque && tint.color.a == 255 && _rotation == 0.0;
    SDL_SetTextureBlendMode(texture, copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, tint.color.r, tint.color.g, tint.color.b);
    SDL_SetTextureAlphaMod(texture, tint.color.a);
    _copy(texture, dest);
    if (!tint.overbright)
        return;
    // The second copy adds the extra light. The alpha set above still applies, so a fading
    // picture's glow fades with it.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    SDL_SetTextureColorMod(texture, tint.over.r, tint.over.g, tint.over.b);
    _copy(texture, dest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

// The same mapping as _apply without the rotation; _copy leaves the turning to SDL.
SDL_FRect SdlCanvas::_output_rect(const Rect& rect) const {
    return {static_cast<float>((rect.x + _translation.x) * _scale + _offset.x),
            static_cast<float>((rect.y + _translation.y) * _scale + _offset.y),
            static_cast<float>(rect.w * _scale), static_cast<float>(rect.h * _scale)};
}

// These outlast reset_transform, which resets the translation and rotation alone.
void SdlCanvas::set_output(double scale, Vec2 offset) {
    _scale = scale;
    _offset = offset;
}

// The rotation is in radians. An exact 0 selects the unturned paths, so a tiny leftover angle
// would lose the direct fills and copies.
void SdlCanvas::set_transform(const Vec2& translation, double rotation) {
    _translation = translation;
    _rotation = rotation;
    _cos = std::cos(rotation);
    _sin = std::sin(rotation);
}

void SdlCanvas::reset_transform() {
    set_transform({}, 0.0);
}

// Finds or renders the white text. Null means no usable font, text or size, and then ascent may be
// unset. An entry can lack a texture when rendering failed. A later call may drop the entry to
// make room, so the pointer must not be kept across calls.
SdlFont::Text* SdlCanvas::_text(const Font& font, std::string_view text, int size, int& ascent) {
    auto* sdl_font = dynamic_cast<SdlFont*>(font.get());
    if (!sdl_font || text.empty() || size <= 0)
        return nullptr;
    SdlFont::Sized* sized = sdl_font->sized(size);
    if (!sized)
        return nullptr;
    ascent = TTF_FontAscent(sized->font);
    auto it = sized->texts.find(text);
    if (it != sized->texts.end()) {
        it->second.last_used = ++_text_lookups;
        return &it->second;
    }

    std::string key(text);
    SdlFont::Text entry;
    entry.height = TTF_FontHeight(sized->font);
    // Measured before rendering, so a text that fails to render still has a width for
    // measure_text.
    TTF_SizeUTF8(sized->font, key.c_str(), &entry.width, nullptr);
    if (SDL_Surface* surface =
            TTF_RenderUTF8_Blended(sized->font, key.c_str(), SDL_Color{255, 255, 255, 255})) {
        entry.texture = SDL_CreateTextureFromSurface(_renderer, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        entry.ink = ink_of(surface);
        SDL_FreeSurface(surface);
        if (entry.texture)
            ++_text_textures_made;
    }
    // Room is made before the new entry goes in, so it cannot be the one dropped.
    _make_room(*sdl_font, *sized, entry.bytes());
    entry.last_used = ++_text_lookups;
    ++_texts_kept;
    _text_bytes += entry.bytes();
    return &sized->texts.emplace(std::move(key), std::move(entry)).first->second;
}

// Drops one text per round until the limits hold or no candidate is left. The count limit looks at
// this size alone, the byte limits at each size of this font. Texts of other fonts are out of
// reach, so the new text may be kept although the total is still too high.
void SdlCanvas::_make_room(SdlFont& font, SdlFont::Sized& sized, size_t bytes) {
    using Entry = std::unordered_map<std::string, SdlFont::Text, SdlFont::StringHash,
                                     std::equal_to<>>::iterator;
    // The longest unused text of one size, or of every size of the font. A linear search,
    // only when a new text comes: steady frames find theirs and never get here.
    auto oldest_in = [](SdlFont::Sized& among, Entry& oldest, bool& found) {
        for (auto it = among.texts.begin(); it != among.texts.end(); ++it) {
            // last_used is a rising count of lookups, so the smallest is the longest unused.
            if (!found || it->second.last_used < oldest->second.last_used) {
                oldest = it;
                found = true;
            }
        }
    };
    for (;;) {
        Entry oldest;
        bool found = false;
        SdlFont::Sized* from = &sized;
        if (sized.texts.size() >= MAX_TEXTS_PER_SIZE) {
            oldest_in(sized, oldest, found);
        } else if (_text_bytes + bytes > MAX_TEXT_BYTES ||
                   // A tinted and a faded copy take about twice the white texture's bytes.
                   _tinted_text_bytes + 2 * bytes > MAX_TINTED_TEXT_BYTES) {
            for (auto& [size, among] : font.sizes) {
                bool older = false;
                Entry candidate;
                oldest_in(among, candidate, older);
                if (older && (!found || candidate->second.last_used < oldest->second.last_used)) {
                    oldest = candidate;
                    from = &among;
                    found = true;
                }
            }
        }
        if (!found)
            return;
        SdlFont::Text& gone = oldest->second;
        // The smaller value is taken off because an unsigned total would wrap round below 0.
        _text_bytes -= std::min(_text_bytes, gone.bytes());
        _tinted_text_bytes -= std::min(_tinted_text_bytes, gone.kept_bytes);
        _texts_kept -= std::min<size_t>(_texts_kept, 1);
        gone.release();
        // The iterator belongs to the map of the size it was found in, which may be another than
        // the new text's.
        from->texts.erase(oldest);
    }
}

// Null tells draw_text to tint the white texture instead. The key leaves out alpha, as draw_text
// comes here with opaque colours alone.
SDL_Texture* SdlCanvas::_tinted(const Font& font, std::string_view text, int size,
                                SdlFont::Text& entry, const SDL_Color& color) {
    const Uint32 rgb = Uint32(color.r) << 16 | Uint32(color.g) << 8 | color.b;
    for (size_t i = 0; i < entry.tint_count; ++i) {
        if (entry.tints[i].rgb == rgb)
            return entry.tints[i].texture;
    }
    // Bounded: a text shown in many colours, or too many texts, fall back to tinting.
    const size_t bytes = size_t(entry.ink.w) * size_t(entry.ink.h) * 4;
    if (entry.tint_count == SdlFont::MAX_TINTS ||
        _tinted_text_bytes + bytes > MAX_TINTED_TEXT_BYTES)
        return nullptr;
    auto* sdl_font = static_cast<SdlFont*>(font.get());
    SdlFont::Sized* sized = sdl_font->sized(size);
    std::string key(text);
    SDL_Texture* texture = nullptr;
    if (SDL_Surface* surface =
            TTF_RenderUTF8_Blended(sized->font, key.c_str(), {color.r, color.g, color.b, 255})) {
        // Only its lit pixels: the clear ones around them would be blended for nothing.
        SDL_Surface* lit = nullptr;
        // The ink box was measured on the white rendering, so it fits a rendering of the same size
        // and no other.
        if (surface->w == entry.width && surface->h == entry.height)
            lit = SDL_CreateRGBSurfaceWithFormat(0, entry.ink.w, entry.ink.h, 32,
                                                 surface->format->format);
        if (lit) {
            // Copies colour and alpha as they are. Blending would mix the soft edges with the
            // empty surface's black.
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
            SDL_Rect ink = entry.ink;
            if (SDL_BlitSurface(surface, &ink, lit, nullptr) == 0)
                texture = SDL_CreateTextureFromSurface(_renderer, lit);
            SDL_FreeSurface(lit);
        }
        SDL_FreeSurface(surface);
    }
    // Kept even when it failed, so a failure is not retried on every draw.
    entry.tints[entry.tint_count++] = {rgb, texture};
    if (texture) {
        ++_tinted_texts_made;
        _tinted_text_bytes += bytes;
        // The entry's own share, which _make_room takes off the total when the text goes.
        entry.kept_bytes += bytes;
    }
    return texture;
}

// One texture per text, filled again whenever the colour or alpha changes, so a fade makes no new
// textures. Without a texture, empty coverage means not tried yet and a single byte means it
// failed.
SDL_Texture* SdlCanvas::_faded(const Font& font, std::string_view text, int size,
                               SdlFont::Text& entry, const SDL_Color& color) {
    if (!entry.faded && entry.coverage.empty()) {
        // One try: the coverage stays empty (and the text is tinted at draw time) on failure.
        const size_t bytes = size_t(entry.width) * size_t(entry.height) * 5;
        // Five bytes a pixel: four in the texture, one of coverage. Being over the limit is not
        // marked as a failure, so a later draw tries again.
        if (_tinted_text_bytes + bytes > MAX_TINTED_TEXT_BYTES)
            return nullptr;
        auto* sdl_font = static_cast<SdlFont*>(font.get());
        std::string key(text);
        SDL_Surface* white =
            TTF_RenderUTF8_Blended(sdl_font->sized(size)->font, key.c_str(), {255, 255, 255, 255});
        SDL_Surface* argb =
            white ? SDL_ConvertSurfaceFormat(white, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (white)
            SDL_FreeSurface(white);
        if (argb && argb->w == entry.width && argb->h == entry.height)
            entry.faded = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
        if (entry.faded) {
            SDL_SetTextureBlendMode(entry.faded, SDL_BLENDMODE_BLEND);
            entry.coverage.resize(size_t(argb->w) * size_t(argb->h));
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                const auto* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    entry.coverage[size_t(y) * size_t(argb->w) + size_t(x)] = Uint8(row[x] >> 24);
            }
            SDL_UnlockSurface(argb);
            _tinted_text_bytes += bytes;
            entry.kept_bytes += bytes;
            entry.faded_argb = 0;  // nothing filled yet: fully transparent black
        } else {
            entry.coverage.assign(1, 0);
        }
        if (argb)
            SDL_FreeSurface(argb);
    }
    if (!entry.faded)
        return nullptr;
    const Uint32 rgb = Uint32(color.r) << 16 | Uint32(color.g) << 8 | color.b;
    const Uint32 argb = Uint32(color.a) << 24 | rgb;
    // draw_text has already turned away an alpha of 0, so a new texture, marked 0, does not match
    // and is filled on first use.
    if (argb == entry.faded_argb)
        return entry.faded;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(entry.faded, nullptr, &pixels, &pitch) != 0)
        return nullptr;
    // The opacity a tint at draw time would give each pixel, so the picture stays the same.
    std::array<Uint32, 256> by_coverage;
    // Worked out once for each of the 256 coverages rather than for each pixel. Coverage 200 at
    // alpha 128 gives 25600 / 255, cut to 100.
    for (Uint32 c = 0; c < 256; ++c)
        by_coverage[c] = (c * color.a / 255) << 24 | rgb;
    for (int y = 0; y < entry.height; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        const Uint8* in = entry.coverage.data() + size_t(y) * size_t(entry.width);
        for (int x = 0; x < entry.width; ++x)
            out[x] = by_coverage[in[x]];
    }
    SDL_UnlockTexture(entry.faded);
    entry.faded_argb = argb;
    return entry.faded;
}

// Takes one of three ways: opaque text, unturned and unscaled, from its coloured lit pixels;
// translucent text from the faded copy; the rest (overbright, turned or scaled opaque text, or a
// copy that was refused) from the white texture tinted as it is drawn.
void SdlCanvas::draw_text(const Font& font, std::string_view text, const Vec2& baseline, int size,
                          const Color& color) {
    int ascent = 0;
    SdlFont::Text* entry = _text(font, text, size, ascent);
    if (!entry || !entry->texture || color.a <= 0.0)
        return;
    // Text is placed by its baseline and textures by their top: baseline 100 with ascent 20 starts
    // at 80.
    const Rect dest{baseline.x, baseline.y - ascent, double(entry->width), double(entry->height)};
    if (color.r <= 1.0 && color.g <= 1.0 && color.b <= 1.0) {
        const SDL_Color c = to_sdl(color);
        if (c.a == 0)
            return;
        if (c.a == 255 && entry->ink.w <= 0)
            return;  // nothing of it lights up
        // Unturned, an opaque text is drawn from its lit pixels alone, placed on the whole pixel
        // where the renderer would have put the whole texture.
        if (c.a == 255 && _rotation == 0.0 && _scale == 1.0) {
            if (SDL_Texture* lit = _tinted(font, text, size, *entry, c)) {
                // The whole texture's place is cut to a full pixel, then mapped back through
                // offset, scale and translation, because _blit applies them again. A text at 10.7
                // whose ink starts 3 pixels in is drawn at 13, not 13.7.
                const SDL_FRect at = _output_rect(dest);
                const Rect ink{
                    (std::trunc(at.x) - _offset.x) / _scale - _translation.x + entry->ink.x,
                    (std::trunc(at.y) - _offset.y) / _scale - _translation.y + entry->ink.y,
                    double(entry->ink.w), double(entry->ink.h)};
                _blit(lit, ink, Colors::WHITE);
                return;
            }
        } else if (c.a != 255) {
            if (SDL_Texture* own = _faded(font, text, size, *entry, c)) {
                // White leaves the copy unchanged, as it already holds the colour and the alpha.
                _blit(own, dest, Colors::WHITE);
                return;
            }
        }
    }
    _blit(entry->texture, dest, color);
}

// Measuring renders and keeps the text, so a draw that follows finds it ready. The height is the
// font's, even for an empty text; without a font the size stands in for it.
Vec2 SdlCanvas::measure_text(const Font& font, std::string_view text, int size) {
    auto* sdl_font = dynamic_cast<SdlFont*>(font.get());
    SdlFont::Sized* sized = sdl_font ? sdl_font->sized(size) : nullptr;
    if (!sized)
        return {0.0, double(size)};
    double height = TTF_FontHeight(sized->font);
    int ascent = 0;
    const SdlFont::Text* entry = _text(font, text, size, ascent);
    return {entry ? double(entry->width) : 0.0, height};
}

FontMetrics SdlCanvas::font_metrics(const Font& font, int size) {
    auto* sdl_font = dynamic_cast<SdlFont*>(font.get());
    SdlFont::Sized* sized = sdl_font && size > 0 ? sdl_font->sized(size) : nullptr;
    if (!sized)
        return {double(size), 0.0, double(size), double(size)};
    return sized->metrics;
}

// The box is relative to the baseline's start, with y growing downwards: ink starting 4 pixels
// below the texture's top, with ascent 20, has y -16. A text with no lit pixels gives an empty
// box.
Rect SdlCanvas::text_ink_box(const Font& font, std::string_view text, int size) {
    int ascent = 0;
    const SdlFont::Text* entry = _text(font, text, size, ascent);
    if (!entry || !entry->texture || entry->ink.w <= 0)
        return {};
    return {double(entry->ink.x), double(entry->ink.y - ascent), double(entry->ink.w),
            double(entry->ink.h)};
}
