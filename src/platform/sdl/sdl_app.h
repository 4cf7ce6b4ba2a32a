#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_record.h"
#include "platform/screen_host.h"
#include "platform/sdl/animation_pacer.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/present_strategy.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_music.h"
#include "platform/sdl/sdl_resources.h"
#include "platform/sdl/view_fit.h"
#include "platform/settings.h"

struct AppOptions {
    bool headless = false;  // offscreen video, dummy audio, software renderer
    bool fullscreen = false;
    // Scale the view by whole numbers only (sharp, with wider bars) rather than filling the
    // window.
    bool integer_scaling = false;
    double fps = 60.0;
    std::string asset_root;
    // The player's preferences at start; changes in play are remembered in `settings`.
    double window_scale = 1.0;
    Host::MusicLevel music;
    std::vector<KeyBinding> key_bindings;  // empty: the defaults
    SettingsFile* settings = nullptr;      // none: changes last for the run only
    // A run played by a person: the window's close may be asked of the screen first. Scripted,
    // headless and replayed runs close at once.
    bool ask_before_closing = false;
};

// The application on SDL: window, renderer, events, music and the frame loop; the screen, its
// children and timers are the ScreenHost's.
class SdlApp : public ScreenHost, private ScreenPainter {
  public:
    SdlApp(AppOptions options, DataDir& data_dir);
    ~SdlApp() override;
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // SDL, the window and the renderer; false with `error` set when the video side fails.
    bool init(std::string& error);
    // One frame advancing game time by `delta` seconds: input, update, timers, paint, present,
    // then a pending screen switch.
    void frame(double delta);
    // Frames on the wall clock until the window is closed.
    void run_interactive();
    // After a frame: how long the loop may sleep waiting for input, because the screen is idle
    // and nothing is due before then; none when the next frame must come on schedule.
    std::optional<double> rest_seconds() const;
    bool quit_requested() const { return _quit; }

    // Scripted input goes through the translator; this hands what it produced to the screen.
    InputTranslator& translator() { return _translator; }
    void deliver_input();
    // Hears each raw input, each hand-over to the screen and each frame (none: no one).
    void set_recorder(RunRecorder* recorder) {
        _recorder = recorder;
        _translator.set_recorder(recorder);
    }
    // Off while a replay plays: the window's own input would change what it reproduces.
    void set_live_input(bool live) { _live_input = live; }

    // The view as the player sees it (screen, touch buttons, layers) at 1152 x 608.
    bool save_screenshot(const std::string& path, std::string& error);

    bool vsync() const { return _vsync; }
    int64_t present_count() const { return _present_count; }
    SdlCanvas& canvas() { return *_canvas; }
    SDL_Renderer* renderer() { return _renderer; }
    SDL_Window* window() { return _window; }
    // The window was resized to `window` (tests drive it without a real window manager).
    void refit(Vec2 window, Vec2 output);
    const ViewFit& fit() const { return _fit; }
    // How the view reaches the window ("composed", "flat", "window pixels").
    const char* present_strategy() const { return _presenter ? _presenter->name() : ""; }
    // The view pixels the last present read back (an enlarged window reads what changed).
    size_t view_pixels_read() const { return _presenter ? _presenter->view_pixels_read() : 0; }

    // Host
    void request_animation_redraw() override { _animation_requested = true; }
    void request_quit() override { _quit = true; }
    // SIGTERM and SIGINT end the run at once, with no question (SDL would make them a close).
    static void install_signal_handlers();
    Vec2 view_size() const override { return {ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT}; }
    Vec2 pointer_position() const override { return _translator.pointer(); }
    const Input& input() const override { return _translator.input(); }
    Resources& resources() override { return *_resources; }
    DataDir& data_dir() override { return _data_dir; }
    std::unique_ptr<MusicPlayer> create_music_player(const std::string& relative_path,
                                                     double volume_db) override;
    // In sdl_app_prefs.cpp.
    MusicLevel music_level() const override { return _music_level; }
    void set_music_level(const MusicLevel& level) override;
    std::vector<std::string> key_names(Action action) const override;

  private:
    // In sdl_app_window.cpp: the window and its renderer, and the view's place in the window.
    bool _open_window(std::string& error);
    // The window is minimised or hidden: nothing is drawn.
    bool _hidden() const;
    void _poll_events();
    void _handle_window_event(const SDL_WindowEvent& event);
    // Paints what asked to be painted; notes whether the view changed.
    void _paint_pending();
    // ScreenPainter
    bool has_screen() const override { return _screen != nullptr; }
    void paint_screen(SDL_Texture* target, SDL_Surface* fill_pixels) override;
    const ViewDamage& screen_damage() const override { return _screen_damage; }
    // The recorded paint drawn onto the target where `changed`, clipped to it, when that gives
    // the pixels a whole paint would; else all of it.
    void _draw_changed(const Damage& changed);
    // Whether every call that meets `changed` draws the same pixels clipped as unclipped: no
    // scaled images, no turned shapes or text, no slanted lines (images turned at their own
    // size are copied the same either way).
    bool _clips_exactly(const Damage& changed) const;
    void _present();
    // ScreenHost
    void _screen_pass() override;
    void _layer_pass(size_t index, Layer& layer) override;
    void _child_attached(size_t index) override;
    void _children_dropping() override;
    void _dump_own_state(nlohmann::json& out) const override;
    void _toggle_fullscreen();
    void _cover_display();
    void _refit_from_window();
    void _open_slow_devices();
    // The preferences of the options, applied once the music channel exists (sdl_app_prefs.cpp).
    void _apply_prefs();
    void _remember(std::string_view name, std::string_view value);
    void _pad_added(int device);
    void _pad_removed(SDL_JoystickID id);

    AppOptions _options;
    DataDir& _data_dir;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<PresentStrategy> _presenter;
    // The window's place before fullscreen, to return to; none (w = 0) after a maximised one.
    SDL_Rect _windowed{0, 0, 0, 0};
    bool _windowed_maximised = false;  // and it was maximised then
    // Fullscreen as a borderless window over the screen, where no window manager made it so.
    bool _covering = false;
    bool _sdl_started = false;
    bool _audio_open = false;
    bool _slow_devices_opened = false;
    bool _vsync = false;
    std::unique_ptr<SdlCanvas> _canvas;
    std::unique_ptr<SdlResources> _resources;
    std::unique_ptr<MusicChannel> _music;
    InputTranslator _translator;
    ViewFit _fit;
    std::vector<SDL_GameController*> _pads;
    MusicLevel _music_level;

    // The screen's children with what this back end keeps of each, in attach order.
    ViewChildren _children;
    bool _pass_targeted = false;  // a paint pass moved the render target
    // The screen's last two paints as calls, where the present wants to know what changed, and
    // the view pixels the last one changed.
    std::unique_ptr<DrawRecord> _paint_record;
    std::unique_ptr<DrawRecord> _last_paint_record;
    bool _last_paint_recorded = false;
    SDL_Texture* _last_paint_target = nullptr;
    ViewDamage _screen_damage{ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT};

    bool _animation_requested = false;  // in this frame's update
    bool _animation_pending = false;    // asked for and not painted yet
    bool _animating = false;            // asked for in the last frame, and someone looks
    bool _presented = false;
    AnimationPacer _pacer;
    bool _had_input = false;
    bool _quit = false;
    int64_t _present_count = 0;
    RunRecorder* _recorder = nullptr;
    bool _live_input = true;
};
