// The window, the renderer's choice, and how the view is scaled into the window.
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_app.h"
#include "platform/sdl/x11_fullscreen.h"

namespace {
constexpr int VIEW_W = ViewFit::VIEW_WIDTH;
constexpr int VIEW_H = ViewFit::VIEW_HEIGHT;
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

// Whether `renderer` draws into the window's own surface, as SDL's software renderer does for a
// window: two colours drawn into a corner are found in that surface's memory.
bool draws_into_window_surface(SDL_Renderer* renderer, SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4)
        return false;
    const Uint32 colour_bits = ~surface->format->Amask;
    bool found = true;
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    for (const SDL_Color c : {SDL_Color{1, 2, 3, 255}, SDL_Color{200, 100, 50, 255}}) {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_RenderDrawPoint(renderer, 0, 0);
        SDL_RenderFlush(renderer);
        const Uint32 pixel = *static_cast<const Uint32*>(surface->pixels);
        found = found &&
                (pixel & colour_bits) == (SDL_MapRGB(surface->format, c.r, c.g, c.b) & colour_bits);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderFlush(renderer);
    return found;
}

}  // namespace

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
        // Smoothing the enlarged view to the window's size is free on a GPU; SDL's software
        // renderer takes about 10 ms a 1920 x 1080 present for it, five times the CPU of the
        // whole game at 1x, so there the last step samples the nearest pixel too: still sharp,
        // a pixel's size uneven by at most one.
        _smooth_prescaled = info.name && std::string_view(info.name) != "software";
        const Uint32 window_format = SDL_GetWindowPixelFormat(_window);
        if (!_options.headless && info.name && std::string_view(info.name) == "software") {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                if (info.texture_formats[i] == window_format)
                    _opaque_format = window_format;
            }
            _flat_layers = _opaque_format == SDL_PIXELFORMAT_ARGB8888 ||
                           _opaque_format == SDL_PIXELFORMAT_RGB888;
            // SDL documents the window's surface as not for use beside a renderer, so the
            // layers go onto it only where this renderer is seen to draw into it.
            _window_pixels_shared = _flat_layers && window_format == _opaque_format &&
                                    draws_into_window_surface(_renderer, _window);
        }
    }
    // After the renderer's choice: trying OpenGL makes a new window, where SDL first put it.
    if (cover)
        _cover_display();
    return true;
}

void SdlApp::refit(Vec2 window, Vec2 output) {
    _fit = ViewFit::compute(window, output, _options.integer_scaling);
    _output_size = output;
    _translator.set_fit(_fit, window);
    _present_needed = true;
    // The enlarged view between whole factors is kept at its size until the factor changes.
    const int size = _fit.prescale;
    if (size == _prescale_size)
        return;
    if (_prescale_texture)
        SDL_DestroyTexture(_prescale_texture);
    _prescale_texture = nullptr;
    _prescale_size = 0;
    if (size > 0) {
        _prescale_texture =
            _make_target(_opaque_format, false, {double(VIEW_W * size), double(VIEW_H * size)});
        if (_prescale_texture)
            _prescale_size = size;
    }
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
    // A maximised window is the window manager's to restore.
    if (!was_fullscreen && (flags & SDL_WINDOW_MAXIMIZED)) {
        _windowed = {};
    } else if (!was_fullscreen) {
        SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
        SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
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

// Screen, then the children in attach order, mapped through `fit` onto the current target.
void SdlApp::_compose(const ViewFit& fit, bool with_layers) {
    clear_letterbox(_renderer, fit);
    // Whole-number scales stay crisp; below 1, smoothing keeps thin lines from vanishing.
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

// Between whole factors, the view is composed sharp at the largest whole factor that fits and
// that picture scaled to the exact size, smoothly where a GPU does it: pixels stay square and
// even, edges barely soften.
void SdlApp::_compose_prescaled(const ViewFit& fit) {
    ViewFit whole;
    whole.scale = _prescale_size;
    whole.dest = {0, 0, double(VIEW_W * _prescale_size), double(VIEW_H * _prescale_size)};
    SDL_SetRenderTarget(_renderer, _prescale_texture);
    _compose(whole);
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_FRect dest{float(fit.dest.x), float(fit.dest.y), float(fit.dest.w), float(fit.dest.h)};
    SDL_SetTextureScaleMode(_prescale_texture,
                            _smooth_prescaled ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopyF(_renderer, _prescale_texture, nullptr, &dest);
}

// The screen's picture is read straight into the one shown, and the buttons and layers are put
// on it in memory, in attach order: one copy of the view instead of three.
bool SdlApp::_compose_flat() {
    if (!_flat_picture) {
        _flat_picture = SDL_CreateTexture(_renderer, _opaque_format, SDL_TEXTUREACCESS_STREAMING,
                                          VIEW_W, VIEW_H);
        if (_flat_picture)
            SDL_SetTextureBlendMode(_flat_picture, SDL_BLENDMODE_NONE);
    }
    if (!_flat_picture || !_keep_children())
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_flat_picture, nullptr, &pixels, &pitch) != 0)
        return false;
    SDL_SetRenderTarget(_renderer, _screen_texture);
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, _opaque_format, pixels, pitch) == 0;
    SDL_SetRenderTarget(_renderer, nullptr);
    if (ok &&
        (!_flat_surface || _flat_surface->pixels != pixels || _flat_surface->pitch != pitch)) {
        _flat_surface.reset(
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, VIEW_W, VIEW_H, 32, pitch, _opaque_format),
            SDL_FreeSurface);
        ok = _flat_surface != nullptr;
    }
    if (ok)
        _put_children_onto(_flat_surface.get());
    SDL_UnlockTexture(_flat_picture);
    if (!ok)
        return false;
    clear_letterbox(_renderer, _fit);
    SDL_FRect dest{float(_fit.dest.x), float(_fit.dest.y), float(_fit.dest.w), float(_fit.dest.h)};
    SDL_SetTextureScaleMode(_flat_picture, SDL_ScaleModeNearest);
    SDL_RenderCopyF(_renderer, _flat_picture, nullptr, &dest);
    return true;
}

