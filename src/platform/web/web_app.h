#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/damage.h"
#include "platform/draw_record.h"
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
    // Seconds the page may wait before the next frame, running none meanwhile; 0 when it runs
    // at every animation frame. It waits while no input came for a while and nothing is held:
    // until the paced repaint of an animation, the next timer, or a walk's pace at most. Input
    // wakes it at once.
    double rest_seconds() const;
    // A mouse button or a finger went down (or came up): nothing rests while one is held.
    void pointer_held(bool down);
    WebInput& web_input() { return _input; }
    // The page lost its pictures (a resized canvas, an image come late): everything is painted
    // again, whole.
    void repaint_page();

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
    // What a present composes again, on the page's canvas: the view's damage and the buttons
    // that changed; empty when nothing did.
    Damage _present_damage();
    // Composes the whole view on the page's canvas inside `damage`, or all of it when null.
    void _present_view(const Damage* damage);
    // Keeps the current target's drawing inside the damage.
    static void _clip(const Damage& damage);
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
    // The screen's calls of its last pass and of this one: a repaint draws onto the screen's
    // kept picture only where they differ, so the page repaints and composes a small area when
    // only a pulse or a glow moved.
    DrawRecord _record{_canvas};
    DrawRecord _last_record{_canvas};
    bool _screen_known = false;  // the kept picture shows the last record
    // The view pixels the next present composes again, unless the whole view is.
    Damage _view_damage;
    bool _view_full = true;
    // Each child as last presented, in attach order.
    struct Presented {
        ComposedButton button;
        Rect rect;
        bool layer_shown = false;
    };
    std::vector<Presented> _presented;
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
    bool _painted = false;  // the last frame painted
    int _pointers_held = 0;
    // Game time of the last frame that took input.
    double _last_input_time = 0.0;
    // Input keeps every animation frame running this long, for gestures and repeats.
    static constexpr double RESTLESS_AFTER_INPUT = 0.5;
    // The longest rest: what no timer or animation wakes (the game's own clocks) runs this often.
    static constexpr double LONGEST_REST = 0.1;
};
