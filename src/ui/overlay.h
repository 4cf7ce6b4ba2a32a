#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/input.h"

// Something the player can tap, named by its label ("new_game", "resume"), for the state dump
// and the tests that measure the targets.
struct TapTarget {
    std::string name;
    Rect rect;
};

// A modal layer of a screen: a menu, a prompt, a page, the death sequence. The screen keeps its
// overlays in one OverlayStack, and everything that must agree on them (where input goes, what
// Escape closes, whether play stands still, what is painted over what, the state dump) asks
// the stack rather than each overlay by name.
class Overlay {
  public:
    virtual ~Overlay() = default;

    // The key of its part of the state dump.
    virtual std::string_view dump_name() const = 0;
    virtual nlohmann::json dump_state() const = 0;

    // It shows: it is painted over the screen and takes the input before every overlay below.
    virtual bool is_showing() const = 0;
    // While it shows, play stands still (no timer, monster or fight moves).
    virtual bool freezes_play() const { return false; }
    // While it shows, the touch buttons stay hidden: closing another overlay leaves them so.
    virtual bool hides_touch_controls() const { return is_showing(); }

    // The event that opens and closes it from wherever it lies (its key, its touch button).
    virtual bool is_toggle_event(const InputEvent& /*event*/) const { return false; }
    virtual void toggle() {}
    // Escape and the pad's B reach it during a fight too (a fight ignores them otherwise).
    virtual bool closes_in_a_fight() const { return false; }
    // Escape or the pad's B while it is the top overlay; most close.
    virtual void handle_back(const InputEvent& event) = 0;

    // Every other event, while it is the top overlay.
    virtual void handle_input(const InputEvent& event) = 0;
    virtual void draw(Canvas& canvas, double anim_time) = 0;
    // What can be tapped on it while it is the top overlay, where its input rules look.
    virtual void list_targets(std::vector<TapTarget>& /*out*/) const {}
};

// A screen's overlays in one priority list: the first takes the input first and is painted last,
// on top of the others.
class OverlayStack {
  public:
    OverlayStack() = default;
    explicit OverlayStack(std::vector<Overlay*> layers) : _layers(std::move(layers)) {}

    // The first showing overlay, which has the input; null when none shows.
    Overlay* top() const;
    bool any_showing() const { return top() != nullptr; }
    bool freezes_play() const;
    bool hides_touch_controls() const;

    // A toggle event toggles the first overlay that claims it, when `may_open` and no overlay
    // above that one shows. Returns whether an overlay claimed the event (taken either way).
    bool route_toggle(const InputEvent& event, bool may_open);

    // The showing overlays, the lowest first.
    void draw(Canvas& canvas, double anim_time) const;
    // The top overlay's tap targets (it has the input); none when none shows.
    std::vector<TapTarget> targets() const;
    // Each overlay's state under its name.
    void dump_state(nlohmann::json& out) const;

    const std::vector<Overlay*>& layers() const { return _layers; }

  private:
    std::vector<Overlay*> _layers;
};
