/*
 * Drives a browser page one frame at a time: frame() takes in input, lets the screen update, picks
 * the composition, repaints what changed and composes the result on the page's canvas. Painting
 * has two stages. The passes draw the screen and each layer into kept pictures and note the damage
 * in view pixels; a present then turns that damage into canvas pixels and copies the pictures
 * across. _targets and _presented run parallel to the hosted children, so all three must keep the
 * same order. Between frames, rest_seconds() reads the flags the last frame left to say how long
 * the page may idle.
 */
#include "platform/web/web_app.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web/js_bridge.h"

WebApp::WebApp(DataDir& data_dir) : _data_dir(data_dir), _kept_level(data_dir) {
    // Sized once so that steady frames never allocate.
    _targets.reserve(32);
    _presented.reserve(32);
    _music_level = _kept_level.load();
    _apply_music_level();
    _screen_target = mirethul_target_create(0);
    _input.set_buttons(&_buttons);
    _input.set_touch_screen(mirethul_touch_screen() != 0);
}

WebApp::~WebApp() {
    // The screen first: it holds images, the font and players; so do the records.
    _drop_screen();
    _record.clear();
    _last_record.clear();
    _resources.clear();
    if (_screen_target >= 0)
        mirethul_target_release(_screen_target);
}

void WebApp::_child_attached(size_t) {
    // The new child is already last in the list when this runs. A button still takes a slot,
    // holding -1, so that index i means the same child in _targets, _presented and the children.
    _targets.push_back(_hosted_children().back().layer ? mirethul_target_create(1) : -1);
    _presented.emplace_back();
    _view_full = true;
}

void WebApp::_children_dropping() {
    for (int target : _targets) {
        if (target >= 0)
            mirethul_target_release(target);
    }
    _targets.clear();
    _presented.clear();
    _view_full = true;
}

void WebApp::repaint_page() {
    // Forgetting the kept picture matters: an unchanged screen would otherwise record the same
    // calls, give no damage and leave the lost pixels unpainted.
    _screen_known = false;
    _view_full = true;
    repaint_all();
}

std::unique_ptr<MusicPlayer> WebApp::create_music_player(const std::string& relative_path,
                                                         double volume_db) {
    return std::make_unique<WebMusicPlayer>(_music, relative_path, volume_db);
}

void WebApp::set_music_level(const MusicLevel& level) {
    const MusicLevel next = WebMusicLevel::clamped(level);
    const MusicLevel before = _music_level;
    _music_level = next;
    // Applied before it is stored, so a failed save is only logged and the chosen level still
    // holds for this visit.
    _apply_music_level();
    std::string error;
    if (!_kept_level.remember(before, next, error))
        log_error("settings: " + _data_dir.full_path(WebMusicLevel::FILE_NAME) + ": " + error);
}

void WebApp::_apply_music_level() {
    // Muting sends 0.0 but leaves the volume itself untouched, so unmuting brings the former
    // loudness back.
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
        // The canvas's top left corner in view pixels is the negated origin: COLUMN's offset of
        // -256 gives view x 256, with a width of 640.
        parts.push_back({-_composition.offset(), -_composition.top(), size.x, size.y, 0.0, 0.0});
    }
    out["composition"] = {{"name", _composition.name()}, {"parts", parts}};
}

double WebApp::rest_seconds() const {
    if (_pad_connected || _pointers_held > 0 || switch_pending() || _view_dirty ||
        _present_needed || game_time() - _last_input_time < RESTLESS_AFTER_INPUT)
        return 0.0;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (_input.input().is_action_pressed(static_cast<Action>(i)))
            return 0.0;
    }
    double rest = LONGEST_REST;
    // A repaint waiting, or one just made (an animation asks again), is due at the next turn.
    if (_redraw_requested || _painted)
        rest = std::min(rest, _last_paint_time + 1.0 / ANIMATION_RATE - game_time());
    return std::max(0.0, seconds_to_next_timer(rest));
}

void WebApp::pointer_held(bool down) {
    // Held at zero because frame() clears the count when focus is lost: a late release would
    // otherwise make it -1, and the next press would count as nothing held.
    _pointers_held = down ? _pointers_held + 1 : std::max(0, _pointers_held - 1);
}

