#pragma once

#include <functional>

// One track. The end notice arrives on the frame loop's thread, never for a stop().
class MusicPlayer {
  public:
    // A track fades in on play() and out on stop() over this long, so neither clicks.
    static constexpr double FADE_SECONDS = 0.008;

    virtual ~MusicPlayer() = default;
    virtual void play() = 0;  // from the start
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;
    virtual void set_on_finished(std::function<void()> callback) = 0;
};
