#include "platform/sdl/sdl_app.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log.h"

namespace {
constexpr int VIEW_W = ViewFit::VIEW_WIDTH;
constexpr int VIEW_H = ViewFit::VIEW_HEIGHT;
// A slow frame (a debugger stop, a dragged window) must not throw the game forward.
constexpr double MAX_FRAME_SECONDS = 0.25;
// The longest sleep of an idle loop, in case a wake-up is missed.
constexpr double MAX_REST_SECONDS = 0.5;
// The view's picture is opaque: only a letterbox around it needs clearing on the current target.
void clear_letterbox(SDL_Renderer* renderer, const ViewFit& fit) {
    int out_w = 0, out_h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
        SDL_QueryTexture(target, nullptr, nullptr, &out_w, &out_h);
    else
        SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    if (fit.dest.x > 0 || fit.dest.y > 0 || fit.dest.x + fit.dest.w < out_w ||
        fit.dest.y + fit.dest.h < out_h) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
}

}  // namespace

SdlApp::SdlApp(AppOptions options, DataDir& data_dir)
    : _options(std::move(options)),
      _data_dir(data_dir),
      _pacer(_options.fps > 0.0 ? _options.fps : 60.0, ANIMATION_RATE) {
    // Sized once so that steady frames never allocate.
    _children.reserve(32);
    _buttons.reserve(32);
    _timers.reserve(32);
    _pads.reserve(4);
    if (_options.fps <= 0.0)
        _options.fps = 60.0;
}

SdlApp::~SdlApp() {
    // The screen first: it holds textures, fonts and players that need the renderer and mixer.
    _drop_children();
    _screen.reset();
    _timers.clear();
    _app.reset();
    if (_resources)
        _resources->clear();
    _resources.reset();
    _canvas.reset();
    _music.reset();
    for (SDL_GameController* pad : _pads)
        SDL_GameControllerClose(pad);
    if (_screen_texture)
        SDL_DestroyTexture(_screen_texture);
    if (_view_texture)
        SDL_DestroyTexture(_view_texture);
    if (_flat_target)
        SDL_DestroyTexture(_flat_target);
    if (_flat_picture)
        SDL_DestroyTexture(_flat_picture);
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    if (_audio_open)
        Mix_CloseAudio();
    if (_sdl_started) {
        Mix_Quit();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

bool SdlApp::renders_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl")
        return false;
    // The renderer's context is current right after its creation.
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    if (!name)
        return false;
    std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (text.find(cpu) != std::string_view::npos)
            return true;
    }
    return false;
}

