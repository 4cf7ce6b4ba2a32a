#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data_dir.h"
#include "platform/input.h"
#include "platform/screen_host.h"

// A back end with no window and no sound: screens run, take input, keep time and paint, and
// nothing is shown or heard. Images and fonts load as empty handles, which the game draws as
// nothing.
class NullHost : public ScreenHost {
  public:
    explicit NullHost(DataDir& data_dir) : _data_dir(data_dir) {}
    ~NullHost() override { _drop_screen(); }

    // An event for the screen at the next frame; presses and releases also change what is held.
    void push(const InputEvent& event);
    // One frame advancing game time by `delta` seconds: input, update, timers, paint, switch.
    void frame(double delta);

    Vec2 view_size() const override { return {1152, 608}; }
    Vec2 pointer_position() const override { return _pointer; }
    const Input& input() const override { return _input; }
    Resources& resources() override { return _resources; }
    DataDir& data_dir() override { return _data_dir; }
    std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                     double volume_db) override;
    MusicLevel music_level() const override { return _level; }
    void set_music_level(const MusicLevel& level) override { _level = level; }
    std::vector<std::string> key_names(Action action) const override;

  private:
    void _screen_pass() override { _screen->draw(_canvas); }
    void _layer_pass(size_t, Layer& layer) override { layer.draw(_canvas); }

    // Draws nothing; measures text as a font of half-square letters would.
    struct NoCanvas : Canvas {
        void fill_rect(const Rect&, const Color&) override {}
        void draw_rect_outline(const Rect&, const Color&, double) override {}
        void draw_line(const Vec2&, const Vec2&, const Color&, double) override {}
        void draw_texture(const Texture&, const Vec2&) override {}
        void draw_texture_rect(const Texture&, const Rect&, const Color&) override {}
        void set_transform(const Vec2&, double) override {}
        void reset_transform() override {}
        void draw_text(const Font&, std::string_view, const Vec2&, int, const Color&) override {}
        Vec2 measure_text(const Font&, std::string_view text, int size) override {
            return {0.5 * size * double(text.size()), double(size)};
        }
        FontMetrics font_metrics(const Font&, int size) override {
            return {0.8 * size, 0.2 * size, double(size), 0.75 * size};
        }
        Rect text_ink_box(const Font& font, std::string_view text, int size) override {
            return {0.0, -0.75 * size, measure_text(font, text, size).x, 0.75 * size};
        }
    };
    struct NoResources : Resources {
        Texture load_texture(const std::string&) override { return nullptr; }
        Font load_font(const std::string&) override { return nullptr; }
        Texture create_texture(int, int, const std::vector<uint8_t>&, const std::string&) override {
            return nullptr;
        }
    };

    DataDir& _data_dir;
    NoCanvas _canvas;
    NoResources _resources;
    Input _input;
    std::vector<InputEvent> _pending;
    Vec2 _pointer;
    MusicLevel _level;
};
