/*
 * Sends each line to the installed sink or, without one, to a standard stream, flushed at once.
 */
#include "platform/log.h"

#include <cstdio>
#include <string>

namespace {
// A function-local static is built on first use, so logging works even during static
// initialisation.
LogSink& sink() {
    static LogSink s;
    return s;
}
bool& info_to_error() {
    static bool to_error = false;
    return to_error;
}
void write(bool is_error, std::string_view line) {
    // A sink takes precedence over the info_to_error setting.
    if (sink()) {
        sink()(is_error, line);
        return;
    }
    std::FILE* stream = is_error || info_to_error() ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
}  // namespace

void log_error(std::string_view line) {
    write(true, line);
}
void log_info(std::string_view line) {
    write(false, line);
}
void set_info_to_error(bool to_error) {
    info_to_error() = to_error;
}
void set_log_sink(LogSink s) {
    sink() = std::move(s);
}
