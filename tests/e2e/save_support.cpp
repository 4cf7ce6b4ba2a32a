/*
 * Builds a save by playing the real game briefly, moving the dumped hero onto the temple and
 * storing the result through SaveManager. The other functions supply the game's arguments, read
 * files back and check a dump for the hero's place.
 */
#include "save_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/file_data_dir.h"
#include "save_manager.h"
#include "soak/game_pipe.h"

namespace save_support {

std::vector<std::string> headless_args(const std::string& data_dir, uint64_t seed,
                                       const std::string& assets) {
    std::vector<std::string> args{
        "--headless", "--seed", std::to_string(seed), "--data-dir", data_dir, "--script", "-"};
    if (!assets.empty()) {
        args.push_back("--assets");
        args.push_back(assets);
    }
    return args;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed ASSERT here returns from this helper only; the calling test carries on.
void plant_hero_on_temple(const std::string& data_dir) {
    nlohmann::json floor;
    nlohmann::json hero;
    int64_t seed = 0;
    int64_t sword_level = 0;
    {
        // This scope ends the game before SaveManager opens the same folder, which only one holder
        // at a time can save into.
        GamePipe game(MIRETHUL_BINARY, headless_args(data_dir), data_dir + ".stderr");
        std::optional<nlohmann::json> dump = game.dump_after("action ui_action\nframes 2\n");
        ASSERT_TRUE(dump && dump->value("screen", "") == "game");
        floor = (*dump)["game"]["floor"];
        hero = (*dump)["game"]["player"];
        seed = (*dump)["game"]["dungeon_seed"].get<int64_t>();
        sword_level = (*dump)["game"]["sword_level"].get<int64_t>();
        game.send("quit\n");
        ASSERT_EQ(game.finish(), 0);
    }
    for (const char* flag :
         {"is_shielded", "is_invisible", "is_regenerating", "has_light", "has_drift"})
        hero.erase(flag);
    hero["pos_x"] = floor["temple_pos"][0];
    hero["pos_y"] = floor["temple_pos"][1];
    FileDataDir dir(data_dir);
    SaveManager store(dir);
    // The seed comes from the same dump as temple_pos, so the restored floor has its temple under
    // the hero.
    ASSERT_TRUE(store.save_game(0, hero, seed, {}, {}, sword_level));
}

// Needs a dump taken in play. Positions compare as [x, y]: a temple at [14, 8] matches pos_x 14
// and pos_y 8.
bool on_temple(const nlohmann::json& dump) {
    const nlohmann::json& game = dump["game"];
    return game["floor"]["temple_pos"] ==
           nlohmann::json::array({game["player"]["pos_x"], game["player"]["pos_y"]});
}

}  // namespace save_support