void SdlApp::show_software_frames_directly() {
    // Asked for from outside (SDL_RENDER_DRIVER=software), SDL's software renderer still shows
    // its picture through OpenGL, which may itself draw on the CPU; X11 shows it directly.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* video = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcasecmp(driver, "software") == 0 && video &&
        std::string_view(video) == "x11" &&
        SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool SdlApp::init(std::string& error) {
    if (_options.headless) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The window's picture stays in memory: no GPU context to start (slow, and it leaks).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Touches arrive as finger events only; mouse input is never turned into touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    _sdl_started = true;
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) {
        error = std::string("TTF_Init: ") + TTF_GetError();
        return false;
    }

    Uint32 window_flags = SDL_WINDOW_RESIZABLE;
    if (_options.fullscreen)
        window_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (_options.headless)
        window_flags |= SDL_WINDOW_HIDDEN;
    const double scale =
        std::clamp(_options.window_scale, Settings::MIN_WINDOW_SCALE, Settings::MAX_WINDOW_SCALE);
    _window = SDL_CreateWindow("Sword of Mirethul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               static_cast<int>(std::lround(VIEW_W * scale)),
                               static_cast<int>(std::lround(VIEW_H * scale)), window_flags);
    if (!_window) {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(_window, VIEW_W / 4, VIEW_H / 4);

    if (!_options.headless) {
        show_software_frames_directly();
        _renderer = SDL_CreateRenderer(
            _window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    }
    if (_renderer && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && renders_on_cpu(_renderer)) {
        // An OpenGL that draws on the CPU (no GPU) is slower than SDL's own software renderer
        // for a 2D game, so take that, with the window's picture kept off GL as well.
        SDL_DestroyRenderer(_renderer);
        _renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!_renderer) {
        _renderer =
            SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!_renderer) {
        error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0) {
        _vsync = !_options.headless && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        // The renderer's own format spares a conversion (and, on GL, a shader) per copy.
        if (info.num_texture_formats > 0)
            _target_format = info.texture_formats[0];
        _opaque_format = _target_format;
        // SDL's software renderer presents a picture in the window's own format with a plain
        // memory copy, where any other format is converted pixel by pixel at every present.
        // Headless runs present nothing and keep the format their screenshots were made in.
        const Uint32 window_format = SDL_GetWindowPixelFormat(_window);
        if (!_options.headless && info.name && std::string_view(info.name) == "software") {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                if (info.texture_formats[i] == window_format)
                    _opaque_format = window_format;
            }
            _flat_layers = _opaque_format == SDL_PIXELFORMAT_ARGB8888 ||
                           _opaque_format == SDL_PIXELFORMAT_RGB888;
        }
    }

    _screen_texture = _make_target(_opaque_format, false);
    if (!_screen_texture) {
        error = std::string("render target: ") + SDL_GetError();
        return false;
    }

    _resources = std::make_unique<SdlResources>(_renderer, _options.asset_root);
    _canvas = std::make_unique<SdlCanvas>(_renderer);
    if (SDL_Surface* icon = IMG_Load(_resources->full_path("assets/icon.png").c_str())) {
        SDL_SetWindowIcon(_window, icon);
        SDL_FreeSurface(icon);
    }

    _music = std::make_unique<MusicChannel>(_options.headless);
    _apply_prefs();
    // A window shows its first picture before the sound device and the gamepads, which can
    // take long to open; a headless run needs track lengths from the start.
    if (_options.headless)
        _open_slow_devices();

    _translator.set_buttons(&_buttons);
    _refit_from_window();
    return true;
}

void SdlApp::_open_slow_devices() {
    if (_slow_devices_opened)
        return;
    _slow_devices_opened = true;
    // Without a sound device the game runs silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        Mix_Init(MIX_INIT_OGG);
        _audio_open = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
        if (_audio_open)
            _music->audio_opened();
        else
            log_error(std::string("audio: ") + Mix_GetError());
    }
    // Pads already plugged in arrive as device-added events.
    if (!_options.headless)
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_Texture* SdlApp::_make_target(Uint32 format, bool transparent) {
    SDL_Texture* texture =
        SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, VIEW_W, VIEW_H);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(_renderer, texture);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, transparent ? 0 : 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderTarget(_renderer, nullptr);
    return texture;
}

void SdlApp::set_screen_factory(ScreenFactory factory, std::string first_screen) {
    _screen_factory = std::move(factory);
    _first_screen = std::move(first_screen);
}

void SdlApp::start() {
    if (!_screen_factory) {
        _app = std::make_unique<App>(_data_dir);
        _screen_factory = [this](std::string_view name, Host& host) {
            return _app->create_screen(name, host);
        };
        _first_screen = std::string(_app->first_screen());
    }
    _pending_screen = _first_screen;
    _apply_switch();
}

void SdlApp::refit(Vec2 window, Vec2 output) {
    _fit = ViewFit::compute(window, output);
    _translator.set_fit(_fit, window);
    _present_needed = true;
}

void SdlApp::_refit_from_window() {
    int ww = VIEW_W;
    int wh = VIEW_H;
    int ow = VIEW_W;
    int oh = VIEW_H;
    SDL_GetWindowSize(_window, &ww, &wh);
    if (SDL_GetRendererOutputSize(_renderer, &ow, &oh) != 0) {
        ow = ww;
        oh = wh;
    }
    refit({double(ww), double(wh)}, {double(ow), double(oh)});
}

void SdlApp::start_timer(double seconds, std::function<void()> callback) {
    _timers.push_back({_time + std::max(0.0, seconds), std::move(callback)});
}

void SdlApp::attach_touch_button(TouchButton* button) {
    if (!button)
        return;
    Child child;
    child.button = button;
    _children.push_back(child);
    _buttons.push_back(button);
    _view_dirty = true;
}

