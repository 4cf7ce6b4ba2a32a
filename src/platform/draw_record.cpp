/*
 * Records drawing calls as values, each with the transform in force, and can pass them on to
 * another canvas at the same time. Comparing two records turns their differing calls into damage,
 * and replaying draws again, in the original order, the calls that may reach that damage. Shapes
 * get their bounds when recorded; text gets them when first needed and keeps them. Text bytes sit
 * in one shared buffer that commands address by offset, so a command is only readable through the
 * record that holds it.
 */
#include "platform/draw_record.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Room for a busy screen's calls and texts, so that steady passes never grow.
constexpr size_t COMMANDS_RESERVED = 4096;
constexpr size_t TEXT_RESERVED = 64 * 1024;

Rect grown(const Rect& r, double by) {
    return {r.x - by, r.y - by, r.w + 2.0 * by, r.h + 2.0 * by};
}
}  // namespace

DrawRecord::DrawRecord(Canvas& measurer) : _measurer(measurer) {
    _commands.reserve(COMMANDS_RESERVED);
    _text.reserve(TEXT_RESERVED);
}

// The forwarding target stays set; only the calls, their text and the current transform are
// dropped.
void DrawRecord::clear() {
    _commands.clear();
    _text.clear();
    _translation = {};
    _rotation = 0.0;
}

// Commands and text must move together, as the offsets in one index the other. The measurer and
// the forwarding target stay with their own record.
void DrawRecord::swap(DrawRecord& other) {
    _commands.swap(other._commands);
    _text.swap(other._text);
    std::swap(_translation, other._translation);
    std::swap(_rotation, other._rotation);
}

// The view points into _text, so it holds only until that buffer is appended to, cleared or
// swapped. Commands store offsets because growth may move the buffer.
std::string_view DrawRecord::text_of(const Command& command) const {
    return std::string_view(_text).substr(command.text_begin, command.text_length);
}

// The returned reference is good only until the next push, which may move the vector. Fields a
// kind does not set keep their defaults, which lets _same() compare them all.
DrawRecord::Command& DrawRecord::_push(Kind kind) {
    Command& c = _commands.emplace_back();
    c.kind = kind;
    c.translation = _translation;
    c.rotation = _rotation;
    return c;
}

Rect DrawRecord::_placed(const Rect& local, const Command& command) const {
    if (local.empty())
        return {};
    if (command.rotation == 0.0)
        return {local.x + command.translation.x, local.y + command.translation.y, local.w, local.h};
    // Turns the four corners and takes the box around them. A 10 x 4 rectangle at the origin
    // turned by a quarter spans x -4 to 0 and y 0 to 10, before the margin is added.
    const double c = std::cos(command.rotation);
    const double s = std::sin(command.rotation);
    const Vec2 corners[4] = {{local.x, local.y},
                             {local.x + local.w, local.y},
                             {local.x, local.y + local.h},
                             {local.x + local.w, local.y + local.h}};
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double x = c * corners[i].x - s * corners[i].y + command.translation.x;
        const double y = s * corners[i].x + c * corners[i].y + command.translation.y;
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    // A turned edge is smoothed over a pixel more.
    return grown({left, top, right - left, bottom - top}, MARGIN);
}

void DrawRecord::fill_rect(const Rect& rect, const Color& color) {
    Command& c = _push(Kind::FILL);
    c.rect = rect;
    c.color = color;
    c.bounds = _placed(grown(rect, MARGIN), c);
    c.bounds_known = true;
    // The target gets the untransformed arguments, because set_transform() is forwarded to it as
    // well.
    if (_forward)
        _forward->fill_rect(rect, color);
}

void DrawRecord::draw_rect_outline(const Rect& rect, const Color& color, double width) {
    Command& c = _push(Kind::OUTLINE);
    c.rect = rect;
    c.color = color;
    c.width = width;
    // The border lies inside the rectangle, so its width adds nothing to the bounds.
    c.bounds = _placed(grown(rect, MARGIN), c);
    c.bounds_known = true;
    if (_forward)
        _forward->draw_rect_outline(rect, color, width);
}

void DrawRecord::draw_line(const Vec2& from, const Vec2& to, const Color& color, double width) {
    Command& c = _push(Kind::LINE);
    c.from = from;
    c.to = to;
    c.color = color;
    c.width = width;
    const Rect span{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                    std::abs(to.y - from.y)};
    // Half the width lies on either side of the line. From (0, 5) to (10, 5) with width 2 the box
    // grows by 2, to x -2 to 12 and y 3 to 7; without this a level line would have a box of no
    // height.
    c.bounds = _placed(grown(span, std::abs(width) / 2.0 + MARGIN), c);
    c.bounds_known = true;
    if (_forward)
        _forward->draw_line(from, to, color, width);
}

