#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/damage.h"

// A pass's drawing kept as a list of calls, so that a back end can paint only what changed: it
// records a repaint, asks where it differs from the last one's record, and replays onto its
// kept picture (clipped to that damage) the calls that can touch it. Measures are answered by
// the real canvas given at construction. Steady passes allocate nothing.
//
// The record holds the textures and fonts it drew, so a handle's pixels cannot be swapped for
// another image's at the same address while it is kept. A texture whose pixels change under
// the same handle (a late download) needs a full repaint: the back end knows when.
class DrawRecord : public Canvas {
  public:
    enum class Kind : uint8_t { FILL, OUTLINE, LINE, TEXTURE, TEXTURE_RECT, TEXT };

    // One call, with the transform it was drawn under.
    struct Command {
        Kind kind = Kind::FILL;
        Rect rect;           // FILL, OUTLINE, TEXTURE_RECT; TEXTURE: its position and size
        Vec2 from, to;       // LINE; TEXT: the baseline's left end in `from`
        Color color;         // fill, line or text colour, or a texture's modulation
        double width = 0.0;  // OUTLINE, LINE
        int size = 0;        // TEXT
        uint32_t text_begin = 0;
        uint32_t text_length = 0;
        Texture texture;
        Font font;
        Vec2 translation;
        double rotation = 0.0;
        // The view pixels it can change; measured on demand for text.
        Rect bounds;
        bool bounds_known = false;
    };

    explicit DrawRecord(Canvas& measurer);

    // Forgets the calls (keeping their room) and starts again without a transform.
    void clear();
    // Every call recorded from now on is also drawn on `target` as it comes (null: none), for a
    // back end that paints the whole pass anyway and only wants to know what changed.
    void forward_to(Canvas* target) { _forward = target; }
    size_t size() const { return _commands.size(); }
    const Command& operator[](size_t index) const { return _commands[index]; }
    std::string_view text_of(const Command& command) const;
    // Swaps the calls with `other`'s (both keep their room): this frame's record becomes the
    // last.
    void swap(DrawRecord& other);

    // Adds to `out` the pixels where drawing this record gives a different picture from drawing
    // `before`: calls are matched from both ends, and those in between that are not the same
    // call add where each can draw. Either record may be empty; where the last picture is not
    // known, the caller damages the whole view instead.
    void damage_since(DrawRecord& before, Damage& out);
    // Draws onto `target` the calls that can touch `damage`, under their transforms; the target
    // starts and ends without one. The caller clips to the damage.
    void replay(Canvas& target, const Damage& damage);
    // Where any call can draw (the text measured).
    Rect drawn_bounds();

    // Canvas: recorded.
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
    // Canvas: asked of the measurer.
    Vec2 measure_text(const Font& font, std::string_view text, int size) override;
    FontMetrics font_metrics(const Font& font, int size) override;
    Rect text_ink_box(const Font& font, std::string_view text, int size) override;

    // Beyond its own rectangle a call may touch this much around it (edges that are rounded or
    // smoothed); text more, for glyphs that overhang their measured ink.
    static constexpr double MARGIN = 1.0;
    static constexpr double TEXT_MARGIN = 2.0;

  private:
    Command& _push(Kind kind);
    bool _same(const Command& a, const DrawRecord& other, const Command& b) const;
    const Rect& _bounds(Command& command);
    // Adds where the call can draw, as tightly as its kind allows.
    void _add_damage(Command& command, Damage& out);
    // Whether the call can touch `damage` without measuring it (text is placed by a band around
    // its baseline).
    bool _may_touch(const Command& command, const Damage& damage) const;
    Rect _placed(const Rect& local, const Command& command) const;

    Canvas& _measurer;
    Canvas* _forward = nullptr;
    std::vector<Command> _commands;
    std::string _text;
    Vec2 _translation;
    double _rotation = 0.0;
};
