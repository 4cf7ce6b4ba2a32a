/*
 * Reads the wall clock through one replaceable function and splits Unix seconds into UTC calendar
 * fields with integer arithmetic alone.
 */
#include "platform/clock.h"

#include <chrono>

namespace {
std::function<double()>& source() {
    static std::function<double()> s;
    return s;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    // Counts from 0000-03-01, so a leap day falls at the end of its year. Day 0 becomes 719468:
    // era 4, yoe 369, doy 306, mp 10, hence January 1, and the step for m <= 2 turns 1969 into
    // 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}
}  // namespace

double system_unix_time() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double unix_time() {
    if (source())
        return source()();
    return system_unix_time();
}

void set_clock_source(std::function<double()> s) {
    source() = std::move(s);
}

UtcDateTime to_utc(int64_t unix_seconds) {
    int64_t days = unix_seconds / 86400;
    int64_t rest = unix_seconds % 86400;
    // Division truncates toward zero: -1 gives day 0 and rest -1, corrected to day -1 and 86399,
    // which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    UtcDateTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = rest / 3600;
    t.minute = rest % 3600 / 60;
    t.second = rest % 60;
    return t;
}
