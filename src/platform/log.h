#pragma once

#include <functional>
#include <string_view>

// The platform's error log (standard error) and standard output.
void log_error(std::string_view line);
void log_info(std::string_view line);

// Tests capture the lines; an empty function restores the standard streams.
using LogSink = std::function<void(bool is_error, std::string_view line)>;
void set_log_sink(LogSink sink);