void WebApp::_take_touch_layout() {
    std::array<double, 6> values{};
    mirethul_touch_layout(values.data());
    const TouchLayout layout = WebComposition::checked(values);
    bool in_column = false;
    // A negative x puts a button left of the view, in the touch column. One is enough to give the
    // column its full width: with left at 200 the view starts at 200, otherwise at 100, centred in
    // the 1352 pixel canvas.
    for (const TouchButton* button : _buttons)
        in_column = in_column || button->position.x < 0.0;
    const double offset = in_column ? layout.left : layout.left / 2.0;
    // The offset is compared as well, since a different set of buttons can move the view while the
    // page's layout stays the same.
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
    // The kind crosses to the page as its enum number, so the order of Kind's values is part of
    // the agreement with the page's script.
    mirethul_compose(static_cast<int>(_composition.kind()), size.x, size.y);
}

void WebApp::frame(double delta) {
    _pad_connected = mirethul_poll_pads() != 0;
    _take_touch_layout();
    if (deliver(_input.pending()))
        _had_input = true;
    begin_frame(delta);
    if (_had_input)
        _last_input_time = game_time();
    if (!_input.has_focus())
        _pointers_held = 0;  // a release outside the page never arrives
    _music.deliver_ends();
    update_screen(delta);
    // After the update, which may show or hide buttons, and before painting, since the present
    // reads the composition's offset, size and parts.
    _compose();
    // A repaint that no input asked for (an animation, a timed change) waits for the
    // animation's next turn; a millisecond early is on time (a rest's wake-up is not exact).
    const bool animation_only = !_had_input && !_view_dirty &&
                                game_time() - _last_paint_time < 1.0 / ANIMATION_RATE - 0.001;
    _had_input = false;
    _painted = false;
    // A skipped turn leaves _redraw_requested set, so a later frame makes the repaint. Were
    // ANIMATION_RATE 20, a request 0.030 s after the last paint would wait and one at 0.0495 s
    // would go ahead.
    if (!(animation_only && _redraw_requested)) {
        if (_redraw_requested) {
            _last_paint_time = game_time();
            _painted = true;
        }
        if (_view_dirty)
            _view_full = true;
        _paint_pending();
        if (_present_needed)
            _present();
    }
    // Last, so that the paint and the present finish with the same children they began with.
    apply_switch();
}

void WebApp::_screen_pass() {
    _record.clear();
    // Only records the calls; the damage has to be known before the kept picture is touched.
    _screen->draw(_record);
    const Rect view{0.0, 0.0, double(VIEW_WIDTH), double(VIEW_HEIGHT)};
    Damage damage;
    if (_screen_known)
        _record.damage_since(_last_record, damage);
    else
        damage.add(view);
    damage.snap(view);
    const bool whole = damage.size() == 1 && damage[0] == view;
    if (!damage.empty()) {
        mirethul_target_begin(_screen_target, whole ? 1 : 0);
        if (!whole) {
            // The clip must come before the fill: bounds() also spans the gaps between separate
            // rectangles, and those pixels are to stay. The black clears the old drawing, or
            // translucent calls would build up on it.
            _clip(damage);
            _canvas.fill_rect(damage.bounds(), Colors::BLACK);
        }
        _canvas.reset_transform();
        _record.replay(_canvas, damage);
        if (!whole)
            mirethul_clip(nullptr, 0);
    }
    // Done even when nothing differed. The older calls now in _record are cleared at the start of
    // the next pass.
    _last_record.swap(_record);
    _screen_known = true;
    // Added to what is there, not assigned: damage gathers until a present consumes it.
    _view_damage.add(damage);
}

void WebApp::_layer_pass(size_t index, Layer& layer) {
    mirethul_target_begin(_targets[index], 1);
    _canvas.reset_transform();
    layer.draw(_canvas);
    // A layer keeps no record to compare, so the area that changed is unknown and the whole view
    // is composed again.
    _view_full = true;
}

void WebApp::_clip(const Damage& damage) {
    // Four numbers a rectangle, x, y, w, h: two rectangles fill eight entries and pass a count of
    // 2. The loop relies on Damage holding at most MAX_RECTS.
    double rects[4 * Damage::MAX_RECTS];
    size_t count = 0;
    for (const Rect& r : damage) {
        rects[4 * count] = r.x;
        rects[4 * count + 1] = r.y;
        rects[4 * count + 2] = r.w;
        rects[4 * count + 3] = r.h;
        ++count;
    }
    mirethul_clip(rects, int(count));
}

