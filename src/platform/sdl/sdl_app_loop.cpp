// The frame loop: input, update, timers, painting what asked for it, presenting, switching
// screens, and the wall-clock loop of a window that sleeps while nothing can change.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/sdl_app.h"

namespace {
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
    begin_frame(delta);
    _pacer.advance(delta);
    _music->advance(delta);
    update_screen(delta);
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
    apply_switch();
}

std::optional<double> SdlApp::rest_seconds() const {
    if (_options.headless || !_idle || _quit || switch_pending())
        return std::nullopt;
    const bool hidden = _hidden();
    if (!hidden && (_present_needed || _view_dirty))
        return std::nullopt;
    double rest = MAX_REST_SECONDS;
    if (!hidden && (_redraw_requested || _animation_pending || _animating))
        rest = std::min(rest, _pacer.seconds_to_due());
    return seconds_to_next_timer(rest);
}

void SdlApp::paint_screen(SDL_Texture* target, SDL_Surface* fill_pixels) {
    constexpr SDL_Color CLEAR{0, 0, 0, 255};
    SDL_SetRenderTarget(_renderer, target);
    _canvas->reset_transform();
    _canvas->set_target_pixels(target ? nullptr : fill_pixels);
    _screen_damage.clear();
    if (!_presenter->wants_screen_damage()) {
        _canvas->begin_pass(CLEAR, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
        _screen->draw(*_canvas);
        _canvas->end_pass();
        _canvas->set_target_pixels(nullptr);
        _screen_damage.add_everything();
        _last_paint_recorded = false;
        return;
    }
    // The present wants to know what changed: the screen draws into a record of its calls.
    // Where the target still holds the last recorded paint, only what changed is drawn again;
    // otherwise the calls reach the canvas as they come.
    const bool kept =
        _last_paint_recorded && target == _last_paint_target && _presenter->screen_picture_kept();
    _paint_record->clear();
    _paint_record->forward_to(kept ? nullptr : _canvas.get());
    if (!kept)
        _canvas->begin_pass(CLEAR, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
    _screen->draw(*_paint_record);
    Damage changed;
    if (_last_paint_recorded) {
        _paint_record->damage_since(*_last_paint_record, changed);
        changed.snap({0.0, 0.0, double(ViewFit::VIEW_WIDTH), double(ViewFit::VIEW_HEIGHT)});
    }
    if (kept)
        _draw_changed(changed);
    else
        _canvas->end_pass();
    _canvas->set_target_pixels(nullptr);
    if (!_last_paint_recorded)
        _screen_damage.add_everything();
    for (const Rect& r : changed)
        _screen_damage.add(SDL_Rect{int(std::lround(r.x)), int(std::lround(r.y)),
                                    int(std::lround(r.w)), int(std::lround(r.h))});
    _last_paint_record->swap(*_paint_record);
    _last_paint_recorded = true;
    _last_paint_target = target;
}

bool SdlApp::_clips_exactly(const Damage& changed) const {
    const DrawRecord& record = *_paint_record;
    for (size_t i = 0; i < record.size(); ++i) {
        const DrawRecord::Command& c = record[i];
        if (c.kind == DrawRecord::Kind::TEXT) {
            // Placed by its whole texture, unscaled; measured only when needed.
            if (c.rotation != 0.0)
                return false;
            continue;
        }
        if (!c.bounds_known || !changed.intersects(c.bounds))
            continue;
        if (c.rotation != 0.0 && c.kind != DrawRecord::Kind::TEXTURE)
            return false;
        if (c.kind == DrawRecord::Kind::LINE && c.from.x != c.to.x && c.from.y != c.to.y)
            return false;
        if (c.kind == DrawRecord::Kind::TEXTURE_RECT &&
            (!c.texture || c.rect.w != double(c.texture->width) ||
             c.rect.h != double(c.texture->height)))
            return false;
    }
    return true;
}

void SdlApp::_draw_changed(const Damage& changed) {
    constexpr double VIEW_AREA = double(ViewFit::VIEW_WIDTH) * ViewFit::VIEW_HEIGHT;
    if (changed.empty())
        return;  // the target holds this very picture
    if (changed.area() > VIEW_AREA / 2.0 || !_clips_exactly(changed)) {
        Damage whole;
        whole.add({0.0, 0.0, double(ViewFit::VIEW_WIDTH), double(ViewFit::VIEW_HEIGHT)});
        _canvas->begin_pass({0, 0, 0, 255}, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
        _paint_record->replay(*_canvas, whole);
        _canvas->end_pass();
        return;
    }
    // A repaint that begins by filling the whole view opaque needs no clear first (as the
    // pass's held-back clear is dropped then).
    const DrawRecord& record = *_paint_record;
    const DrawRecord::Command* first = record.size() > 0 ? &record[0] : nullptr;
    const bool covered = first && first->kind == DrawRecord::Kind::FILL && first->rotation == 0.0 &&
                         first->translation == Vec2{} && first->color.a >= 1.0 &&
                         first->rect.x <= 0.0 && first->rect.y <= 0.0 &&
                         first->rect.x + first->rect.w >= ViewFit::VIEW_WIDTH &&
                         first->rect.y + first->rect.h >= ViewFit::VIEW_HEIGHT;
    for (const Rect& r : changed) {
        const SDL_Rect clip{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.w)),
                            int(std::lround(r.h))};
        SDL_RenderSetClipRect(_renderer, &clip);
        // What the pass's clear leaves there, then every call that meets it.
        if (!covered) {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
            SDL_RenderFillRect(_renderer, &clip);
        }
        Damage part;
        part.add(r);
        _paint_record->replay(*_canvas, part);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void SdlApp::_paint_pending() {
    // A picture painted into the window is painted again for a composition that needs it.
    const bool stale = _presenter->screen_stale();
    _pass_targeted = false;
    ScreenHost::_paint_pending(_animation_pending || stale);
    if (_pass_targeted)
        SDL_SetRenderTarget(_renderer, nullptr);
}

void SdlApp::_screen_pass() {
    _animation_pending = false;
    _presenter->paint_screen(*this);
    _pass_targeted = true;
}

void SdlApp::_layer_pass(size_t index, Layer& layer) {
    ViewChild& child = _children[index];
    SDL_SetRenderTarget(_renderer, child.texture);
    _canvas->reset_transform();
    _canvas->begin_pass({0, 0, 0, 0}, ViewFit::VIEW_WIDTH, ViewFit::VIEW_HEIGHT);
    layer.draw(*_canvas);
    _canvas->end_pass();
    child.kept.forget();
    ++child.paints;
    _pass_targeted = true;
}

void SdlApp::run_interactive() {
    const double period = 1.0 / _options.fps;
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto now = [frequency] { return double(SDL_GetPerformanceCounter()) / frequency; };
    double last = now();
    double next = last;
    while (!_quit) {
        const double begin = now();
        const double delta = capped_frame_time(begin - last);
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
