#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"

// A texture owned by the SDL back end.
struct SdlTexture : TextureData {
    SdlTexture(SDL_Texture* sdl_texture, int w, int h, std::string label);
    ~SdlTexture() override;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;
    // A large image whose pixels are decoded on its first draw, so start-up only reads its size.
    static std::shared_ptr<SdlTexture> deferred(SDL_Renderer* renderer, std::string path, int w,
                                                int h, std::string label);
    // The texture, decoding a deferred image first; null when it cannot be had.
    SDL_Texture* get();
    SDL_Texture* texture = nullptr;
    // Every pixel is fully opaque: drawn unfaded and unturned it is copied, not blended, which
    // gives the same pixels for much less work (the pages' backgrounds, the floor's tiles).
    bool opaque = false;

  private:
    SDL_Renderer* _renderer = nullptr;
    std::string _pending_path;
};

// A font file, opened once per size on first use; each distinct string is rendered once.
struct SdlFont : FontData {
    // The same text rendered in one colour: SDL's software renderer blends an unmodulated
    // texture with its fast alpha blitter, where a tinted one takes its slow generic path.
    struct Tint {
        Uint32 rgb = 0;
        SDL_Texture* texture = nullptr;
    };
    static constexpr size_t MAX_TINTS = 4;  // per text; further colours are tinted at draw time
    struct Text {
        SDL_Texture* texture = nullptr;  // white; tinted at draw time
        int width = 0;
        int height = 0;
        SDL_Rect ink{};  // the lit pixels, from the texture's top-left corner
        std::array<Tint, MAX_TINTS> tints{};
        size_t tint_count = 0;
        // For a text drawn translucent (a fading or pulsing one): its coverage, and a texture
        // holding it in the last colour and opacity asked for, refilled when they change.
        std::vector<Uint8> coverage;
        SDL_Texture* faded = nullptr;
        Uint32 faded_argb = 0;
        // When it was last asked for (the canvas's count of lookups), so that the text unused
        // longest gives way first; and the bytes its tinted and faded copies hold.
        uint64_t last_used = 0;
        size_t kept_bytes = 0;
        // The bytes of its white texture.
        size_t bytes() const { return size_t(width) * size_t(height) * 4; }
        // Destroys its textures.
        void release();
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Sized {
        TTF_Font* font = nullptr;
        FontMetrics metrics;
        std::unordered_map<std::string, Text, StringHash, std::equal_to<>> texts;
    };

    explicit SdlFont(std::string path);
    ~SdlFont() override;
    SdlFont(const SdlFont&) = delete;
    SdlFont& operator=(const SdlFont&) = delete;

    // Null when the file cannot be opened at that size.
    Sized* sized(int size);

    std::string path;
    std::map<int, Sized> sizes;
};

// Every pixel of the surface is fully opaque.
bool surface_is_opaque(SDL_Surface* surface);
// A texture of the surface's pixels, held as ARGB8888: SDL's software renderer blends that
// over the view's picture with its fast blitter (other layouts take a slower, generic one).
SDL_Texture* texture_from_surface(SDL_Renderer* renderer, SDL_Surface* surface);

// How a texture drawn with `modulate` is tinted: its colour and alpha modulation, and, for a
// channel above 1, the part above drawn added on top.
struct TextureTint {
    SDL_Color color{};
    bool overbright = false;
    SDL_Color over{};
};
TextureTint texture_tint(const Color& modulate);

// Paints on whatever render target is current.
class SdlCanvas : public Canvas {
  public:
    explicit SdlCanvas(SDL_Renderer* renderer);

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

    // Where view pixels land on the current target: scaled, then moved (the window's letterbox).
    void set_output(double scale, Vec2 offset);

