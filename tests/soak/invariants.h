#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The rules every state of the game keeps, whatever input led there. The soak run checks them
// on the real binary's dumps, the input fuzz target on the game screen's own dump.
namespace soak {

// The first rule a state dump breaks, described; none when all hold.
std::optional<std::string> check_dump(const nlohmann::json& dump);

// The first rule a save file's text breaks: it must parse and load through the save store
// and name a hero at a sane depth; none when it does.
std::optional<std::string> check_save_text(const std::string& text);

}  // namespace soak
