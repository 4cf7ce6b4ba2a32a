#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The pieces every line of a script or recording is read with.
std::string_view trim(std::string_view s);
// Words separated by spaces or tabs.
std::vector<std::string_view> split(std::string_view s);
// A finite number, the whole word.
std::optional<double> to_real(std::string_view word);
// A whole number 0 or more, the whole word.
std::optional<int64_t> to_count(std::string_view word);
// A whole number of either sign, the whole word.
std::optional<int64_t> to_integer(std::string_view word);
