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

#include "platform/screen_host.h"
#include "platform/sdl/animation_pacer.h"
#include "platform/sdl/input_translator.h"
#include "platform/sdl/kept_image.h"
#include "platform/sdl/kept_layer.h"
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
};

// The application on SDL: window, renderer, events, music and the frame loop; the screen, its
// children and timers are the ScreenHost's.
class SdlApp : public ScreenHost {
  public:
    // True for an OpenGL renderer whose driver draws on the CPU (Mesa's llvmpipe and kin).
    static bool renders_on_cpu(SDL_Renderer* renderer);
    // Before the renderer is made: where SDL's software renderer was asked for from outside, its
    // frames go to an X11 window directly rather than through OpenGL.
    static void show_software_frames_directly();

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

    // Host
    void request_animation_redraw() override { _animation_requested = true; }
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
    struct Child {
        TouchButton* button = nullptr;
        Layer* layer = nullptr;
        SDL_Texture* texture = nullptr;  // a layer's kept picture
        KeptLayer kept;   // a layer's picture in memory, for a present composed by the CPU
        KeptImage image;  // a button's image in memory, for the same
    };

    // In sdl_app_window.cpp: the window and its renderer, and the view's place in the window.
    bool _open_window(std::string& error);
    // The window is minimised or hidden: nothing is drawn.
    bool _hidden() const;
    void _poll_events();
    void _handle_window_event(const SDL_WindowEvent& event);
    // Paints what asked to be painted; notes whether the view changed.
    void _paint_pending();
    // The screen's draw pass onto `target` (null: the window).
    void _paint_screen(SDL_Texture* target);
    // The window shows the view pixel for pixel on SDL's software renderer, and nothing lies
    // over the screen or what does can be put on the window's own pixels: the screen is painted
    // straight into the window, sparing copies of the view.
    bool _paints_window() const;
    // The pixels the software renderer draws the window's picture into, when they can be
    // written (see `_window_pixels_shared`); null otherwise.
    SDL_Surface* _window_pixels() const;
    // The visible buttons and layers on the window's pixels after the screen's; false (nothing
    // put) when they cannot be.
    bool _put_children_on_window();
    bool _any_child_shown() const;
    // Every visible button's and layer's picture in memory; false when one cannot be read.
    bool _keep_children();
    // The visible buttons and layers blended onto `surface`, in attach order.
    void _put_children_onto(SDL_Surface* surface) const;
    void _compose(const ViewFit& fit, bool with_layers = true);
    void _compose_prescaled(const ViewFit& fit);
    // Composes the view with its layers blended by the CPU into one picture and puts that on
    // the window; false (nothing drawn) when it cannot.
    bool _compose_flat();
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
    // A render target of `size` (the view's by default), cleared.
    SDL_Texture* _make_target(Uint32 format, bool transparent,
                              Vec2 size = {ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT});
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
    SDL_Texture* _screen_texture = nullptr;
    SDL_Texture* _view_texture = nullptr;      // screenshots only, made on first use
    SDL_Texture* _prescale_texture = nullptr;  // the view at `_prescale_size` times, or none
    int _prescale_size = 0;
    bool _smooth_prescaled = true;  // its last step to the window's size, else nearest pixels
    // The window's place before fullscreen, to return to; none (w = 0) after a maximised one.
    SDL_Rect _windowed{0, 0, 0, 0};
    // Fullscreen as a borderless window over the screen, where no window manager made it so.
    bool _covering = false;
    bool _sdl_started = false;
    bool _audio_open = false;
    bool _slow_devices_opened = false;
    bool _vsync = false;
    Uint32 _target_format = SDL_PIXELFORMAT_RGBA8888;
    Uint32 _opaque_format = SDL_PIXELFORMAT_RGBA8888;  // the screen's picture
    std::unique_ptr<SdlCanvas> _canvas;
    std::unique_ptr<SdlResources> _resources;
    std::unique_ptr<MusicChannel> _music;
    InputTranslator _translator;
    ViewFit _fit;
    std::vector<SDL_GameController*> _pads;
    MusicLevel _music_level;

    // The screen's children with what this back end keeps of each, in attach order.
    std::vector<Child> _children;
    bool _pass_targeted = false;  // a paint pass moved the render target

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
    // On SDL's software renderer a present blends the layers on the CPU: see KeptLayer.
    bool _flat_layers = false;
    // That renderer draws into the window's own surface, as SDL's software renderer does, which
    // was checked by drawing into it: the layers can be put straight onto those pixels.
    bool _window_pixels_shared = false;
    Vec2 _output_size;                           // the window's drawable size, in pixels
    bool _screen_in_window = false;              // the last paint went straight to the window
    bool _window_fresh = false;                  // and the window holds it, not presented yet
    SDL_Texture* _flat_picture = nullptr;        // the view with its buttons and layers, shown
    std::shared_ptr<SDL_Surface> _flat_surface;  // its pixels while locked, for SDL's blitter
};
