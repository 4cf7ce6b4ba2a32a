#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "platform/screen_host.h"

// One recorded canvas call.
struct DrawOp {
    enum Kind { FILL, OUTLINE, LINE, TEXTURE, TEXTURE_RECT, TRANSFORM, RESET_TRANSFORM, TEXT };
    Kind kind = FILL;
    Rect rect;         // FILL, OUTLINE, TEXTURE_RECT; TEXTURE: position and texture size;
                       // TEXT: where its ink lies, by text_ink_box
    Color color;       // fill, line, text colour or texture modulation
    std::string name;  // texture name or text
    Vec2 from, to;     // LINE; TRANSFORM: translation in `from`
    double value = 0;  // line width, rotation, or text size
};

// Keeps every operation so a test can assert what was painted and in which order.
// Text measures 0.5 * size per character wide and `size` high, with ascent 0.8 * size, cap
// height 0.75 * size, and ink as wide as the text from the cap height down to the baseline.
// With `measurer` set, every measure is asked of that canvas instead, for `measurer_font`:
// a real back end's canvas gives a real font's measures while the drawing is recorded.
class RecordingCanvas : public Canvas {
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

    Canvas* measurer = nullptr;
    Font measurer_font;

    std::vector<DrawOp> ops;
    // Texts drawn, in order.
    std::vector<std::string> texts() const;
    const DrawOp* find_text(const std::string& text) const;
    size_t count(DrawOp::Kind kind, const std::string& name = "") const;
};

// Hands out named textures of a fixed size; paths listed in `missing` load as empty handles.
class FakeResources : public Resources {
  public:
    Texture load_texture(const std::string& relative_path) override;
    Font load_font(const std::string& relative_path) override;
    Texture create_texture(int width, int height, const std::vector<uint8_t>& rgba,
                           const std::string& name) override;

    std::set<std::string> missing;
    bool fonts_missing = false;
    int texture_size = 32;
    std::vector<std::string> loaded;
};

class FakeMusicPlayer : public MusicPlayer {
  public:
    void play() override {
        playing = true;
        ++play_count;
    }
    void stop() override { playing = false; }
    bool is_playing() const override { return playing; }
    void set_on_finished(std::function<void()> callback) override {
        on_finished = std::move(callback);
    }
    // Ends the track by itself, as the back end would report it.
    void finish() {
        playing = false;
        if (on_finished)
            on_finished();
    }

    std::string path;
    double volume_db = 0;
    bool playing = false;
    int play_count = 0;
    std::function<void()> on_finished;
};

// Files kept in memory; `fail_writes` makes every write fail.
class MemoryDataDir : public DataDir {
  public:
    bool exists(const std::string& name) const override { return files.count(name) > 0; }
    std::optional<std::string> read_text(const std::string& name) const override;
    bool write_atomic(const std::string& name, const std::string& content,
                      std::string& error) override;
    bool remove(const std::string& name) override { return files.erase(name) > 0; }
    std::string full_path(const std::string& name) const override { return "/memory/" + name; }
    bool keeps_nothing() const override { return keeps_none; }
    std::string failure_note(const std::string& /*error*/) const override { return note; }

    std::map<std::string, std::string> files;
    bool fail_writes = false;
    // As a browser's storage that keeps nothing, and the reason it gives for a failed write.
    bool keeps_none = false;
    std::string note;
};

// A host whose frame loop the test drives: timers fire in `advance`, as the back ends fire them
// (the same ScreenHost), and switches are recorded.
class FakeHost : public ScreenHost {
  public:
    // A device with a touch screen, as the hints were first written for; tests of the mouse's
    // words clear it.
    FakeHost() { held.set_touch_screen(true); }
    void request_redraw() override {
        ++redraw_requests;
        ScreenHost::request_redraw();
    }
    // Counted as redraw requests too, and on their own.
    void request_animation_redraw() override {
        ++redraw_requests;
        ++animation_requests;
    }
    void request_quit() override { ++quit_requests; }
    void idle_until_input() override {
        ++idle_reports;
        ScreenHost::idle_until_input();
    }
    void switch_to_title() override {
        switched_to.push_back("title");
        ScreenHost::switch_to_title();
    }
    void switch_to_game() override {
        switched_to.push_back("game");
        ScreenHost::switch_to_game();
    }
    TouchLayout touch_layout() const override { return layout; }
    TouchLayout layout;
    Vec2 view_size() const override { return view; }
    Vec2 pointer_position() const override { return pointer; }
    void attach_touch_button(TouchButton* button) override {
        buttons.push_back(button);
        ScreenHost::attach_touch_button(button);
    }
    void attach_layer(Layer* layer) override {
        layers.push_back(layer);
        ScreenHost::attach_layer(layer);
    }
    const Input& input() const override { return held; }
    Resources& resources() override { return res; }
    DataDir& data_dir() override { return data; }
    std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                     double volume_db) override;
    MusicLevel music_level() const override { return level; }
    void set_music_level(const MusicLevel& next) override {
        level = next;
        ++level_changes;
    }
    // The names in `bound_keys`, else the back end's default keys.
    std::vector<std::string> key_names(Action action) const override;

    // Moves the timers' clock on and fires those due, earliest first.
    void advance(double seconds);

    Input held;
    FakeResources res;
    MemoryDataDir data;
    Vec2 view{1152, 608};
    Vec2 pointer;
    int redraw_requests = 0;
    int animation_requests = 0;
    int idle_reports = 0;
    std::vector<std::string> switched_to;
    int quit_requests = 0;
    std::vector<TouchButton*> buttons;
    std::vector<Layer*> layers;
    std::vector<FakeMusicPlayer*> music;  // owned by whoever asked for them
    MusicLevel level;
    int level_changes = 0;
    std::map<Action, std::vector<std::string>> bound_keys;
};
