#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "bench_support.h"
#include "dungeon_generator.h"
#include "game.h"
#include "pathfinding.h"
#include "platform/file_data_dir.h"
#include "platform/log.h"
#include "platform/random.h"
#include "save_manager.h"
#include "support/fake_platform.h"

// The game screen's private rules, reached as its tests reach them.
struct GameScreenAccess {
    static void move_enemies(GameScreen& game) { game._try_move_enemies(); }
    static void end_fight(GameScreen& game) { game.current_combat.reset(); }
};

namespace {

// A whole floor with its contents, as on entering a level. Goal: under 50 us.
void BM_GenerateFloor(benchmark::State& state) {
    uint64_t seed = 0;
    for (auto _ : state) {
        rng().seed(++seed);
        DungeonData floor = DungeonGenerator().generate(10, NO_POS, 15, 50, false, false);
        benchmark::DoNotOptimize(floor);
    }
    state.counters["goal_us"] = 50;
}
BENCHMARK(BM_GenerateFloor);

// Goal: under 10 us. The two cells of a floor that are farthest apart by path: the slowest step a
// monster asks. The argument is the floor's seed; 1623 gives the largest floor of the first 5000
// seeds.
void BM_NextStepAcrossFloor(benchmark::State& state) {
    rng().seed(static_cast<uint64_t>(state.range(0)));
    DungeonData floor = DungeonGenerator().generate(10);
    Pathfinding paths;
    paths.build_from_dungeon(floor);
    GridPos from = floor.walkable_tiles.front();
    GridPos to = from;
    int64_t longest = 0;
    for (const GridPos& cell : floor.walkable_tiles) {
        int64_t distance = paths.get_path_distance(from, cell);
        if (distance > longest) {
            longest = distance;
            to = cell;
        }
    }
    for (const GridPos& cell : floor.walkable_tiles) {
        int64_t distance = paths.get_path_distance(to, cell);
        if (distance > longest) {
            longest = distance;
            from = cell;
        }
    }
    state.counters["steps"] = static_cast<double>(longest);
    state.counters["cells"] = static_cast<double>(floor.walkable_tiles.size());
    state.counters["goal_us"] = 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(paths.get_next_step(from, to));
}
BENCHMARK(BM_NextStepAcrossFloor)->Arg(2024)->Arg(1623);

void BM_BuildPathGraph(benchmark::State& state) {
    rng().seed(2024);
    DungeonData floor = DungeonGenerator().generate(10);
    Pathfinding paths;
    for (auto _ : state) {
        paths.build_from_dungeon(floor);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPathGraph);

// One turn of five monsters on a generated floor, as the wander timer runs it: sight checks,
// the wander or chase step of each, the occupancy rules. The hero stands on the cell farthest
// from every monster, so that a turn is a turn and not the start of a fight; the monsters are
// put back before each turn so every turn starts from the same state.
void BM_MonsterTurnFiveMonsters(benchmark::State& state) {
    set_log_sink([](bool, std::string_view) {});
    rng().seed(2024);
    FakeHost host;
    SaveManager saves(host.data);
    GameScreen game(host, saves);
    game.start();
    const std::vector<Enemy> monsters = game.dungeon->enemies;
    int64_t farthest = -1;
    for (const GridPos& cell : game.dungeon->walkable_tiles) {
        int64_t nearest = INT64_MAX;
        for (const Enemy& enemy : monsters)
            nearest =
                std::min(nearest, std::abs(enemy.pos.x - cell.x) + std::abs(enemy.pos.y - cell.y));
        if (nearest > farthest) {
            farthest = nearest;
            game.player.pos = cell;
        }
    }
    int64_t fights = 0;
    for (auto _ : state) {
        game.dungeon->enemies = monsters;
        GameScreenAccess::move_enemies(game);
        if (game.current_combat) {
            ++fights;
            GameScreenAccess::end_fight(game);
        }
    }
    state.counters["monsters"] = static_cast<double>(monsters.size());
    state.counters["fights_started"] = static_cast<double>(fights);
    state.counters["hero_distance"] = static_cast<double>(farthest);
    set_log_sink(nullptr);
}
BENCHMARK(BM_MonsterTurnFiveMonsters);

// A save as large as a floor makes it: every walkable cell revealed, five monsters, the piles
// and chests, on a real folder (the write is synced and renamed, so the disk is in the figure).
struct SaveFixture {
    SaveFixture() : dir(folder.path()), store(dir) {
        set_log_sink([](bool, std::string_view) {});
        rng().seed(2024);
        floor = DungeonGenerator().generate(10);
        for (const Enemy& enemy : floor.enemies)
            enemies.push_back(enemy.to_save_data());
    }
    ~SaveFixture() { set_log_sink(nullptr); }
    bool save() {
        return store.save_game(0, hero.to_save_data(), 2024, floor.walkable_tiles, enemies, 17,
                               floor.gold_piles, floor.chests);
    }
    BenchFolder folder;
    FileDataDir dir;
    SaveManager store;
    DungeonData floor;
    Player hero;
    std::vector<nlohmann::json> enemies;
};

void BM_SaveGame(benchmark::State& state) {
    SaveFixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.save());
    state.counters["revealed_cells"] = static_cast<double>(fixture.floor.walkable_tiles.size());
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

void BM_LoadGame(benchmark::State& state) {
    SaveFixture fixture;
    fixture.save();
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.store.load_game(0));
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMicrosecond);

}  // namespace
