#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The one-shot timers of a frame loop, on the loop's own clock. Both back ends keep one.
class TimerQueue {
  public:
    TimerQueue() { _timers.reserve(32); }

    void start(double now, double seconds, std::function<void()> callback);
    // Runs every timer due at `now`, earliest first; equal due times in the order they were
    // started. A callback may start new timers.
    void fire_due(double now);
    // Seconds until the next timer is due (0 when one is overdue), or `limit` when none is sooner.
    double seconds_to_next(double now, double limit) const;
    void clear() { _timers.clear(); }
    size_t size() const { return _timers.size(); }
    bool empty() const { return _timers.empty(); }

  private:
    struct Timer {
        double due;
        std::function<void()> callback;
    };
    std::vector<Timer> _timers;
};
