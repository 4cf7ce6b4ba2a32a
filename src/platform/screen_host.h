#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/layer.h"
#include "platform/screen.h"
#include "platform/timer_queue.h"

// What every back end does alike: the current screen and its children, the timers on the
// frame loop's clock, switching screens, handing input to the screen, what is painted when, and
// the state dump. A back end derives from it and adds only what is its own: the window or
// canvas, its events, sound and storage, and how a picture reaches the player.
class ScreenHost : public Host {
  public:
    // A slow frame (a debugger stop, a dragged window, a tab coming back) must not throw the
    // game forward.
    static constexpr double MAX_FRAME_SECONDS = 0.25;
    // Repaints that no input asked for (an animation, a timed change) come at most this often in
    // a window or a page; answers to input are painted at once.
    static constexpr double ANIMATION_RATE = 20.0;
    static double capped_frame_time(double seconds) {
        return std::clamp(seconds, 0.0, MAX_FRAME_SECONDS);
    }

    // With a seed, every random choice of the run follows from it, the reseeds "from the clock"
    // included; without one, the generator starts from the clock.
    static void seed_run(std::optional<uint64_t> seed);

    using ScreenFactory = std::function<std::unique_ptr<Screen>(std::string_view name, Host&)>;

    ScreenHost();
    ~ScreenHost() override;
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // Who builds the screens, by name, and the name of the first; call before start(). The host
    // knows no screens of its own: without a factory it runs with none.
    void set_screen_factory(ScreenFactory factory, std::string first_screen);
    // Builds and starts the first screen.
    void start();

    // Hands `pending` to the screen in order and empties it; true when there was any. By index:
    // a screen's answer may add events (a focus change), which come in the same hand-over.
    bool deliver(std::vector<InputEvent>& pending);
    // A new frame `delta` seconds of game time after the last.
    void begin_frame(double delta);
    // The screen's update, then every timer due, earliest first.
    void update_screen(double delta);
    // A switch asked for in this frame: the old screen goes with its children and timers, then
    // the new one is built and started. True when one happened.
    bool apply_switch();
    // The screen and every layer paint again (the back end lost its kept pictures).
    void repaint_all();

    // The state as one object: frame, time and screen, the back end's own keys, then the
    // screen's.
    nlohmann::json state() const;

    int64_t frame_count() const { return _frame; }
    double game_time() const { return _time; }
    size_t timer_count() const { return _timers.size(); }
    size_t child_count() const { return _hosted.size(); }
    // Frames in which the view changed (a frame with nothing new paints and presents nothing).
    int64_t compose_count() const { return _compose_count; }
    bool switch_pending() const { return !_pending_screen.empty(); }
    // Seconds until the next timer is due (0 when one is overdue), or `limit` when none is
    // sooner.
    double seconds_to_next_timer(double limit) const {
        return _timers.seconds_to_next(_time, limit);
    }

    // Host
    void request_redraw() override { _redraw_requested = true; }
    void idle_until_input() override { _idle = true; }
    void switch_to_title() override { _pending_screen = "title"; }
    void switch_to_game() override { _pending_screen = "game"; }
    void start_timer(double seconds, std::function<void()> callback) override;
    void attach_touch_button(TouchButton* button) override;
    void attach_layer(Layer* layer) override;

  protected:
    // A child of the screen (a touch button or a layer, never both), with what was composed of
    // it last.
    struct Hosted {
        TouchButton* button = nullptr;
        Layer* layer = nullptr;
        bool shown = false;       // a layer's visibility when last composed
        ComposedButton composed;  // a button as last composed
    };
    const std::vector<Hosted>& _hosted_children() const { return _hosted; }

    // Paints what asked to be painted through the two passes below (the screen also when
    // `screen_too`), and catches up with what the children show; true when the view changed,
    // which counts as a composition and asks for a present.
    bool _paint_pending(bool screen_too = false);
    // The screen's draw onto the back end's picture of it; there is a screen.
    virtual void _screen_pass() {}
    // The layer at `index` among the children repaints its kept picture.
    virtual void _layer_pass(size_t index, Layer& layer) {
        (void)index;
        (void)layer;
    }
    // A child was attached at `index` (the last one).
    virtual void _child_attached(size_t index) { (void)index; }
    // The children are about to go with their screen.
    virtual void _children_dropping() {}
    // The back end's own keys of the state dump.
    virtual void _dump_own_state(nlohmann::json& out) const { (void)out; }

    // The screen with its children and timers. A back end's destructor calls it first, while
    // what the screen holds (textures, fonts, players) can still be released.
    void _drop_screen();

    std::unique_ptr<Screen> _screen;
    // The buttons attached, in attach order, for the back end's input to hit-test.
    std::vector<TouchButton*> _buttons;
    bool _redraw_requested = false;
    bool _view_dirty = true;  // something changed the view without a paint request
    bool _present_needed = true;
    bool _idle = false;  // the screen said so in this frame

  private:
    void _drop_children();

    ScreenFactory _screen_factory;
    std::string _first_screen;
    std::string_view _pending_screen;
    std::vector<Hosted> _hosted;
    TimerQueue _timers;
    int64_t _frame = 0;
    double _time = 0.0;
    int64_t _compose_count = 0;
};
