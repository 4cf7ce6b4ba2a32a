// The frame loop: input, update, timers, painting what asked for it, presenting, switching
// screens, and the wall-clock loop of a window that sleeps while nothing can change.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/sdl_app.h"

namespace {
// A slow frame (a debugger stop, a dragged window) must not throw the game forward.
constexpr double MAX_FRAME_SECONDS = 0.25;
// The longest sleep of an idle loop, in case a wake-up is missed.
constexpr double MAX_REST_SECONDS = 0.5;
}  // namespace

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
    _timers.fire_due(_time);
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
    return _timers.seconds_to_next(_time, rest);
}

void SdlApp::paint_screen(SDL_Texture* target, SDL_Surface* fill_pixels) {
    SDL_SetRenderTarget(_renderer, target);
    _canvas->reset_transform();
    _canvas->set_target_pixels(target ? nullptr : fill_pixels);
    _canvas->begin_pass({0, 0, 0, 255}, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
    _screen->draw(*_canvas);
    _canvas->end_pass();
    _canvas->set_target_pixels(nullptr);
}

void SdlApp::_paint_pending() {
    bool changed = _view_dirty;
    bool painted = false;
    // A picture painted into the window is painted again for a composition that needs it.
    const bool stale = _presenter->screen_stale();
    if ((_redraw_requested || _animation_pending || stale) && _screen) {
        _redraw_requested = false;
        _animation_pending = false;
        _presenter->paint_screen(*this);
        changed = painted = true;
    }
    for (ViewChild& child : _children) {
        if (child.layer) {
            if (child.layer->take_redraw_request()) {
                SDL_SetRenderTarget(_renderer, child.texture);
                _canvas->reset_transform();
                _canvas->begin_pass({0, 0, 0, 0}, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
                child.layer->draw(*_canvas);
                _canvas->end_pass();
                child.kept.forget();
                changed = painted = true;
            }
            if (child.shown != child.layer->visible) {
                child.shown = child.layer->visible;
                changed = true;
            }
            continue;
        }
        if (child.composed.catch_up(*child.button))
            changed = true;
    }
    if (painted)
        SDL_SetRenderTarget(_renderer, nullptr);
    if (changed) {
        ++_compose_count;
        _view_dirty = false;
        _present_needed = true;
    }
}

void SdlApp::_drop_children() {
    for (ViewChild& child : _children) {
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