void SdlApp::attach_layer(Layer* layer) {
    if (!layer)
        return;
    Child child;
    child.layer = layer;
    child.texture = _make_target(_target_format, true);
    _children.push_back(child);
    _view_dirty = true;
}

std::unique_ptr<MusicPlayer> SdlApp::create_music_player(const std::string& relative_path,
                                                         double volume_db) {
    return std::make_unique<SdlMusicPlayer>(*_music, _resources->full_path(relative_path),
                                            volume_db);
}

void SdlApp::_handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            _refit_from_window();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            _present_needed = true;
            break;
        default:
            break;
    }
}

void SdlApp::_poll_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            _quit = true;
        } else if (_music && event.type == _music->event_type()) {
            _music->handle_event(event);
        } else if (_options.headless && !(event.type >= SDL_CONTROLLERAXISMOTION &&
                                          event.type <= SDL_CONTROLLERDEVICEREMOVED)) {
            // A headless run's input comes from its script alone (a scripted pad included).
        } else if (event.type == SDL_RENDER_TARGETS_RESET ||
                   event.type == SDL_RENDER_DEVICE_RESET) {
            // Kept pictures were lost: paint everything again.
            _redraw_requested = true;
            for (Child& child : _children) {
                if (child.layer)
                    child.layer->queue_redraw();
            }
            _view_dirty = true;
        } else if (!_live_input) {
            // A replay's input comes from its recording alone; the window still follows its size.
            if (event.type == SDL_WINDOWEVENT)
                _handle_window_event(event.window);
        } else if (event.type == SDL_CONTROLLERDEVICEADDED) {
            _pad_added(event.cdevice.which);
        } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
            _pad_removed(event.cdevice.which);
        } else {
            if (event.type == SDL_WINDOWEVENT)
                _handle_window_event(event.window);
            _translator.handle(event);
        }
    }
    if (_translator.take_fullscreen_toggle())
        _toggle_fullscreen();
}

void SdlApp::_toggle_fullscreen() {
    bool is_fullscreen = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(_window, is_fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    _refit_from_window();
    _remember("fullscreen", yes_no(!is_fullscreen));
}

void SdlApp::deliver_input() {
    std::vector<InputEvent>& pending = _translator.pending();
    _had_input = _had_input || !pending.empty();
    if (_recorder && !pending.empty())
        _recorder->input_delivered();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (_screen)
            _screen->handle_input(pending[i]);
    }
    pending.clear();
}

// Earliest first; equal due times fire in the order they were started.
void SdlApp::_fire_timers() {
    for (;;) {
        auto next = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            if (it->due <= _time && (next == _timers.end() || it->due < next->due))
                next = it;
        }
        if (next == _timers.end())
            return;
        std::function<void()> callback = std::move(next->callback);
        _timers.erase(next);
        if (callback)
            callback();
    }
}