void DrawRecord::draw_texture(const Texture& texture, const Vec2& position) {
    Command& c = _push(Kind::TEXTURE);
    c.texture = texture;
    // A null texture is recorded with zero size, so the call keeps its place in the list.
    c.rect = {position.x, position.y, texture ? double(texture->width) : 0.0,
              texture ? double(texture->height) : 0.0};
    c.color = Colors::WHITE;
    c.bounds = _placed(grown(c.rect, MARGIN), c);
    c.bounds_known = true;
    if (_forward)
        _forward->draw_texture(texture, position);
}

void DrawRecord::draw_texture_rect(const Texture& texture, const Rect& dest,
                                   const Color& modulate) {
    Command& c = _push(Kind::TEXTURE_RECT);
    c.texture = texture;
    c.rect = dest;
    c.color = modulate;
    c.bounds = _placed(grown(dest, MARGIN), c);
    c.bounds_known = true;
    if (_forward)
        _forward->draw_texture_rect(texture, dest, modulate);
}

// No command is recorded for a transform: it is copied into each call that follows, so replay can
// skip calls without losing it.
void DrawRecord::set_transform(const Vec2& translation, double rotation) {
    _translation = translation;
    _rotation = rotation;
    if (_forward)
        _forward->set_transform(translation, rotation);
}

void DrawRecord::reset_transform() {
    _translation = {};
    _rotation = 0.0;
    if (_forward)
        _forward->reset_transform();
}

void DrawRecord::draw_text(const Font& font, std::string_view text, const Vec2& baseline, int size,
                           const Color& color) {
    Command& c = _push(Kind::TEXT);
    c.font = font;
    c.from = baseline;
    c.size = size;
    c.color = color;
    // The offset must be taken before the append. bounds_known stays false, leaving the measuring
    // to _bounds().
    c.text_begin = static_cast<uint32_t>(_text.size());
    c.text_length = static_cast<uint32_t>(text.size());
    _text.append(text);
    if (_forward)
        _forward->draw_text(font, text, baseline, size, color);
}

Vec2 DrawRecord::measure_text(const Font& font, std::string_view text, int size) {
    return _measurer.measure_text(font, text, size);
}

FontMetrics DrawRecord::font_metrics(const Font& font, int size) {
    return _measurer.font_metrics(font, size);
}

Rect DrawRecord::text_ink_box(const Font& font, std::string_view text, int size) {
    return _measurer.text_ink_box(font, text, size);
}

const Rect& DrawRecord::_bounds(Command& command) {
    if (!command.bounds_known) {
        // Only text is measured late: most of it never changes, so it is never measured.
        Rect ink = _measurer.text_ink_box(command.font, text_of(command), command.size);
        // Text without ink keeps an empty box, which is also marked known and so not measured
        // again.
        if (!ink.empty()) {
            ink.x += command.from.x;
            ink.y += command.from.y;
            ink = _placed(grown(ink, TEXT_MARGIN), command);
        }
        command.bounds = ink;
        command.bounds_known = true;
    }
    return command.bounds;
}

bool DrawRecord::_may_touch(const Command& command, const Damage& damage) const {
    if (command.bounds_known)
        return damage.intersects(command.bounds);
    // A turned text would need its measured box, so it counts as touching; drawing a call too many
    // is harmless under the caller's clip.
    if (command.rotation != 0.0)
        return true;
    // No glyph reaches two sizes above its baseline or one below, nor a size left of its start.
    const double size = std::abs(double(command.size));
    // The width is unknown without measuring, so the band runs far to the right. Size 20 at
    // baseline (100, 200), untranslated, gives a band from x 78 and from y 158 to 222.
    const Rect band{command.from.x + command.translation.x - size - TEXT_MARGIN,
                    command.from.y + command.translation.y - 2.0 * size - TEXT_MARGIN, 1e9,
                    3.0 * size + 2.0 * TEXT_MARGIN};
    return damage.intersects(band);
}

bool DrawRecord::_same(const Command& a, const DrawRecord& other, const Command& b) const {
    // Textures and fonts are compared by identity, not content. Bounds are left out: they follow
    // from the other fields, and for text may be known on one side only.
    if (a.kind != b.kind || a.rect != b.rect || a.from != b.from || a.to != b.to ||
        a.color != b.color || a.width != b.width || a.size != b.size ||
        a.texture.get() != b.texture.get() || a.font.get() != b.font.get() ||
        a.translation != b.translation || a.rotation != b.rotation)
        return false;
    return a.kind != Kind::TEXT || text_of(a) == other.text_of(b);
}

