#include "platform/timer_queue.h"

#include <algorithm>
#include <utility>

void TimerQueue::start(double now, double seconds, std::function<void()> callback) {
    _timers.push_back({now + std::max(0.0, seconds), std::move(callback)});
}

void TimerQueue::fire_due(double now) {
    for (;;) {
        auto next = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it) {
            if (it->due <= now && (next == _timers.end() || it->due < next->due))
                next = it;
        }
        if (next == _timers.end())
            return;
        std::function<void()> callback = std::move(next->callback);
        _timers.erase(next);
        if (callback)
            callback();
    }
}

double TimerQueue::seconds_to_next(double now, double limit) const {
    double rest = limit;
    for (const Timer& timer : _timers)
        rest = std::min(rest, std::max(0.0, timer.due - now));
    return rest;
}
