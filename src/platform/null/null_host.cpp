/*
 * Runs a screen without a window or sound, driven by pushed events and explicit frame calls. push
 * updates the held actions and the pointer at once, while the event itself waits in the queue for
 * the next frame.
 */
#include "platform/null/null_host.h"

#include "platform/key_bindings.h"

namespace {

// A track that plays in silence and never ends by itself.
class SilentPlayer : public MusicPlayer {
  public:
    void play() override { _playing = true; }
    void stop() override { _playing = false; }
    bool is_playing() const override { return _playing; }
    // The callback is dropped, since this track never finishes.
    void set_on_finished(std::function<void()>) override {}

  private:
    bool _playing = false;
};

}  // namespace

void NullHost::push(const InputEvent& event) {
    if (event.type == InputType::ACTION_PRESS)
        _input.set_action(event.action, true);
    else if (event.type == InputType::ACTION_RELEASE)
        _input.set_action(event.action, false);
    else if (event.type == InputType::POINTER_MOTION || event.type == InputType::MOUSE_PRESS ||
             event.type == InputType::MOUSE_RELEASE)
        _pointer = event.position;
    _pending.push_back(event);
}

void NullHost::frame(double delta) {
    deliver(_pending);
    // Events go out before time advances, so the update already sees their effects. The screen
    // switch comes last, after the current screen has painted.
    begin_frame(delta);
    update_screen(delta);
    _paint_pending();
    _present_needed = false;
    apply_switch();
}

std::unique_ptr<MusicPlayer> NullHost::create_music_player(const std::string&, double) {
    return std::make_unique<SilentPlayer>();
}

std::vector<std::string> NullHost::key_names(Action action) const {
    return default_key_names(action);
}