    // A pass over a whole target of `size` pixels that starts cleared to `clear`. The clear is
    // held back until something is drawn, and dropped when that is an opaque fill of the whole
    // target (as every screen's repaint begins): one full-view fill a pass instead of two.
    void begin_pass(SDL_Color clear, int width, int height);
    // Ends the pass: a pass that drew nothing still leaves its target cleared.
    void end_pass();
    // The memory the renderer draws the current target into, where it may be written directly
    // (null: not known). A pass's first fill of the whole target then goes straight into it:
    // SDL's own fill bypasses the cache, so what is drawn and blended over the fill next would
    // read it back from memory.
    void set_target_pixels(SDL_Surface* pixels) { _target_pixels = pixels; }

    // Text textures made so far (each distinct font, size and string once while it is kept).
    size_t text_textures_made() const { return _text_textures_made; }
    // Texts kept rendered, over every font and size, and the bytes of their white textures.
    // Both are bounded, and so are the tinted copies' bytes: a new text beyond a bound replaces
    // the one drawn longest ago, so play that shows ever new strings (a date, a count) keeps a
    // steady footprint.
    size_t texts_kept() const { return _texts_kept; }
    size_t text_bytes() const { return _text_bytes; }
    // The instructions and credits, the pages with most text, take 3.7 MB white and 2.3 MB
    // tinted (bench_sdl_long_play): they fit with room, and random play reaches the bounds
    // within about ten minutes.
    static constexpr size_t MAX_TEXTS_PER_SIZE = 512;
    static constexpr size_t MAX_TEXT_BYTES = size_t(5) << 20;
    // Texts kept rendered in a colour of their own, and the bytes they hold (capped).
    size_t tinted_texts_made() const { return _tinted_texts_made; }
    size_t tinted_text_bytes() const { return _tinted_text_bytes; }
    static constexpr size_t MAX_TINTED_TEXT_BYTES = size_t(4) << 20;

  private:
    // Transform and output mapping applied to a point, and to an unrotated rectangle.
    SDL_FPoint _apply(double x, double y) const;
    SDL_FRect _output_rect(const Rect& rect) const;
    void _fill_quad(const Vec2 corners[4], const Color& color);
    // A rectangle in local coordinates, rotated and moved by the transform.
    void _fill_local_rect(const Rect& rect, const Color& color);
    void _blit(SDL_Texture* texture, const Rect& dest, const Color& modulate, bool opaque = false);
    void _copy(SDL_Texture* texture, const Rect& dest);
    // Carries out a held-back clear before anything else is drawn.
    void _settle() {
        if (_clear_pending)
            _clear();
    }
    void _clear();
    // The whole target filled with an opaque `color` through `_target_pixels`, after anything
    // queued before; false (nothing done) when those are not known or not the pass's size.
    bool _fill_target_pixels(SDL_Color color);
    SdlFont::Text* _text(const Font& font, std::string_view text, int size, int& ascent);
    // The text's texture in this colour, made on first use; null when none is kept for it.
    SDL_Texture* _tinted(const Font& font, std::string_view text, int size, SdlFont::Text& entry,
                         const SDL_Color& color);
    // The text's texture in this colour and opacity; null when none is kept for it.
    SDL_Texture* _faded(const Font& font, std::string_view text, int size, SdlFont::Text& entry,
                        const SDL_Color& color);
    // Makes room for a text of `bytes` of one font size: drops the longest unused of that size
    // while the count would pass its bound, of any size while the bytes would, the tinted
    // copies' included (room is kept for the new text's own, so tinting goes on).
    void _make_room(SdlFont& font, SdlFont::Sized& sized, size_t bytes);

    SDL_Renderer* _renderer;
    Vec2 _translation;
    double _rotation = 0.0;
    double _cos = 1.0;
    double _sin = 0.0;
    double _scale = 1.0;
    Vec2 _offset;
    bool _clear_pending = false;
    SDL_Color _clear_color{};
    int _pass_width = 0;
    int _pass_height = 0;
    SDL_Surface* _target_pixels = nullptr;
    size_t _text_textures_made = 0;
    uint64_t _text_lookups = 0;
    size_t _texts_kept = 0;
    size_t _text_bytes = 0;
    size_t _tinted_texts_made = 0;
    size_t _tinted_text_bytes = 0;
};
