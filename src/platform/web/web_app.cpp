#include "platform/web/web_app.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web/js_bridge.h"

WebApp::WebApp(DataDir& data_dir) : _data_dir(data_dir), _kept_level(data_dir) {
    // Sized once so that steady frames never allocate.
    _targets.reserve(32);
    _music_level = _kept_level.load();
    _apply_music_level();
    _screen_target = mirethul_target_create(0);
    _input.set_buttons(&_buttons);
    _input.set_touch_screen(mirethul_touch_screen() != 0);
}

WebApp::~WebApp() {
    // The screen first: it holds images, the font and players.
    _drop_screen();
    _resources.clear();
    if (_screen_target >= 0)
        mirethul_target_release(_screen_target);
}

void WebApp::_child_attached(size_t) {
    _targets.push_back(_hosted_children().back().layer ? mirethul_target_create(1) : -1);
}

void WebApp::_children_dropping() {
    for (int target : _targets) {
        if (target >= 0)
            mirethul_target_release(target);
    }
    _targets.clear();
}

std::unique_ptr<MusicPlayer> WebApp::create_music_player(const std::string& relative_path,
                                                         double volume_db) {
    return std::make_unique<WebMusicPlayer>(_music, relative_path, volume_db);
}

void WebApp::set_music_level(const MusicLevel& level) {
    const MusicLevel next = WebMusicLevel::clamped(level);
    const MusicLevel before = _music_level;
    _music_level = next;
    _apply_music_level();
    std::string error;
    if (!_kept_level.remember(before, next, error))
        log_error("settings: " + _data_dir.full_path(WebMusicLevel::FILE_NAME) + ": " + error);
}

void WebApp::_apply_music_level() {
    mirethul_music_level(_music_level.muted ? 0.0
                                            : static_cast<double>(_music_level.volume) /
                                                  static_cast<double>(Settings::MAX_VOLUME));
}

void WebApp::_dump_own_state(nlohmann::json& out) const {
    out["music"] = {{"volume", _music_level.volume}, {"muted", _music_level.muted}};
    // What the back end painted: frames whose view changed, and presents on the page.
    out["display"] = {{"compositions", compose_count()},
                      {"presents", _present_count},
                      {"focused", _input.has_focus()}};
    out["view_offset"] = _composition.offset();
    // Where each piece of the view lies on the canvas: [view x, y, w, h, canvas x, y].
    nlohmann::json parts = nlohmann::json::array();
    if (_composition.kind() == WebComposition::Kind::BOARD) {
        for (const WebComposition::Part& p : _composition.board_parts())
            parts.push_back({p.view.x, p.view.y, p.view.w, p.view.h, p.canvas.x, p.canvas.y});
    } else {
        const Vec2 size = _composition.canvas_size();
        parts.push_back({-_composition.offset(), -_composition.top(), size.x, size.y, 0.0, 0.0});
    }
    out["composition"] = {{"name", _composition.name()}, {"parts", parts}};
}

bool WebApp::can_idle() const {
    if (_pad_connected || timer_count() != 0 || game_time() - _last_busy_time < IDLE_AFTER ||
        switch_pending())
        return false;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (_input.input().is_action_pressed(static_cast<Action>(i)))
            return false;
    }
    return true;
}

void WebApp::_take_touch_layout() {
    std::array<double, 6> values{};
    mirethul_touch_layout(values.data());
    const TouchLayout layout = WebComposition::checked(values);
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

void WebApp::_compose() {
    bool shown = false;
    for (const TouchButton* button : _buttons)
        shown = shown || button->visible;
    if (!_composition.update(_touch_layout, shown, _view_offset))
        return;
    _view_dirty = true;
    const Vec2 size = _composition.canvas_size();
    mirethul_compose(static_cast<int>(_composition.kind()), size.x, size.y);
}

void WebApp::frame(double delta) {
    _pad_connected = mirethul_poll_pads() != 0;
    _take_touch_layout();
    bool busy = !_input.pending().empty() || _redraw_requested || _view_dirty || _present_needed;
    if (deliver(_input.pending()))
        _had_input = true;
    begin_frame(delta);
    _music.deliver_ends();
    update_screen(delta);
    _compose();
    // A repaint that no input asked for (an animation) waits for the animation's next turn.
    bool animation_only =
        !_had_input && !_view_dirty && game_time() - _last_paint_time < 1.0 / ANIMATION_RATE;
    _had_input = false;
    if (!(animation_only && _redraw_requested)) {
        if (_redraw_requested)
            _last_paint_time = game_time();
        _paint_pending();
        if (_present_needed)
            _present();
    } else {
        busy = true;  // an animation waits for its next paint
    }
    if (busy || _redraw_requested)
        _last_busy_time = game_time();
    apply_switch();
}

void WebApp::_screen_pass() {
    mirethul_target_begin(_screen_target, 1);
    _canvas.reset_transform();
    _screen->draw(_canvas);
}

void WebApp::_layer_pass(size_t index, Layer& layer) {
    mirethul_target_begin(_targets[index], 1);
    _canvas.reset_transform();
    layer.draw(_canvas);
}

// The screen's picture, then the children in attach order, onto the page's canvas.
void WebApp::_present() {
    _present_needed = false;
    ++_present_count;
    if (_composition.kind() == WebComposition::Kind::BOARD) {
        _present_board();
        return;
    }
    mirethul_target_begin(0, 1);
    _canvas.set_transform({_composition.offset(), _composition.top()}, 0.0);
    mirethul_target_draw(_screen_target);
    const std::vector<Hosted>& children = _hosted_children();
    for (size_t i = 0; i < children.size(); ++i) {
        const Hosted& child = children[i];
        if (child.button) {
            if (child.button->visible && child.button->texture)
                _canvas.draw_texture_rect(child.button->texture, child.button->rect(),
                                          child.button->modulate);
        } else if (child.layer->visible) {
            mirethul_target_draw(_targets[i]);
        }
    }
    if (!_first_frame_shown) {
        _first_frame_shown = true;
        mirethul_first_frame();
    }
}

// The pieces of the screen's and each layer's picture, 1:1, and the buttons in their area.
void WebApp::_present_board() {
    mirethul_target_begin(0, 1);
    _canvas.reset_transform();
    const auto& parts = _composition.board_parts();
    const WebComposition::Part& area = _composition.button_area();
    // The band of statistics on the view's own background, as the sidebar shows them.
    mirethul_fill_rect(0.0, WebComposition::VIEW_HEIGHT, area.view.w,
                       WebComposition::STATISTICS_BAND, 0.05, 0.05, 0.07, 1.0);
    auto draw_parts = [&parts](int target) {
        for (size_t p = 0; p + 1 < parts.size(); ++p) {
            const WebComposition::Part& part = parts[p];
            mirethul_target_draw_part(target, part.view.x, part.view.y, part.view.w, part.view.h,
                                      part.canvas.x, part.canvas.y);
        }
    };
    draw_parts(_screen_target);
    const std::vector<Hosted>& children = _hosted_children();
    for (size_t i = 0; i < children.size(); ++i) {
        const Hosted& child = children[i];
        if (child.button) {
            if (child.button->visible && child.button->texture) {
                _canvas.set_transform(area.canvas - Vec2{area.view.x, area.view.y}, 0.0);
                _canvas.draw_texture_rect(child.button->texture, child.button->rect(),
                                          child.button->modulate);
                _canvas.reset_transform();
            }
        } else if (child.layer->visible) {
            draw_parts(_targets[i]);
        }
    }
    if (!_first_frame_shown) {
        _first_frame_shown = true;
        mirethul_first_frame();
    }
}
