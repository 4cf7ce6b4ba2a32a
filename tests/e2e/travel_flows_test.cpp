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
    Cell stairs;
    Cell temple;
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
    floor.stairs = cell_of(state["game"]["floor"]["stairs_pos"]);
    floor.temple = cell_of(state["game"]["floor"]["temple_pos"]);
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
    bool is_walkable(Cell c) const {
        return std::find(floor.walkable.begin(), floor.walkable.end(), c) != floor.walkable.end();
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

TEST_F(TravelFlowTest, AClickOnTheStairsWalksThereWithoutGoingDownAndAClickOnTheHeroThenDoes) {
    const int steps = floor.steps.at({floor.stairs.x, floor.stairs.y});
    ASSERT_GE(steps, 4);
    write_save(data_dir(), floor.hero, floor.walkable, json::array());
    FlowGame game(1, data_dir());
    game.start();
    game.send("click " + centre(floor.stairs));
    json there = game.wait_until(
        [](const json& s) { return s["game"]["travel"]["target"].is_null(); }, steps * 0.4 + 2.0);
    EXPECT_EQ(hero_cell(there), floor.stairs);
    game.send("wait 1");
    EXPECT_EQ(game.dump()["game"]["player"]["dungeon_level"], 1) << "the walk went down by itself";
    game.send_all({"click " + centre(floor.stairs), "wait 0.5"});
    EXPECT_EQ(game.dump()["game"]["player"]["dungeon_level"], 2);
    EXPECT_EQ(game.quit(), 0);
}

TEST_F(TravelFlowTest, ThePointerRestingHalfASecondOnAKnownCellTellsWhatIsThere) {
    // A slime out of the hero's sight, and a wall cell the hero has not seen.
    Cell slime = floor.hero;
    for (const Cell& c : floor.walkable) {
        if (floor.steps.at({c.x, c.y}) >= 6 && chebyshev(c, floor.hero) > 4 &&
            !(c == floor.stairs) && !(c == floor.temple)) {
            slime = c;
            break;
        }
    }
    ASSERT_FALSE(slime == floor.hero);
    Cell wall{-1, -1};
    for (int64_t x = 0; x < 28 && wall.x < 0; ++x) {
        if (!is_walkable({x, 10}))
            wall = {x, 10};
    }
    ASSERT_GE(wall.x, 0);
    write_save(data_dir(), floor.hero, floor.walkable, json::array({slime_at(slime)}));
    FlowGame game(1, data_dir());
    json start = game.start();
    ASSERT_EQ(monster_cells(start).size(), 1u);

    const struct {
        const char* what;
        Cell cell;
        std::string answer;  // empty: nothing is told
    } cases[] = {
        {"the stairs", floor.stairs, "Stairs down to depth 2"},
        {"the temple", floor.temple, "The temple: heals you and keeps your game"},
        {"the hero", floor.hero, "You, level 1, HP 16/16"},
        {"a monster", slime, "Slime, level 1, HP 5/5"},
        {"a wall in the dark", wall, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const std::string before = game.dump()["game"]["message"]["text"];
        game.send_all({"move " + centre(row.cell), "wait 0.3"});
        EXPECT_EQ(game.dump()["game"]["message"]["text"], before)
            << "told before the pointer rested";
        game.send("wait 0.3");
        json told = game.dump();
        EXPECT_EQ(told["game"]["message"]["text"], row.answer.empty() ? before : row.answer);
        EXPECT_EQ(hero_cell(told), floor.hero);
        EXPECT_TRUE(told["game"]["travel"]["target"].is_null());
    }
    EXPECT_EQ(game.quit(), 0);
}

}  // namespace
