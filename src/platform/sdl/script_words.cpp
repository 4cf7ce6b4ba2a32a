#include "platform/sdl/script_words.h"

#include <charconv>
#include <cmath>

std::string_view trim(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        size_t begin = s.find_first_not_of(" \t", i);
        if (begin == std::string_view::npos)
            break;
        size_t end = s.find_first_of(" \t", begin);
        if (end == std::string_view::npos)
            end = s.size();
        words.push_back(s.substr(begin, end - begin));
        i = end;
    }
    return words;
}

std::optional<double> to_real(std::string_view word) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> to_integer(std::string_view word) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<int64_t> to_count(std::string_view word) {
    auto value = to_integer(word);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}
