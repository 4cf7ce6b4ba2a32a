#pragma once

#include <functional>
#include <string_view>

// The platform's error log (standard error) and standard output.
void log_error(std::string_view line);
void log_info(std::string_view line);

// While standard output carries a state dump for a program to read, the info lines go to
// standard error instead, so that the output stays pure JSON.
void set_info_to_error(bool to_error);

// Tests capture the lines; an empty function restores the standard streams.
using LogSink = std::function<void(bool is_error, std::string_view line)>;
void set_log_sink(LogSink sink);