Damage WebApp::_present_damage() {
    const std::vector<Hosted>& children = _hosted_children();
    for (size_t i = 0; i < children.size() && i < _presented.size(); ++i) {
        Presented& was = _presented[i];
        if (children[i].button) {
            // Read before catch_up() overwrites the remembered state. A button that moved damages
            // both its old place, to uncover what lay beneath, and its new one.
            const Rect before = was.button.shown ? was.rect : Rect{};
            if (was.button.catch_up(*children[i].button)) {
                was.rect = children[i].button->visible ? children[i].button->rect() : Rect{};
                _view_damage.add(before);
                _view_damage.add(was.rect);
            }
        } else if (was.layer_shown != children[i].layer->visible) {
            was.layer_shown = children[i].layer->visible;
            _view_full = true;
        }
    }
    Damage out;
    // The view lies at a fraction of a pixel on the canvas, sampled to the nearest: a pixel
    // more all round.
    const Vec2 origin{_composition.offset(), _composition.top()};
    // With an offset of 200 and a top of 0, the view rectangle 10, 20, 30, 40 becomes 209, 19, 32,
    // 42.
    for (const Rect& r : _view_damage)
        out.add({r.x + origin.x - 1.0, r.y + origin.y - 1.0, r.w + 2.0, r.h + 2.0});
    const Vec2 canvas = _composition.canvas_size();
    // VIEW's canvas size is the page's to choose, so the bounds are generous: at least 4608 x
    // 2432.
    out.snap(
        {0.0, 0.0, std::max(canvas.x, 4.0 * VIEW_WIDTH), std::max(canvas.y, 4.0 * VIEW_HEIGHT)});
    _view_damage.clear();
    return out;
}

// The screen's picture, then the children in attach order, onto the page's canvas: the whole
// canvas, or only where the view or a button changed.
void WebApp::_present() {
    _present_needed = false;
    ++_present_count;
    // Called even when the whole canvas is due, because it also brings _presented up to date and
    // empties _view_damage.
    const Damage damage = _present_damage();
    const bool whole = std::exchange(_view_full, false);
    if (_composition.kind() == WebComposition::Kind::BOARD)
        _present_board();
    else if (whole || !damage.empty())
        _present_view(whole ? nullptr : &damage);
    if (!_first_frame_shown) {
        _first_frame_shown = true;
        mirethul_first_frame();
    }
}

void WebApp::_present_view(const Damage* damage) {
    mirethul_target_begin(0, damage ? 0 : 1);
    if (damage) {
        _clip(*damage);
        _canvas.fill_rect(damage->bounds(), Colors::BLACK);
    }
    const Vec2 origin{_composition.offset(), _composition.top()};
    // Set after the clip and the fill, whose rectangles are already in canvas pixels; the pictures
    // and buttons below are in view pixels.
    _canvas.set_transform(origin, 0.0);
    mirethul_target_draw(_screen_target);
    const std::vector<Hosted>& children = _hosted_children();
    for (size_t i = 0; i < children.size(); ++i) {
        const Hosted& child = children[i];
        if (child.button) {
            const Rect r = child.button->rect();
            // Uses the same one pixel margin as _present_damage(), so a button touching the damage
            // only by its rounded edge is still redrawn.
            const bool met =
                !damage || damage->intersects(
                               {r.x + origin.x - 1.0, r.y + origin.y - 1.0, r.w + 2.0, r.h + 2.0});
            if (met && child.button->visible && child.button->texture)
                _canvas.draw_texture_rect(child.button->texture, r, child.button->modulate);
        } else if (child.layer->visible) {
            mirethul_target_draw(_targets[i]);
        }
    }
    if (damage)
        mirethul_clip(nullptr, 0);
}

// The pieces of the screen's and each layer's picture, 1:1, and the buttons in their area:
// always whole (its pieces lie apart on the canvas).
void WebApp::_present_board() {
    mirethul_target_begin(0, 1);
    _canvas.reset_transform();
    const auto& parts = _composition.board_parts();
    const WebComposition::Part& area = _composition.button_area();
    // The band of statistics on the view's own background, as the sidebar shows them.
    mirethul_fill_rect(0.0, WebComposition::VIEW_HEIGHT, area.view.w,
                       WebComposition::STATISTICS_BAND, 0.05, 0.05, 0.07, 1.0);
    auto draw_parts = [&parts](int target) {
        // Stops before the last part, the button area: it starts at the view's bottom edge, y 608,
        // where the pictures have nothing to copy.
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
                // The area lies at y 608 in the view and 736 on the canvas, so a button at y 700
                // is drawn at 828.
                _canvas.set_transform(area.canvas - Vec2{area.view.x, area.view.y}, 0.0);
                _canvas.draw_texture_rect(child.button->texture, child.button->rect(),
                                          child.button->modulate);
                // Restored at once, as a layer later in the list is copied by canvas position.
                _canvas.reset_transform();
            }
        } else if (child.layer->visible) {
            draw_parts(_targets[i]);
        }
    }
}
