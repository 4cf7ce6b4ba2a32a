#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The wall clock as Unix seconds (with a fraction).
double unix_time();
// The system's own clock, whatever source is set (a recording writes down its readings).
double system_unix_time();
// Tests and replays pin the clock; an empty function restores the real one.
void set_clock_source(std::function<double()> source);

struct UtcDateTime {
    int64_t year = 1970;
    int64_t month = 1;
    int64_t day = 1;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
};
// Civil UTC date and time of a Unix time (whole seconds, negative times included).
UtcDateTime to_utc(int64_t unix_seconds);
