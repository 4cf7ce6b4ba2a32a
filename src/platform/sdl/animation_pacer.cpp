#include "platform/sdl/animation_pacer.h"

#include <algorithm>
#include <cmath>

AnimationPacer::AnimationPacer(double fps, double rate)
    : _fps(fps > 0.0 ? fps : 60.0), _rate(rate > 0.0 ? rate : 20.0) {}

void AnimationPacer::advance(double delta) {
    // Frames that come late or early by less than half a period still count as one period.
    _clock += std::max(0.0, delta);
    _frame = std::llround(_clock * _fps);
}

// The first frame at or after deadline k / rate; the small margin keeps k * fps / rate, a whole
// number of frames on paper, from landing a frame late through rounding.
int64_t AnimationPacer::_frame_of_deadline(int64_t deadline) const {
    return static_cast<int64_t>(std::ceil(double(deadline) * _fps / _rate - 1e-6));
}

void AnimationPacer::painted() {
    // Deadlines already passed are skipped, not painted one after another.
    _deadline = static_cast<int64_t>(std::floor(double(_frame) * _rate / _fps + 1e-6)) + 1;
    _deadline_frame = _frame_of_deadline(_deadline);
}

double AnimationPacer::seconds_to_due() const {
    return due() ? 0.0 : double(_deadline_frame) / _fps - _clock;
}
