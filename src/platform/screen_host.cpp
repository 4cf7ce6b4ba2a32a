/*
 * Runs one screen at a time with its children and timers, on a clock that begin_frame advances.
 * Input and updates reach the screen through deliver and update_screen. A switch asked for there
 * is only noted as a pending name, which apply_switch carries out later, so a screen is not
 * destroyed inside its own call. Redraw requests and other view changes collect in flags until
 * _paint_pending turns them into at most one composition.
 */
#include "platform/screen_host.h"

#include <utility>

#include "platform/random.h"

void ScreenHost::seed_run(std::optional<uint64_t> seed) {
    if (!seed) {
        rng().reseed_from_clock();
        return;
    }
    rng().seed(*seed);
    // Every reseed "from the clock" draws from this stream instead, so a seed fixes a whole run.
    static Random entropy;
    // The XOR with a non-zero constant gives this stream a different seed from the main
    // generator's. It is static because the callback below keeps using it after this call returns.
    entropy.seed(*seed ^ 0x9E3779B97F4A7C15ULL);
    Random::set_entropy_source([] {
        // Two statements fix which draw becomes the high half; inside one expression the order of
        // the two calls would be unspecified and the run might not repeat.
        uint64_t high = entropy.next_u32();
        return (high << 32U) | entropy.next_u32();
    });
}

ScreenHost::ScreenHost() {
    // Sized once so that steady frames never allocate.
    _hosted.reserve(32);
    _buttons.reserve(32);
}

// The derived part is already gone here, so _children_dropping would reach only the empty base
// version; the members are cleared directly instead.
ScreenHost::~ScreenHost() {
    _hosted.clear();
    _buttons.clear();
    _screen.reset();
    _timers.clear();
}

void ScreenHost::set_screen_factory(ScreenFactory factory, std::string first_screen) {
    _screen_factory = std::move(factory);
    _first_screen = std::move(first_screen);
}

void ScreenHost::start() {
    _pending_screen = _first_screen;
    apply_switch();
}

bool ScreenHost::deliver(std::vector<InputEvent>& pending) {
    const bool any = !pending.empty();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (_screen)
            _screen->handle_input(pending[i]);
    }
    pending.clear();
    return any;
}

void ScreenHost::begin_frame(double delta) {
    ++_frame;
    _time += delta;
}

void ScreenHost::update_screen(double delta) {
    if (_screen)
        _screen->update(delta);
    // Due times are compared with _time, so begin_frame has to run first in the frame. Timers fire
    // even when there is no screen.
    _timers.fire_due(_time);
}

bool ScreenHost::apply_switch() {
    if (_pending_screen.empty() || !_screen_factory)
        return false;
    // Emptied before the new screen is built, so a switch asked for by its factory or start()
    // stays pending for the next call.
    std::string_view name = std::exchange(_pending_screen, std::string_view());
    // The old screen goes with its children and timers before the new one is built.
    _drop_screen();
    _screen = _screen_factory(name, *this);
    // A new screen has no picture yet.
    _redraw_requested = true;
    _view_dirty = true;
    if (_screen)
        _screen->start();
    return true;
}

void ScreenHost::repaint_all() {
    _redraw_requested = true;
    for (Hosted& child : _hosted) {
        if (child.layer)
            child.layer->queue_redraw();
    }
    _view_dirty = true;
}

void ScreenHost::start_timer(double seconds, std::function<void()> callback) {
    _timers.start(_time, seconds, std::move(callback));
}

void ScreenHost::attach_touch_button(TouchButton* button) {
    if (!button)
        return;
    Hosted child;
    child.button = button;
    _hosted.push_back(child);
    _buttons.push_back(button);
    _view_dirty = true;
    _child_attached(_hosted.size() - 1);
}

void ScreenHost::attach_layer(Layer* layer) {
    if (!layer)
        return;
    Hosted child;
    child.layer = layer;
    _hosted.push_back(child);
    _view_dirty = true;
    _child_attached(_hosted.size() - 1);
}

bool ScreenHost::_paint_pending(bool screen_too) {
    bool changed = _view_dirty;
    if ((_redraw_requested || screen_too) && _screen) {
        // Cleared before the pass, so a request made while drawing is kept for the next one.
        _redraw_requested = false;
        _screen_pass();
        changed = true;
    }
    for (size_t i = 0; i < _hosted.size(); ++i) {
        Hosted& child = _hosted[i];
        if (child.layer) {
            if (child.layer->take_redraw_request()) {
                _layer_pass(i, *child.layer);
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
    return changed;
}

void ScreenHost::_drop_screen() {
    _drop_children();
    _screen.reset();
    _timers.clear();
}

void ScreenHost::_drop_children() {
    // The hook runs while _hosted still lists the children, so a back end can still look them up
    // by index.
    _children_dropping();
    _hosted.clear();
    _buttons.clear();
}

nlohmann::json ScreenHost::state() const {
    nlohmann::json out = nlohmann::json::object();
    out["frame"] = _frame;
    out["time"] = _time;
    out["screen"] = _screen ? std::string(_screen->screen_name()) : std::string();
    _dump_own_state(out);
    if (_screen)
        _screen->dump_state(out);
    return out;
}
