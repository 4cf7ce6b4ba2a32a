#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "platform/host.h"
#include "platform/key_bindings.h"
#include "platform/screen.h"
#include "platform/timer_queue.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_input.h"
#include "platform/web/web_music.h"
#include "platform/web/web_resources.h"

// The application in a browser page: the current screen and its children, timers, music
// and one frame per animation frame of the page. The view is 1152 x 608 canvas pixels; the
// page scales the canvas to the window.
class WebApp : public Host {
  public:
    static constexpr int VIEW_WIDTH = 1152;
    static constexpr int VIEW_HEIGHT = 608;

    explicit WebApp(DataDir& data_dir);
    ~WebApp() override;
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Builds and starts the first screen.
    void start();
    // One frame advancing game time by `delta` seconds: input, update, timers, paint, present,
    // then a pending screen switch.
    void frame(double delta);
    // The page lost its kept pictures or an image arrived late: paint everything again.
    void repaint_all();

    // Nothing has moved, painted or been held for a while and no timer waits: the page may
    // run frames at a walk (input wakes it at once).
    bool can_idle() const;

    WebInput& web_input() { return _input; }
    nlohmann::json state() const;
    int64_t compose_count() const { return _compose_count; }

    // Host
    void request_redraw() override { _redraw_requested = true; }
    void switch_to_title() override { _pending_screen = "title"; }
    void switch_to_game() override { _pending_screen = "game"; }
    Vec2 view_size() const override { return {VIEW_WIDTH, VIEW_HEIGHT}; }
    Vec2 pointer_position() const override { return _input.pointer(); }
    TouchLayout touch_layout() const override { return _touch_layout; }
    // Where the view lies on the page's canvas: right of the touch column while the screen has
    // buttons in it, centred in the canvas otherwise (the title). Pointers arrive in canvas
    // pixels and are moved by it.
    double view_offset() const { return _view_offset; }
    void start_timer(double seconds, std::function<void()> callback) override;
    void attach_touch_button(TouchButton* button) override;
    void attach_layer(Layer* layer) override;
    const Input& input() const override { return _input.input(); }
    Resources& resources() override { return _resources; }
    DataDir& data_dir() override { return _data_dir; }
    std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                     double volume_db) override;

    // The page keeps no settings and no music keys yet: a level set lasts for the visit (the
    // tracks keep their loudness), and the keys are the desktop's defaults.
    MusicLevel music_level() const override { return _music_level; }
    void set_music_level(const MusicLevel& level) override { _music_level = level; }
    std::vector<std::string> key_names(Action action) const override {
        return default_key_names(action);
    }

  private:
    struct Child {
        TouchButton* button = nullptr;
        Layer* layer = nullptr;
        int target = -1;          // a layer's kept picture
        bool shown = false;       // a layer's visibility when last composed
        ComposedButton composed;  // a button as last composed
    };

    void _deliver_input();
    // Paints what asked to be painted; notes whether the view changed.
    void _paint_pending();
    void _present();
    void _take_touch_layout();
    void _apply_switch();
    void _drop_children();

    DataDir& _data_dir;
    std::unique_ptr<App> _app;
    WebResources _resources;
    WebCanvas _canvas;
    WebMusicRegistry _music;
    MusicLevel _music_level;
    WebInput _input;
    int _screen_target = -1;
    TouchLayout _touch_layout;
    double _view_offset = 0.0;

    std::unique_ptr<Screen> _screen;
    std::string_view _pending_screen;
    std::vector<Child> _children;
    std::vector<TouchButton*> _buttons;
    TimerQueue _timers;

    bool _redraw_requested = false;
    bool _view_dirty = true;
    bool _present_needed = true;
    bool _first_frame_shown = false;
    // Animations repaint at most this often; answers to input are painted at once.
    static constexpr double ANIMATION_PERIOD = 1.0 / 20.0;
    bool _had_input = false;
    bool _pad_connected = false;  // pads are polled at every frame, so no idling then
    double _last_paint_time = -1.0;
    // Game time of the last frame that painted, presented, took input or had an action held.
    double _last_busy_time = 0.0;
    static constexpr double IDLE_AFTER = 0.5;
    int64_t _frame = 0;
    double _time = 0.0;
    int64_t _compose_count = 0;
};
