#include "platform/web/web_app.h"

#include <algorithm>
#include <utility>

#include "platform/web/js_bridge.h"

WebApp::WebApp(DataDir& data_dir) : _data_dir(data_dir) {
    // Sized once so that steady frames never allocate.
    _children.reserve(32);
    _buttons.reserve(32);
    _screen_target = mirethul_target_create(0);
    _input.set_buttons(&_buttons);
}

WebApp::~WebApp() {
    // The screen first: it holds images, the font and players.
    _drop_children();
    _screen.reset();
    _timers.clear();
    _app.reset();
    _resources.clear();
    if (_screen_target >= 0)
        mirethul_target_release(_screen_target);
}

void WebApp::start() {
    _app = std::make_unique<App>(_data_dir);
    _pending_screen = _app->first_screen();
    _apply_switch();
}

void WebApp::start_timer(double seconds, std::function<void()> callback) {
    _timers.start(_time, seconds, std::move(callback));
}

void WebApp::attach_touch_button(TouchButton* button) {
    if (!button)
        return;
    Child child;
    child.button = button;
    _children.push_back(child);
    _buttons.push_back(button);
    _view_dirty = true;
}

void WebApp::attach_layer(Layer* layer) {
    if (!layer)
        return;
    Child child;
    child.layer = layer;
    child.target = mirethul_target_create(1);
    _children.push_back(child);
    _view_dirty = true;
}

std::unique_ptr<MusicPlayer> WebApp::create_music_player(const std::string& relative_path,
                                                         double volume_db) {
    return std::make_unique<WebMusicPlayer>(_music, relative_path, volume_db);
}

void WebApp::repaint_all() {
    _redraw_requested = true;
    for (Child& child : _children) {
        if (child.layer)
            child.layer->queue_redraw();
    }
    _view_dirty = true;
}

void WebApp::_deliver_input() {
    std::vector<InputEvent>& pending = _input.pending();
    _had_input = _had_input || !pending.empty();
    // By index: a screen's answer may add events (a focus change), which come this frame too.
    for (size_t i = 0; i < pending.size(); ++i) {
        if (_screen)
            _screen->handle_input(pending[i]);
    }
    pending.clear();
}

bool WebApp::can_idle() const {
    if (_pad_connected || !_timers.empty() || _time - _last_busy_time < IDLE_AFTER ||
        !_pending_screen.empty())
        return false;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (_input.input().is_action_pressed(static_cast<Action>(i)))
            return false;
    }
    return true;
}

void WebApp::_take_touch_layout() {
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    mirethul_touch_layout(values);
    TouchLayout layout{values[0], values[1], values[2], values[3]};
    // Only sizes a page can mean: anything else is the usual layout.
    for (double v : values) {
        if (!(v >= 0.0 && v <= 4.0 * VIEW_WIDTH))
            layout = {};
    }
    if (layout.button <= 0.0)
        layout = {};
    bool in_column = false;
    for (const TouchButton* button : _buttons)
        in_column = in_column || button->position.x < 0.0;
    const double offset = in_column ? layout.left : layout.left / 2.0;
    if (layout == _touch_layout && offset == _view_offset)
        return;
    _touch_layout = layout;
    _view_offset = offset;
    _view_dirty = true;
}

void WebApp::frame(double delta) {
    _pad_connected = mirethul_poll_pads() != 0;
    _take_touch_layout();
    bool busy = !_input.pending().empty() || _redraw_requested || _view_dirty || _present_needed;
    _deliver_input();
    ++_frame;
    _time += delta;
    _music.deliver_ends();
    if (_screen)
        _screen->update(delta);
    _timers.fire_due(_time);
    // A repaint that no input asked for (an animation) waits until a twentieth of a second
    // has passed since the last one.
    bool animation_only =
        !_had_input && !_view_dirty && _time - _last_paint_time < ANIMATION_PERIOD;
    _had_input = false;
    if (!(animation_only && _redraw_requested)) {
        if (_redraw_requested)
            _last_paint_time = _time;
        _paint_pending();
        if (_present_needed)
            _present();
    } else {
        busy = true;  // an animation waits for its next paint
    }
    if (busy || _redraw_requested)
        _last_busy_time = _time;
    _apply_switch();
}

void WebApp::_paint_pending() {
    bool changed = _view_dirty;
    if (_redraw_requested && _screen) {
        _redraw_requested = false;
        mirethul_target_begin(_screen_target, 1);
        _canvas.reset_transform();
        _screen->draw(_canvas);
        changed = true;
    }
    for (Child& child : _children) {
        if (child.layer) {
            if (child.layer->take_redraw_request()) {
                mirethul_target_begin(child.target, 1);
                _canvas.reset_transform();
                child.layer->draw(_canvas);
                changed = true;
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
    if (changed) {
        ++_compose_count;
        _view_dirty = false;
        _present_needed = true;
    }
}

// The screen's picture, then the children in attach order, onto the page's canvas.
void WebApp::_present() {
    _present_needed = false;
    mirethul_target_begin(0, 1);
    _canvas.set_transform({_view_offset, 0.0}, 0.0);
    mirethul_target_draw(_screen_target);
    for (const Child& child : _children) {
        if (child.button) {
            if (child.button->visible && child.button->texture)
                _canvas.draw_texture_rect(child.button->texture, child.button->rect(),
                                          child.button->modulate);
        } else if (child.layer->visible) {
            mirethul_target_draw(child.target);
        }
    }
    if (!_first_frame_shown) {
        _first_frame_shown = true;
        mirethul_first_frame();
    }
}

void WebApp::_drop_children() {
    for (Child& child : _children) {
        if (child.target >= 0)
            mirethul_target_release(child.target);
    }
    _children.clear();
    _buttons.clear();
}

void WebApp::_apply_switch() {
    if (_pending_screen.empty() || !_app)
        return;
    std::string_view name = std::exchange(_pending_screen, std::string_view());
    // The old screen goes with its children and timers before the new one is built.
    _drop_children();
    _screen.reset();
    _timers.clear();
    _screen = _app->create_screen(name, *this);
    // A new screen has no picture yet.
    _redraw_requested = true;
    _view_dirty = true;
    if (_screen)
        _screen->start();
}

nlohmann::json WebApp::state() const {
    nlohmann::json out = nlohmann::json::object();
    out["frame"] = _frame;
    out["time"] = _time;
    out["screen"] = _screen ? std::string(_screen->screen_name()) : std::string();
    out["view_offset"] = _view_offset;
    if (_screen)
        _screen->dump_state(out);
    return out;
}
