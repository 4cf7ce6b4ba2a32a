// Walking by a click on a known cell, with the real binary: the hero reaches a cell several steps
// away, and a monster coming into sight stops him on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "flow_support.h"

using nlohmann::json;

namespace {

constexpr int64_t FLOOR_SEED = 4242;

json cells_json(const std::vector<Cell>& cells) {
    json out = json::array();
    for (const Cell& c : cells)
        out.push_back({c.x, c.y});
    return out;
}

// A level-1 save on FLOOR_SEED with the hero on `hero`, every cell in `revealed` known and the
// monsters `enemies` (records as the save keeps them).
void write_save(const std::string& data_dir, Cell hero, const std::vector<Cell>& revealed,
                const json& enemies) {
    const json player = new_hero_record(hero);
    const json document = {{"chests", json::array()},
                           {"dungeon_seed", FLOOR_SEED},
                           {"enemies", enemies},
                           {"gold_piles", json::array()},
                           {"player", player},
                           {"revealed_tiles", cells_json(revealed)},
                           {"sword_level", 18},
                           {"timestamp", 1714567890.0},
                           {"version", 1}};
    std::filesystem::create_directories(data_dir);
    std::ofstream(data_dir + "/savegame_1.json") << document.dump(1, '\t');
}

json slime_at(Cell cell) {
    return {{"type", 0},        {"pos_x", cell.x},   {"pos_y", cell.y},  {"hp", 5},
            {"max_hp", 5},      {"battle_skill", 5}, {"xp_value", 10},   {"gold_drop", 0},
            {"is_alive", true}, {"is_aware", false}, {"spawn_level", 1}, {"sight_range", 3}};
}

struct Floor {
    Cell hero;
    std::vector<Cell> walkable;
    std::map<std::pair<int64_t, int64_t>, int> steps;  // eight-way steps from the hero
};

// The floor as a restore builds it, and how many steps each cell lies from the hero's cell.
Floor read_floor(const std::string& data_dir) {
    write_save(data_dir, {-1, -1}, {}, json::array());
    FlowGame probe(1, data_dir);
    const json state = probe.start();
    probe.quit();
    Floor floor;
    floor.hero = hero_cell(state);
    for (const json& pair : state["game"]["floor"]["walkable_tiles"])
        floor.walkable.push_back(cell_of(pair));
    std::deque<Cell> open{floor.hero};
    floor.steps[{floor.hero.x, floor.hero.y}] = 0;
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop_front();
        for (int64_t dy = -1; dy <= 1; ++dy) {
            for (int64_t dx = -1; dx <= 1; ++dx) {
                const Cell n{c.x + dx, c.y + dy};
                const bool walkable = std::find(floor.walkable.begin(), floor.walkable.end(), n) !=
                                      floor.walkable.end();
                if (walkable && !floor.steps.contains({n.x, n.y})) {
                    floor.steps[{n.x, n.y}] = floor.steps[{c.x, c.y}] + 1;
                    open.push_back(n);
                }
            }
        }
    }
    return floor;
}

std::string centre(Cell c) {
    return std::to_string(c.x * 32 + 16) + " " + std::to_string(c.y * 32 + 16);
}

int64_t chebyshev(Cell a, Cell b) {
    return std::max(std::llabs(a.x - b.x), std::llabs(a.y - b.y));
}

class TravelFlowTest : public testing::Test {
  protected:
    void SetUp() override { floor = read_floor(data_dir()); }
    std::string data_dir() const { return folder.file("data"); }
    // The first cell (in the floor's order) that lies `at_least` steps or more from the hero.
    Cell far_cell(int at_least) const {
        for (const Cell& c : floor.walkable) {
            if (floor.steps.at({c.x, c.y}) >= at_least)
                return c;
        }
        ADD_FAILURE() << "no cell " << at_least << " steps away";
        return floor.hero;
    }
    TempFolder folder;
    Floor floor;
};

TEST_F(TravelFlowTest, AClickOnAKnownCellFourOrMoreStepsAwayWalksThere) {
    const Cell target = far_cell(6);
    const int steps = floor.steps.at({target.x, target.y});
    write_save(data_dir(), floor.hero, floor.walkable, json::array());
    FlowGame game(1, data_dir());
    json start = game.start();
    ASSERT_EQ(hero_cell(start), floor.hero);

    game.send_all({"click " + centre(target), "wait 0.5"});
    json walking = game.dump();
    EXPECT_EQ(walking["game"]["travel"]["target"], json::array({target.x, target.y}));
    EXPECT_NE(hero_cell(walking), floor.hero);
    EXPECT_NE(hero_cell(walking), target);
    game.send("screenshot " + shot_path(folder, "travel-mark.png"));

    json there = game.wait_until(
        [](const json& s) { return s["game"]["travel"]["target"].is_null(); }, steps * 0.4 + 2.0);
    EXPECT_EQ(hero_cell(there), target);
    EXPECT_FALSE(in_fight(there));
    EXPECT_EQ(game.quit(), 0);
}

TEST_F(TravelFlowTest, AMonsterComingIntoSightStopsTheWalk) {
    // The walk's goal lies far off, a monster two cells beyond it, out of the hero's sight.
    Cell target = floor.hero;
    Cell monster = floor.hero;
    for (const Cell& c : floor.walkable) {
        if (floor.steps.at({c.x, c.y}) < 9)
            continue;
        for (const Cell& m : floor.walkable) {
            if (chebyshev(m, c) == 2 && floor.steps.at({m.x, m.y}) > floor.steps.at({c.x, c.y}) &&
                chebyshev(m, floor.hero) > 6) {
                target = c;
                monster = m;
                break;
            }
        }
        if (!(target == floor.hero))
            break;
    }
    ASSERT_FALSE(target == floor.hero) << "no such pair of cells on this floor";
    write_save(data_dir(), floor.hero, floor.walkable, json::array({slime_at(monster)}));
    FlowGame game(1, data_dir());
    game.start();
    game.send("click " + centre(target));
    json stopped =
        game.wait_until([](const json& s) { return s["game"]["travel"]["target"].is_null(); },
                        floor.steps.at({target.x, target.y}) * 0.4 + 2.0);
    EXPECT_TRUE(stopped["game"]["travel"]["target"].is_null());
    EXPECT_FALSE(hero_cell(stopped) == target);
    EXPECT_FALSE(hero_cell(stopped) == floor.hero);
    EXPECT_FALSE(in_fight(stopped));
    ASSERT_EQ(monster_cells(stopped).size(), 1u);
    EXPECT_LE(chebyshev(monster_cells(stopped)[0], hero_cell(stopped)), 5);
    bool told_why = stopped["game"]["message"]["text"] == "Slime in sight!";
    for (const json& queued : stopped["game"]["message"]["queue"])
        told_why = told_why || queued == "Slime in sight!";
    EXPECT_TRUE(told_why) << stopped["game"]["message"];
    // The monster is told by a long press on it.
    const Cell seen = monster_cells(stopped)[0];
    game.send_all({"press " + centre(seen), "wait 0.6"});
    json told = game.dump();
    game.send_all({"unpress " + centre(seen), "frames 1"});
    EXPECT_EQ(told["game"]["message"]["text"].get<std::string>().rfind("Slime, level 1, HP", 0), 0u)
        << told["game"]["message"]["text"];
    game.send("screenshot " + shot_path(folder, "travel-look.png"));
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
