#include <benchmark/benchmark.h>

#include <cstdint>

#include "dungeon_generator.h"
#include "pathfinding.h"
#include "platform/random.h"

namespace {

// A whole floor with its contents, as on entering a level.
void BM_GenerateFloor(benchmark::State& state) {
    uint64_t seed = 0;
    for (auto _ : state) {
        rng().seed(++seed);
        DungeonData floor = DungeonGenerator().generate(10, NO_POS, 15, 50, false, false);
        benchmark::DoNotOptimize(floor);
    }
}
BENCHMARK(BM_GenerateFloor);

// The two cells of a floor that are farthest apart by path: the slowest step a monster asks.
// The argument is the floor's seed; 1623 gives the largest floor of the first 5000 seeds.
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

}  // namespace