void DrawRecord::damage_since(DrawRecord& before, Damage& out) {
    const size_t n = before._commands.size();
    const size_t m = _commands.size();
    size_t prefix = 0;
    while (prefix < n && prefix < m && _same(_commands[prefix], before, before._commands[prefix]))
        ++prefix;
    size_t suffix = 0;
    // The limits keep the suffix out of the prefix. From A A to A the prefix is 1 and the suffix
    // must stay 0, or a call would be matched twice and the unsigned subtractions below would
    // wrap.
    while (suffix < n - prefix && suffix < m - prefix &&
           _same(_commands[m - 1 - suffix], before, before._commands[n - 1 - suffix]))
        ++suffix;
    const size_t old_middle = n - prefix - suffix;
    const size_t new_middle = m - prefix - suffix;
    // With equal counts, calls pair up by index: A B C against X B Y damages where A, X, C and Y
    // draw, and skips B.
    if (old_middle == new_middle) {
        // A pixel met only by calls that are the same in both is drawn the same.
        for (size_t i = prefix; i < prefix + new_middle; ++i) {
            if (_same(_commands[i], before, before._commands[i]))
                continue;
            // The old call goes through its own record, whose buffer holds its text. Both places
            // count: the old one must be uncovered and the new one painted.
            before._add_damage(before._commands[i], out);
            _add_damage(_commands[i], out);
        }
        return;
    }
    // With unequal counts there is no pairing, so every call in either middle adds damage. From A
    // B C to A X B C the prefix is 1 and the suffix 2, leaving X alone.
    for (size_t i = prefix; i < prefix + old_middle; ++i)
        before._add_damage(before._commands[i], out);
    for (size_t i = prefix; i < prefix + new_middle; ++i)
        _add_damage(_commands[i], out);
}

void DrawRecord::_add_damage(Command& command, Damage& out) {
    // A border changes only its own sides, not what it frames (a selection's pulse): four
    // strips that touch without overlapping.
    if (command.kind == Kind::OUTLINE && command.rotation == 0.0) {
        const Rect& r = command.rect;
        // Capped at half of each side, beyond which the border would already fill the rectangle.
        const double w = std::min({command.width, r.w / 2.0, r.h / 2.0});
        if (w > 0.0 && !r.empty()) {
            const double m = MARGIN;
            // For a 100 x 50 rectangle at the origin with width 2, the top strip covers y -1 to 3,
            // the sides 3 to 47 and the bottom 47 to 51.
            const double side = r.h - 2.0 * w - 2.0 * m;
            const Rect strips[4] = {{r.x - m, r.y - m, r.w + 2.0 * m, w + 2.0 * m},
                                    {r.x - m, r.y + r.h - w - m, r.w + 2.0 * m, w + 2.0 * m},
                                    {r.x - m, r.y + w + m, w + 2.0 * m, side},
                                    {r.x + r.w - w - m, r.y + w + m, w + 2.0 * m, side}};
            for (const Rect& strip : strips)
                out.add(_placed(strip, command));
            return;
        }
    }
    out.add(_bounds(command));
}

void DrawRecord::replay(Canvas& target, const Damage& damage) {
    // These mirror the transform the target has now, so it is told only of changes. They start at
    // none, which the target must match on entry.
    Vec2 translation;
    double rotation = 0.0;
    for (const Command& c : _commands) {
        if (!_may_touch(c, damage))
            continue;
        if (c.translation != translation || c.rotation != rotation) {
            translation = c.translation;
            rotation = c.rotation;
            if (translation == Vec2{} && rotation == 0.0)
                target.reset_transform();
            else
                target.set_transform(translation, rotation);
        }
        switch (c.kind) {
            case Kind::FILL:
                target.fill_rect(c.rect, c.color);
                break;
            case Kind::OUTLINE:
                target.draw_rect_outline(c.rect, c.color, c.width);
                break;
            case Kind::LINE:
                target.draw_line(c.from, c.to, c.color, c.width);
                break;
            case Kind::TEXTURE:
                target.draw_texture(c.texture, {c.rect.x, c.rect.y});
                break;
            case Kind::TEXTURE_RECT:
                target.draw_texture_rect(c.texture, c.rect, c.color);
                break;
            case Kind::TEXT:
                target.draw_text(c.font, text_of(c), c.from, c.size, c.color);
                break;
        }
    }
    if (translation != Vec2{} || rotation != 0.0)
        target.reset_transform();
}

Rect DrawRecord::drawn_bounds() {
    Rect out;
    // Measures every text not yet measured, so the first call on a record costs more than later
    // ones.
    for (Command& c : _commands)
        out = Damage::joined(out, _bounds(c));
    return out;
}
