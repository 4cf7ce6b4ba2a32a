#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// The length of the UTF-8 character at the start of `s`, 0 when its bytes are none (a stray
// byte, an overlong or cut form, a surrogate); `code` gets the character's number.
size_t utf8_character(std::string_view s, uint32_t& code);
// `text` as a message may quote it: every byte a terminal could act on (NUL, ESC and the other
// control characters, DEL, the C1 controls, bytes of no UTF-8 character) is written \xNN, and a
// backslash \\, so a foreign line never runs on the reader's terminal.
std::string printable(std::string_view text);
