#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "image.hpp"

namespace tools {

// DawnBringer's 32 colours: every tile, sprite and button draws from these only.
inline constexpr std::array<uint32_t, 32> DB32 = {
    0x000000, 0x222034, 0x45283c, 0x663931, 0x8f563b, 0xdf7126, 0xd9a066, 0xeec39a,
    0xfbf236, 0x99e550, 0x6abe30, 0x37946e, 0x4b692f, 0x524b24, 0x323c39, 0x3f3f74,
    0x306082, 0x5b6ee1, 0x639bff, 0x5fcde4, 0xcbdbfc, 0xffffff, 0x9badb7, 0x847e87,
    0x696a6a, 0x595652, 0x76428a, 0xac3232, 0xd95763, 0xd77bba, 0x8f974a, 0x8a6f30};

bool in_db32(Rgba colour);

// Images written as text, so an artist edits them in any editor and reads the diff:
//
//   # a comment
//   colour k 222034        one character per colour, DB32 only; '.' is transparent
//   image slime 32 32      name, width, height; the next `height` lines are the rows
//   ......kkkk......
//
// Colours stay defined for the rest of the file.
using SpriteSet = std::map<std::string, Image>;

std::optional<SpriteSet> parse_sprite_text(const std::string& text, std::string& error);

}  // namespace tools
