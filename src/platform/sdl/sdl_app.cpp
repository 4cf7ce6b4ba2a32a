// The application on SDL: construction, start-up and teardown, and what it keeps of a screen's
// children.
// The window and its scaling are in sdl_app_window.cpp, the frame loop in sdl_app_loop.cpp,
// event pumping in sdl_app_events.cpp and the player's preferences in sdl_app_prefs.cpp.
#include "platform/sdl/sdl_app.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace {
constexpr int VIEW_W = ViewFit::VIEW_WIDTH;
constexpr int VIEW_H = ViewFit::VIEW_HEIGHT;
}  // namespace

SdlApp::SdlApp(AppOptions options, DataDir& data_dir)
    : _options(std::move(options)),
      _data_dir(data_dir),
      _pacer(_options.fps > 0.0 ? _options.fps : 60.0, ANIMATION_RATE) {
    // Sized once so that steady frames never allocate.
    _children.reserve(32);
    _pads.reserve(4);
    if (_options.fps <= 0.0)
        _options.fps = 60.0;
}

SdlApp::~SdlApp() {
    // The screen first: it holds textures, fonts and players that need the renderer and mixer.
    _drop_screen();
    _paint_record.reset();
    _last_paint_record.reset();
    if (_resources)
        _resources->clear();
    _resources.reset();
    _canvas.reset();
    _music.reset();
    for (SDL_GameController* pad : _pads)
        SDL_GameControllerClose(pad);
    _presenter.reset();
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

bool SdlApp::init(std::string& error) {
    if (_options.headless) {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The window's picture stays in memory: no GPU context to start (slow, and it leaks).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    install_signal_handlers();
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

    if (!_open_window(error))
        return false;

    _resources = std::make_unique<SdlResources>(_renderer, _options.asset_root);
    _canvas = std::make_unique<SdlCanvas>(_renderer);
    _paint_record = std::make_unique<DrawRecord>(*_canvas);
    _last_paint_record = std::make_unique<DrawRecord>(*_canvas);
    _paint_record->forward_to(_canvas.get());
    _presenter =
        PresentStrategy::choose({_renderer, _window, _canvas.get(), &_children}, _options.headless);
    if (!_presenter->init()) {
        error = std::string("render target: ") + SDL_GetError();
        return false;
    }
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
    _translator.set_touch_screen(SDL_GetNumTouchDevices() > 0);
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

void SdlApp::_child_attached(size_t index) {
    const Hosted& hosted = _hosted_children()[index];
    ViewChild child;
    child.button = hosted.button;
    child.layer = hosted.layer;
    if (child.layer)
        child.texture = make_target(_renderer, _presenter->layer_format(), true, VIEW_W, VIEW_H);
    _children.push_back(child);
}

void SdlApp::_children_dropping() {
    for (ViewChild& child : _children) {
        if (child.texture)
            SDL_DestroyTexture(child.texture);
    }
    _children.clear();
}

std::unique_ptr<MusicPlayer> SdlApp::create_music_player(const std::string& relative_path,
                                                         double volume_db) {
    return std::make_unique<SdlMusicPlayer>(*_music, _resources->full_path(relative_path),
                                            volume_db);
}

void SdlApp::_dump_own_state(nlohmann::json& out) const {
    out["music"] = {{"volume", _music_level.volume}, {"muted", _music_level.muted}};
    // What the back end painted: frames whose view changed, and presents in a window.
    out["display"] = {{"compositions", compose_count()},
                      {"presents", _present_count},
                      {"focused", _translator.has_focus()}};
}