bool SdlApp::_hidden() const {
    return !_options.headless &&
           (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlApp::frame(double delta) {
    _presented = false;
    _idle = false;
    _poll_events();
    deliver_input();
    if (_recorder)
        _recorder->frame_run(delta);
    ++_frame;
    _time += delta;
    _pacer.advance(delta);
    _music->advance(delta);
    if (_screen)
        _screen->update(delta);
    _fire_timers();
    const bool hidden = _hidden();
    // Nothing animates for nobody: while the window is unfocused or hidden, a repaint that only
    // moves an animation is dropped (the screen asks again each frame, so it resumes on return).
    _animating = _animation_requested && !hidden && _translator.has_focus();
    _animation_pending = _animating || (_animation_pending && !hidden && _translator.has_focus());
    _animation_requested = false;
    // In a window, a repaint that no input asked for (an animation, a timed change) waits for
    // the next of the animation's deadlines; answers to input are painted at once. Headless
    // runs paint every frame, so screenshots stay exact.
    const bool wants_paint = _redraw_requested || _animation_pending;
    const bool prompted = _options.headless || _had_input || _view_dirty;
    _had_input = false;
    if (!hidden && !(wants_paint && !prompted && !_pacer.due())) {
        if (wants_paint)
            _pacer.painted();
        _paint_pending();
        if (!_options.headless && _present_needed) {
            _present();
            _presented = true;
            _open_slow_devices();
        }
    }
    _apply_switch();
}

std::optional<double> SdlApp::rest_seconds() const {
    if (_options.headless || !_idle || _quit || !_pending_screen.empty())
        return std::nullopt;
    const bool hidden = _hidden();
    if (!hidden && (_present_needed || _view_dirty))
        return std::nullopt;
    double rest = MAX_REST_SECONDS;
    if (!hidden && (_redraw_requested || _animation_pending || _animating))
        rest = std::min(rest, _pacer.seconds_to_due());
    for (const Timer& timer : _timers)
        rest = std::min(rest, std::max(0.0, timer.due - _time));
    return rest;
}

void SdlApp::_paint_pending() {
    bool changed = _view_dirty;
    bool painted = false;
    if ((_redraw_requested || _animation_pending) && _screen) {
        _redraw_requested = false;
        _animation_pending = false;
        SDL_SetRenderTarget(_renderer, _screen_texture);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        _canvas->reset_transform();
        _screen->draw(*_canvas);
        changed = painted = true;
    }
    for (Child& child : _children) {
        if (child.layer) {
            if (child.layer->take_redraw_request()) {
                SDL_SetRenderTarget(_renderer, child.texture);
                SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
                SDL_RenderClear(_renderer);
                _canvas->reset_transform();
                child.layer->draw(*_canvas);
                child.kept.forget();
                changed = painted = true;
            }
            if (child.shown != child.layer->visible) {
                child.shown = child.layer->visible;
                changed = true;
            }
            continue;
        }
        const TouchButton& b = *child.button;
        if (child.shown != b.visible || !(child.position == b.position) ||
            !(child.modulate == b.modulate) || child.image != b.texture.get()) {
            child.shown = b.visible;
            child.position = b.position;
            child.modulate = b.modulate;
            child.image = b.texture.get();
            changed = true;
        }
    }
    if (painted)
        SDL_SetRenderTarget(_renderer, nullptr);
    if (changed) {
        ++_compose_count;
        _view_dirty = false;
        _present_needed = true;
    }
}

// Screen, then the children in attach order, mapped through `fit` onto the current target.
void SdlApp::_compose(const ViewFit& fit, bool with_layers) {
    clear_letterbox(_renderer, fit);
    // Whole-number scales stay crisp; in between, smoothing hides uneven pixel sizes.
    SDL_ScaleMode mode =
        fit.scale == std::floor(fit.scale) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_FRect dest{float(fit.dest.x), float(fit.dest.y), float(fit.dest.w), float(fit.dest.h)};
    SDL_SetTextureScaleMode(_screen_texture, mode);
    SDL_RenderCopyF(_renderer, _screen_texture, nullptr, &dest);
    _canvas->reset_transform();
    _canvas->set_output(fit.scale, {fit.dest.x, fit.dest.y});
    for (const Child& child : _children) {
        if (child.button) {
            if (child.button->visible && child.button->texture)
                _canvas->draw_texture_rect(child.button->texture, child.button->rect(),
                                           child.button->modulate);
        } else if (with_layers && child.layer->visible) {
            SDL_SetTextureScaleMode(child.texture, mode);
            SDL_RenderCopyF(_renderer, child.texture, nullptr, &dest);
        }
    }
    _canvas->set_output(1.0, {});
}

bool SdlApp::_compose_flat() {
    if (!_flat_target)
        _flat_target = _make_target(_opaque_format, false);
    if (!_flat_picture) {
        _flat_picture = SDL_CreateTexture(_renderer, _opaque_format, SDL_TEXTUREACCESS_STREAMING,
                                          VIEW_W, VIEW_H);
        if (_flat_picture)
            SDL_SetTextureBlendMode(_flat_picture, SDL_BLENDMODE_NONE);
    }
    if (!_flat_target || !_flat_picture)
        return false;
    for (Child& child : _children) {
        if (child.layer && child.layer->visible && !child.kept.valid() &&
            !child.kept.read(_renderer, child.texture, VIEW_W, VIEW_H))
            return false;
    }
    SDL_SetRenderTarget(_renderer, _flat_target);
    _compose(ViewFit{}, false);
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(_flat_picture, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        ok = SDL_RenderReadPixels(_renderer, nullptr, _opaque_format, pixels, pitch) == 0;
        for (const Child& child : _children) {
            if (ok && child.layer && child.layer->visible)
                child.kept.blend_onto(pixels, pitch);
        }
        SDL_UnlockTexture(_flat_picture);
    }
    SDL_SetRenderTarget(_renderer, nullptr);
    if (!ok)
        return false;
    clear_letterbox(_renderer, _fit);
    SDL_FRect dest{float(_fit.dest.x), float(_fit.dest.y), float(_fit.dest.w), float(_fit.dest.h)};
    SDL_SetTextureScaleMode(_flat_picture, _fit.scale == std::floor(_fit.scale)
                                               ? SDL_ScaleModeNearest
                                               : SDL_ScaleModeLinear);
    SDL_RenderCopyF(_renderer, _flat_picture, nullptr, &dest);
    return true;
}

void SdlApp::_present() {
    _present_needed = false;
    SDL_SetRenderTarget(_renderer, nullptr);
    // Without layers the plain composition is already the cheapest.
    const bool layered = std::any_of(_children.begin(), _children.end(),
                                     [](const Child& c) { return c.layer && c.layer->visible; });
    if (!(_flat_layers && layered && _compose_flat())) {
        SDL_SetRenderTarget(_renderer, nullptr);
        _compose(_fit);
    }
    SDL_RenderPresent(_renderer);
    ++_present_count;
}

void SdlApp::_drop_children() {
    for (Child& child : _children) {
        if (child.texture)
            SDL_DestroyTexture(child.texture);
    }
    _children.clear();
    _buttons.clear();
}

void SdlApp::_apply_switch() {
    if (_pending_screen.empty() || !_screen_factory)
        return;
    std::string_view name = std::exchange(_pending_screen, std::string_view());
    // The old screen goes with its children and timers before the new one is built.
    _drop_children();
    _screen.reset();
    _timers.clear();
    _screen = _screen_factory(name, *this);
    // A new screen has no picture yet.
    _redraw_requested = true;
    _view_dirty = true;
    if (_screen)
        _screen->start();
}

void SdlApp::run_interactive() {
    const double period = 1.0 / _options.fps;
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto now = [frequency] { return double(SDL_GetPerformanceCounter()) / frequency; };
    double last = now();
    double next = last;
    while (!_quit) {
        const double begin = now();
        const double delta = std::min(begin - last, MAX_FRAME_SECONDS);
        last = begin;
        frame(delta);
        if (std::optional<double> rest = rest_seconds()) {
            // Nothing can change without input: sleep until some arrives or something is due.
            double left = begin + *rest - now();
            if (left > 0.0)
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(left * 1000.0)));
            next = now();
            continue;
        }
        // Frames keep to a fixed schedule, so sleeps that overshoot do not add up; a late frame
        // starts a new schedule rather than rushing the next ones. The sleep paces the loop, not
        // vsync: some drivers claim it without waiting, and idle frames present nothing.
        next += period;
        const double after = now();
        if (next < after)
            next = after;
        double left = next - after;
        if (left > 0.0)
            SDL_Delay(static_cast<Uint32>(std::ceil(left * 1000.0)));
    }
}

bool SdlApp::save_screenshot(const std::string& path, std::string& error) {
    _paint_pending();
    if (!_view_texture)
        _view_texture = _make_target(_target_format, false);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, VIEW_W, VIEW_H, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    SDL_SetRenderTarget(_renderer, _view_texture);
    _compose(ViewFit{});
    int read = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                    surface->pitch);
    SDL_SetRenderTarget(_renderer, nullptr);
    bool ok = read == 0 && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        error = "screenshot " + path + ": " + SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

nlohmann::json SdlApp::state() const {
    nlohmann::json out = nlohmann::json::object();
    out["frame"] = _frame;
    out["time"] = _time;
    out["screen"] = _screen ? std::string(_screen->screen_name()) : std::string();
    out["music"] = {{"volume", _music_level.volume}, {"muted", _music_level.muted}};
    // What the back end painted: frames whose view changed, and presents in a window.
    out["display"] = {{"compositions", _compose_count},
                      {"presents", _present_count},
                      {"focused", _translator.has_focus()}};
    if (_screen)
        _screen->dump_state(out);
    return out;
}
