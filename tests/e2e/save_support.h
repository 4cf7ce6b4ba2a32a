#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Helpers for runs of the real binary that play with a save file: a hero planted on a temple,
// the pause menu's save, the arguments of a game driven over a pipe.
namespace save_support {

// Pause, SAVE GAME, and a couple of frames for the answer.
inline constexpr const char* OPEN_PAUSE_SAVE =
    "key Escape\nframes 2\naction ui_down\naction ui_action\nframes 2\n";

// --headless with the seed and data folder, reading its script from standard input.
std::vector<std::string> headless_args(const std::string& data_dir, uint64_t seed = 7,
                                       const std::string& assets = "");
std::string file_text(const std::string& path);
// Writes a save whose hero stands on the temple of its floor and no monster is left, so that
// the pause menu's SAVE GAME works at once after CONTINUE.
void plant_hero_on_temple(const std::string& data_dir);
bool on_temple(const nlohmann::json& dump);

}  // namespace save_support
