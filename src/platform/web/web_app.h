#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_bindings.h"
#include "platform/screen_host.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_composition.h"
#include "platform/web/web_input.h"
#include "platform/web/web_music.h"
#include "platform/web/web_music_level.h"
#include "platform/web/web_resources.h"

// The application in a browser page: the page's canvas, input, music and storage, and one
// frame per animation frame of the page; the screen, its children and timers are the
// ScreenHost's. The view is 1152 x 608 canvas pixels; the page scales the canvas to the window.
class WebApp : public ScreenHost {
  public:
    static constexpr int VIEW_WIDTH = 1152;
    static constexpr int VIEW_HEIGHT = 608;

    explicit WebApp(DataDir& data_dir);
    ~WebApp() override;
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // One frame advancing game time by `delta` seconds: input, update, timers, paint, present,
    // then a pending screen switch.
    void frame(double delta);
    // Nothing has moved, painted or been held for a while and no timer waits: the page may
    // run frames at a walk (input wakes it at once).
    bool can_idle() const;

    WebInput& web_input() { return _input; }

    // Host
    Vec2 view_size() const override { return {VIEW_WIDTH, VIEW_HEIGHT}; }
    Vec2 pointer_position() const override { return _input.pointer(); }
    TouchLayout touch_layout() const override { return _touch_layout; }
    // Where the whole view lies on a landscape canvas: right of the touch column while the
    // screen has buttons in it, centred in the canvas otherwise (the title). Pointers arrive
    // in canvas pixels and are moved by it (upright, by the composition's pieces).
    double view_offset() const { return _view_offset; }
    // A point on the page's canvas (canvas pixels) in view pixels, through the composition.
    Vec2 to_view(const Vec2& canvas_point) const { return _composition.to_view(canvas_point); }
    const WebComposition& composition() const { return _composition; }
    const Input& input() const override { return _input.input(); }
    Resources& resources() override { return _resources; }
    DataDir& data_dir() override { return _data_dir; }
    std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                     double volume_db) override;

    // The level is kept in the browser's storage between visits; the keys are the defaults.
    MusicLevel music_level() const override { return _music_level; }
    void set_music_level(const MusicLevel& level) override;
    std::vector<std::string> key_names(Action action) const override {
        return default_key_names(action);
    }

  private:
    void _present();
    void _apply_music_level();
    void _take_touch_layout();
    // Picks the composition for what the screen shows now and tells the page its canvas.
    void _compose();
    void _present_board();
    // ScreenHost: the back end's own keys, the desktop's music and display and the page's
    // view offset.
    void _dump_own_state(nlohmann::json& out) const override;
    // ScreenHost
    void _screen_pass() override;
    void _layer_pass(size_t index, Layer& layer) override;
    void _child_attached(size_t index) override;
    void _children_dropping() override;

    DataDir& _data_dir;
    WebResources _resources;
    WebCanvas _canvas;
    WebMusicRegistry _music;
    WebMusicLevel _kept_level;
    MusicLevel _music_level;
    int64_t _present_count = 0;
    WebInput _input;
    int _screen_target = -1;
    TouchLayout _touch_layout;
    double _view_offset = 0.0;
    WebComposition _composition;
    // Each child's kept picture (a layer's; -1 for a button), in attach order.
    std::vector<int> _targets;

    bool _first_frame_shown = false;
    bool _had_input = false;
    bool _pad_connected = false;  // pads are polled at every frame, so no idling then
    double _last_paint_time = -1.0;
    // Game time of the last frame that painted, presented, took input or had an action held.
    double _last_busy_time = 0.0;
    static constexpr double IDLE_AFTER = 0.5;
};
