#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard base64 with padding: a save's bytes on one line of a recording.
std::string base64_encode(std::string_view bytes);
// None when the text is not base64 (a stray character, a bad length or padding).
std::optional<std::string> base64_decode(std::string_view text);
