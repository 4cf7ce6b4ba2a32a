/*
 * Stands in for the canvas, assets, storage, music and host that a screen talks to, keeping what
 * it is asked in plain members a test can read. FakeHost hands out its own FakeResources,
 * MemoryDataDir and held input. A texture gets its path as its name, and RecordingCanvas copies
 * that name into the DrawOp, so a drawn image can be traced back to the file asked for. Failures
 * are switched on through fields such as missing and fail_writes, which take effect from the next
 * call on.
 */
#include "support/fake_platform.h"

#include <algorithm>

#include "platform/key_bindings.h"

void RecordingCanvas::fill_rect(const Rect& rect, const Color& color) {
    // These brace lists fill DrawOp by position (kind, rect, color, name, from, to, value), so
    // reordering its fields means changing each recorder here.
    ops.push_back({DrawOp::FILL, rect, color, "", {}, {}, 0});
}

void RecordingCanvas::draw_rect_outline(const Rect& rect, const Color& color, double width) {
    ops.push_back({DrawOp::OUTLINE, rect, color, "", {}, {}, width});
}

void RecordingCanvas::draw_line(const Vec2& from, const Vec2& to, const Color& color,
                                double width) {
    ops.push_back({DrawOp::LINE, {}, color, "", from, to, width});
}

void RecordingCanvas::draw_texture(const Texture& texture, const Vec2& position) {
    // An empty handle leaves no op at all, so a missing image shows up as an absent entry rather
    // than a nameless one.
    if (!texture)
        return;
    // The call carries no size or tint, so both are filled in: a 32 by 32 texture at (10, 20) is
    // recorded as the rect 10, 20, 32, 32 in white.
    ops.push_back({DrawOp::TEXTURE,
                   {position.x, position.y, double(texture->width), double(texture->height)},
                   Colors::WHITE,
                   texture->name,
                   {},
                   {},
                   0});
}

void RecordingCanvas::draw_texture_rect(const Texture& texture, const Rect& dest,
                                        const Color& modulate) {
    if (!texture)
        return;
    ops.push_back({DrawOp::TEXTURE_RECT, dest, modulate, texture->name, {}, {}, 0});
}

void RecordingCanvas::set_transform(const Vec2& translation, double rotation) {
    // The transform is recorded but not applied: later ops keep the coordinates they were called
    // with, and a test must combine them itself.
    ops.push_back({DrawOp::TRANSFORM, {}, {}, "", translation, {}, rotation});
}

void RecordingCanvas::reset_transform() {
    ops.push_back({DrawOp::RESET_TRANSFORM, {}, {}, "", {}, {}, 0});
}

void RecordingCanvas::draw_text(const Font& font, std::string_view text, const Vec2& baseline,
                                int size, const Color& color) {
    // The box comes back relative to the baseline and is shifted to where the text lies. Without a
    // measurer, "abcd" at size 20 on baseline (100, 50) has the box 0, -15, 40, 15 and is recorded
    // as 100, 35, 40, 15.
    Rect ink = text_ink_box(font, text, size);
    ink.x += baseline.x;
    ink.y += baseline.y;
    ops.push_back({DrawOp::TEXT, ink, color, std::string(text), baseline, {}, double(size)});
}

Vec2 RecordingCanvas::measure_text(const Font&, std::string_view text, int size) {
    if (measurer)
        return measurer->measure_text(measurer_font, text, size);
    // The length is counted in bytes, so a character that takes two bytes in UTF-8 counts twice.
    return {0.5 * size * double(text.size()), double(size)};
}

FontMetrics RecordingCanvas::font_metrics(const Font&, int size) {
    if (measurer)
        return measurer->font_metrics(measurer_font, size);
    return {0.8 * size, 0.2 * size, double(size), 0.75 * size};
}

Rect RecordingCanvas::text_ink_box(const Font& font, std::string_view text, int size) {
    if (measurer)
        return measurer->text_ink_box(measurer_font, text, size);
    // Empty text has no ink, so it gets a zero rect instead of a box of cap height and no width.
    if (text.empty())
        return {};
    const double cap = font_metrics(font, size).cap_height;
    return {0.0, -cap, measure_text(font, text, size).x, cap};
}

std::vector<std::string> RecordingCanvas::texts() const {
    std::vector<std::string> out;
    for (const auto& op : ops) {
        if (op.kind == DrawOp::TEXT)
            out.push_back(op.name);
    }
    return out;
}

// Returns the first op whose whole text matches, or null. The pointer leads into ops, so drawing
// more or clearing the list can leave it dangling.
const DrawOp* RecordingCanvas::find_text(const std::string& text) const {
    for (const auto& op : ops) {
        if (op.kind == DrawOp::TEXT && op.name == text)
            return &op;
    }
    return nullptr;
}

size_t RecordingCanvas::count(DrawOp::Kind kind, const std::string& name) const {
    return size_t(std::count_if(ops.begin(), ops.end(), [&](const DrawOp& op) {
        // An empty name matches any op of the kind, which makes the default argument count them
        // all.
        return op.kind == kind && (name.empty() || op.name == name);
    }));
}

Texture FakeResources::load_texture(const std::string& relative_path) {
    // Noted before the check for missing paths, so a load that fails is listed too, and a path
    // asked for twice appears twice.
    loaded.push_back(relative_path);
    if (missing.count(relative_path))
        return nullptr;
    auto t = std::make_shared<TextureData>();
    t->width = texture_size;
    t->height = texture_size;
    t->name = relative_path;
    return t;
}

Font FakeResources::load_font(const std::string& relative_path) {
    loaded.push_back(relative_path);
    if (fonts_missing)
        return nullptr;
    auto f = std::make_shared<FontData>();
    f->name = relative_path;
    return f;
}

Texture FakeResources::create_texture(int width, int height, const std::vector<uint8_t>&,
                                      const std::string& name) {
    auto t = std::make_shared<TextureData>();
    t->width = width;
    t->height = height;
    t->name = name;
    return t;
}

std::optional<std::string> MemoryDataDir::read_text(const std::string& name) const {
    auto it = files.find(name);
    if (it == files.end())
        return std::nullopt;
    return it->second;
}

bool MemoryDataDir::write_atomic(const std::string& name, const std::string& content,
                                 std::string& error) {
    // A failing write returns before files is touched, so the earlier content stays readable, as
    // after a failed atomic write.
    if (fail_writes) {
        error = "open";
        return false;
    }
    files[name] = content;
    return true;
}

std::unique_ptr<MusicPlayer> FakeHost::create_music_player(const std::string& relative_path,
                                                           double volume_db) {
    auto player = std::make_unique<FakeMusicPlayer>();
    player->path = relative_path;
    player->volume_db = volume_db;
    // The caller owns the player; this raw pointer is valid only while the caller keeps it alive.
    music.push_back(player.get());
    return player;
}

std::vector<std::string> FakeHost::key_names(Action action) const {
    // An entry replaces the default names instead of adding to them, so an empty list means the
    // action has no keys.
    if (auto it = bound_keys.find(action); it != bound_keys.end())
        return it->second;
    return default_key_names(action);
}

void FakeHost::advance(double seconds) {
    // The tests drive their screens themselves: no screen is hosted, so only the clock moves.
    begin_frame(seconds);
    update_screen(seconds);
}
