#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image.hpp"
#include "painters.hpp"

namespace tools {

// Everything the game loads from assets/, made in memory from the sources under tools/.
struct BuiltAssets {
    std::vector<std::pair<std::string, Image>> images;                 // file name, picture
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tracks;  // file name, OGG bytes
    // For the desktop's icon theme, not loaded by the game: "mirethul-<size>.png".
    std::vector<std::pair<std::string, Image>> icons;
    Parts parts;
};

// The sprite and picture file names the game expects, without the folder.
const std::vector<std::string>& expected_image_names();
// One sprite per row of the game's monster table: a kind without one fails the build.
const std::vector<std::string>& monster_sprite_names();
const std::vector<std::string>& expected_track_names();

std::optional<BuiltAssets> build_assets(const std::string& source_root, std::string& error);
// The icon theme's sizes, in pixels.
const std::vector<int>& icon_sizes();

// Writes out_root/assets/<name> for every built file, and out_root/icons/<name> for the icons.
bool write_assets(const BuiltAssets& built, const std::string& out_root, std::string& error);
bool make_all_assets(const std::string& source_root, const std::string& out_root);

Image contact_sheet(const BuiltAssets& built);

}  // namespace tools
