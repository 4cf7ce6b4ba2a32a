#pragma once

#include <cstdint>

// Which frames of a loop running at `fps` may repaint an animation shown at `rate` repaints a
// second: the first frame at or after each deadline k / rate. Time is counted in whole frame
// periods, so a steady 60 Hz loop repaints a 20 Hz animation on exactly every third frame,
// however the frame times round.
class AnimationPacer {
  public:
    AnimationPacer(double fps, double rate);

    // A frame that came `delta` seconds after the one before.
    void advance(double delta);
    bool due() const { return _frame >= _deadline_frame; }
    // The animation was repainted in this frame: the next deadline is the first one after it.
    void painted();
    // Seconds from this frame to the frame of the next deadline; 0 when it is due.
    double seconds_to_due() const;
    int64_t frame() const { return _frame; }

  private:
    int64_t _frame_of_deadline(int64_t deadline) const;

    double _fps;
    double _rate;
    double _clock = 0.0;
    int64_t _frame = 0;
    int64_t _deadline = 0;
    int64_t _deadline_frame = 0;
};
