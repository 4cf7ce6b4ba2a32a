/*
 * Applies one priority order to a screen's overlays: queries and toggles walk the list from the
 * front, painting walks it from the back. Nothing is cached, so each call asks the overlays for
 * their current state.
 */
#include "ui/overlay.h"

Overlay* OverlayStack::top() const {
    for (Overlay* layer : _layers) {
        if (layer->is_showing())
            return layer;
    }
    return nullptr;
}

bool OverlayStack::freezes_play() const {
    for (const Overlay* layer : _layers) {
        if (layer->is_showing() && layer->freezes_play())
            return true;
    }
    return false;
}

bool OverlayStack::hides_touch_controls() const {
    for (const Overlay* layer : _layers) {
        // Showing is not tested here, because an overlay may override this to keep the buttons
        // hidden at other times.
        if (layer->hides_touch_controls())
            return true;
    }
    return false;
}

bool OverlayStack::route_toggle(const InputEvent& event, bool may_open) {
    bool covered = false;
    for (Overlay* layer : _layers) {
        if (layer->is_toggle_event(event)) {
            if (may_open && !covered)
                layer->toggle();
            return true;
        }
        // Updated after the claim test, so an overlay's own showing does not stop it from being
        // toggled shut.
        covered = covered || layer->is_showing();
    }
    return false;
}

void OverlayStack::draw(Canvas& canvas, double anim_time) const {
    for (auto it = _layers.rbegin(); it != _layers.rend(); ++it) {
        if ((*it)->is_showing())
            (*it)->draw(canvas, anim_time);
    }
}

void OverlayStack::dump_state(nlohmann::json& out) const {
    for (const Overlay* layer : _layers)
        out[std::string(layer->dump_name())] = layer->dump_state();
}

std::vector<TapTarget> OverlayStack::targets() const {
    std::vector<TapTarget> out;
    if (const Overlay* layer = top())
        layer->list_targets(out);
    return out;
}
