/*
 * Cuts script text into words, turns words into numbers and makes foreign text fit to quote in a
 * message. trim() and split() return views into the caller's text, which must outlive them. The
 * number readers give nullopt for a word that is not wholly a number, never a partial value, and
 * printable() relies on utf8_character() to tell what it may copy.
 */
#include "platform/sdl/script_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string_view trim(std::string_view s) {
    // The carriage return is in the set, so a line with a CRLF ending reads like any other;
    // split() does not treat it as a separator.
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
        // Skipping the whole run of blanks means no empty words: " hold  up" gives "hold" from 1
        // to 5, then "up" from 7 to 9.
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
    // Parsing stops at the first character that does not fit, so "1.5x" leaves `end` short and is
    // refused. "inf" and "nan" do parse, hence the finite test.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> to_integer(std::string_view word) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A number too large for 64 bits sets `ec`, so it is refused and never wraps.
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

size_t utf8_character(std::string_view s, uint32_t& code) {
    if (s.empty())
        return 0;
    const auto first = static_cast<unsigned char>(s[0]);
    if (first < 0x80) {
        code = first;
        return 1;
    }
    size_t length = 0;
    uint32_t value = 0;
    uint32_t least = 0;  // the smallest number of that length: anything below is overlong
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // C0 AF would decode to 0x2F, below the 0x80 a two-byte form must reach, so it is refused.
    // `code` is written only on success.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code = value;
    return length;
}

std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char byte) {
        out.append("\\x").push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 0xF]);
    };
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code = 0;
        const size_t length = utf8_character(text.substr(at), code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            // A C1 control is two bytes in UTF-8: both are shown.
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i)
                escape(static_cast<unsigned char>(text[at + i]));
            // Stepping at least one byte past a bad one keeps the loop moving and lets decoding
            // resume at the next byte.
            at += std::max<size_t>(length, 1);
            continue;
        }
        // Doubling the backslash keeps a typed \x1b distinct from an escaped ESC byte.
        if (code == '\\')
            out.append("\\\\");
        else
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