bool SdlApp::_any_child_shown() const {
    return std::any_of(_children.begin(), _children.end(), [](const Child& c) {
        return c.button ? c.button->visible && c.button->texture : c.layer->visible;
    });
}

bool SdlApp::_keep_children() {
    for (Child& child : _children) {
        if (child.layer && child.layer->visible && !child.kept.valid() &&
            !child.kept.read(_renderer, child.texture, VIEW_W, VIEW_H))
            return false;
        if (child.button && child.button->visible && child.button->texture &&
            !child.image.keep(_renderer, child.button->texture))
            return false;
    }
    return true;
}

void SdlApp::_put_children_onto(SDL_Surface* surface) const {
    for (const Child& child : _children) {
        if (child.button && child.button->visible && child.button->texture)
            child.image.draw_onto(surface, child.button->position, child.button->modulate);
        else if (child.layer && child.layer->visible)
            child.kept.blend_onto(surface->pixels, surface->pitch);
    }
}

SDL_Surface* SdlApp::_window_pixels() const {
    if (!_window_pixels_shared)
        return nullptr;
    // The software renderer fetches the window's surface again after a resize; until it has,
    // the two may not agree.
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    int w = 0;
    int h = 0;
    if (!surface || SDL_MUSTLOCK(surface) || surface->format->format != _opaque_format ||
        SDL_GetRendererOutputSize(_renderer, &w, &h) != 0 || surface->w != w || surface->h != h)
        return nullptr;
    return surface;
}

bool SdlApp::_put_children_on_window() {
    if (!_any_child_shown())
        return true;
    if (!_keep_children())
        return false;
    // The screen's drawing is queued; the pixels must hold it first.
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderFlush(_renderer);
    SDL_Surface* surface = _window_pixels();
    if (!surface || surface->w != VIEW_W || surface->h != VIEW_H)
        return false;
    _put_children_onto(surface);
    return true;
}

void SdlApp::_present() {
    _present_needed = false;
    SDL_SetRenderTarget(_renderer, nullptr);
    if (_paints_window() && _screen) {
        // A window's picture is not kept after a present, so one asked for again is painted.
        if (!_window_fresh)
            _paint_screen(nullptr);
        _window_fresh = false;
        if (!_put_children_on_window()) {
            _paint_screen(_screen_texture);
            SDL_SetRenderTarget(_renderer, nullptr);
            _compose(_fit);
        }
        SDL_RenderPresent(_renderer);
        ++_present_count;
        return;
    }
    _window_fresh = false;
    const bool prescaled = _fit.prescale > 0 && _prescale_size == _fit.prescale;
    // At whole scales a picture blended at view size and then enlarged by nearest pixels is the
    // same as one blended enlarged; the other scales keep the plain composition.
    const bool layered = std::any_of(_children.begin(), _children.end(),
                                     [](const Child& c) { return c.layer && c.layer->visible; });
    const bool flat = _flat_layers && layered && !prescaled && _fit.scale >= 1.0 &&
                      _fit.scale == std::floor(_fit.scale);
    if (prescaled)
        _compose_prescaled(_fit);
    else if (!(flat && _compose_flat()))
        _compose(_fit);
    SDL_RenderPresent(_renderer);
    ++_present_count;
}

bool SdlApp::save_screenshot(const std::string& path, std::string& error) {
    _paint_pending();
    if (_screen_in_window && _screen)
        _paint_screen(_screen_texture);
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
