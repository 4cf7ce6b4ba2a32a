/*
 * Converts between bytes and base64 text by way of 24-bit groups: three bytes on one side, four
 * 6-bit digits on the other. The decoder is strict and accepts only what the encoder could have
 * written.
 */
#include "platform/sdl/base64.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digit_of(char c) {
    size_t at = ALPHABET.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            uint32_t byte = k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U;
            group = (group << 8U) | byte;
        }
        for (size_t k = 0; k < 4; ++k) {
            // n bytes need n + 1 digits and the rest is padding: one byte gives two digits and
            // "==".
            out += k <= n ? ALPHABET[(group >> (18U - 6U * k)) & 63U] : '=';
        }
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        size_t padding = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // '=' is no digit, so it gives -1 and passes only as the third or fourth character of
            // the last group: "QQ==" is accepted, "Q=Q=" is not.
            int digit = digit_of(c);
            if (c == '=' && last && k >= 2) {
                ++padding;
                digit = 0;
            } else if (digit < 0 || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6U) | static_cast<uint32_t>(digit);
        }
        // The bits that padding leaves over are zero in text that an encoder wrote.
        if ((group & ((1U << (8U * padding)) - 1U)) != 0)
            return std::nullopt;
        // "QQ==" makes the group 0x410000, and with two paddings only its top byte 0x41 is
        // written.
        for (size_t k = 0; k < 3 - padding; ++k)
            out += static_cast<char>((group >> (16U - 8U * k)) & 0xFFU);
    }
    return out;
}
