// The window, the renderer's choice, and how the view is scaled into the window.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/x11_fullscreen.h"

namespace {
constexpr int VIEW_W = ViewFit::VIEW_WIDTH;
constexpr int VIEW_H = ViewFit::VIEW_HEIGHT;
}  // namespace

bool SdlApp::_open_window(std::string& error) {
    Uint32 window_flags = SDL_WINDOW_RESIZABLE;
    // Without a window manager to make it so, fullscreen is a window over the screen.
    const bool cover = _options.fullscreen && !window_manager_makes_fullscreen();
    if (_options.fullscreen && !cover)
        window_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (_options.headless)
        window_flags |= SDL_WINDOW_HIDDEN;
    const double scale =
        std::clamp(_options.window_scale, Settings::MIN_WINDOW_SCALE, Settings::MAX_WINDOW_SCALE);
    // Also the size that leaving a fullscreen start returns to.
    _windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                 static_cast<int>(std::lround(VIEW_W * scale)),
                 static_cast<int>(std::lround(VIEW_H * scale))};
    _window = SDL_CreateWindow("Sword of Mirethul", _windowed.x, _windowed.y, _windowed.w,
                               _windowed.h, window_flags);
    if (!_window) {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(_window, VIEW_W / 4, VIEW_H / 4);

    _renderer = renderer_choice::create(_window, !_options.headless);
    if (!_renderer) {
        error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0)
        _vsync = !_options.headless && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // After the renderer's choice: trying OpenGL makes a new window, where SDL first put it.
    if (cover)
        _cover_display();
    return true;
}

void SdlApp::refit(Vec2 window, Vec2 output) {
    _fit = ViewFit::compute(window, output, _options.integer_scaling);
    _translator.set_fit(_fit, window);
    _present_needed = true;
    if (_presenter)
        _presenter->refit(_fit, output);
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

void SdlApp::_toggle_fullscreen() {
    const Uint32 flags = SDL_GetWindowFlags(_window);
    const bool was_fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0 || _covering;
    // A maximised window is the window manager's to place; it is maximised again on return.
    if (!was_fullscreen && (flags & SDL_WINDOW_MAXIMIZED)) {
        _windowed = {};
        _windowed_maximised = true;
    } else if (!was_fullscreen) {
        SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
        SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
        _windowed_maximised = false;
    }
    if (_covering) {
        _covering = false;
        SDL_SetWindowBordered(_window, SDL_TRUE);
    } else {
        // Without a window manager to obey it, X11 would leave the window where it was while
        // SDL draws for the screen's size: the picture cut and offset.
        if (was_fullscreen || window_manager_makes_fullscreen())
            SDL_SetWindowFullscreen(_window, was_fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        else
            _cover_display();
    }
    // Back in a window, the window's place from before (without a window manager, X11 would
    // keep the screen's size).
    if (was_fullscreen && _windowed.w > 0) {
        SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
        SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
    } else if (was_fullscreen && _windowed_maximised) {
        // Leaving fullscreen, the window manager restores the window's unmaximised place.
        SDL_MaximizeWindow(_window);
    }
    _refit_from_window();
    _remember("fullscreen", yes_no(!was_fullscreen));
}

void SdlApp::_cover_display() {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(_window), &bounds) != 0)
        return;
    // A borderless window over the whole screen looks the same and needs no window manager.
    SDL_SetWindowBordered(_window, SDL_FALSE);
    SDL_SetWindowPosition(_window, bounds.x, bounds.y);
    SDL_SetWindowSize(_window, bounds.w, bounds.h);
    _covering = true;
}

bool SdlApp::_hidden() const {
    return !_options.headless &&
           (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void SdlApp::_present() {
    _present_needed = false;
    _presenter->present(*this);
    ++_present_count;
}

bool SdlApp::save_screenshot(const std::string& path, std::string& error) {
    _paint_pending();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, VIEW_W, VIEW_H, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    bool ok = _presenter->read_view(*this, surface) && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        error = "screenshot " + path + ": " + SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}
