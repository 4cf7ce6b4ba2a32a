/*
 * Checks grid pathfinding against hand-drawn maps and against an independent shortest-path search
 * on generated floors. Pictures of '.' and '#' become cell lists, a graph is built from each list,
 * and queries for next step, step count and full path must agree with one another. Further tests
 * cover point numbering, disabling and enabling cells, and rebuilding over an old graph. The last
 * test compares path costs rather than the paths themselves, since several routes can tie for
 * shortest.
 */
#include "pathfinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "dungeon_generator.h"
#include "platform/random.h"

namespace {

// '.' is a walkable cell; row r of the picture is y = r, column c is x = c.
std::vector<GridPos> cells_of(const std::vector<std::string>& picture) {
    // Cells come out row by row, left to right, so {"..", ".."} gives (0,0), (1,0), (0,1), (1,1).
    // Any character other than '.' is left out of the list, which is how a wall is expressed.
    std::vector<GridPos> cells;
    for (size_t y = 0; y < picture.size(); ++y) {
        for (size_t x = 0; x < picture[y].size(); ++x) {
            if (picture[y][x] == '.')
                cells.push_back({static_cast<int64_t>(x), static_cast<int64_t>(y)});
        }
    }
    return cells;
}

Pathfinding graph_of(const std::vector<std::string>& picture) {
    Pathfinding paths;
    paths.build_from_tiles(cells_of(picture));
    return paths;
}

// Expects neighbouring cells. A longer jump would still be priced as one step, so the
// generated-floor test checks separately that neither coordinate changes by more than 1.
double step_cost(const GridPos& a, const GridPos& b) {
    return (a.x != b.x && a.y != b.y) ? std::sqrt(2.0) : 1.0;
}

double path_cost(const std::vector<GridPos>& path) {
    double cost = 0.0;
    // Starting at 1 pairs each cell with its predecessor, so an empty path and a one-cell path
    // both cost 0.
    for (size_t i = 1; i < path.size(); ++i)
        cost += step_cost(path[i - 1], path[i]);
    return cost;
}

const std::vector<std::string> OPEN_ROOM = {
    ".......", ".......", ".......", ".......", ".......",
};

const std::vector<std::string> U_BEND = {
    "...#...",
    ".#.#.#.",
    ".#.#.#.",
    ".#...#.",
};

// distance counts steps, not cost: (1,1) to (4,4) is 3 diagonal steps, although path_cost would
// give about 4.24. With no route, distance is -1 and next_step equals from.
struct StepCase {
    const char* name;
    std::vector<std::string> picture;
    GridPos from;
    GridPos to;
    GridPos next_step;
    int64_t distance;
};

TEST(PathfindingTest, NextStepAndDistance) {
    const std::vector<StepCase> cases = {
        {"same cell", OPEN_ROOM, {2, 2}, {2, 2}, {2, 2}, 0},
        {"straight corridor", {"......"}, {0, 0}, {5, 0}, {1, 0}, 5},
        {"diagonal first in the open", OPEN_ROOM, {1, 1}, {4, 4}, {2, 2}, 3},
        {"corner cut between walls", {".#", "#."}, {0, 0}, {1, 1}, {1, 1}, 1},
        // Down the left of the middle wall's gap, up and over: the only way round.
        {"around walls", U_BEND, {2, 1}, {4, 1}, {2, 2}, 4},
        {"goal on a wall", U_BEND, {0, 0}, {3, 0}, {0, 0}, -1},
        {"start outside the floor", OPEN_ROOM, {-3, 40}, {1, 1}, {-3, 40}, -1},
        {"no path between islands", {"..#..", "..#.."}, {0, 0}, {4, 1}, {0, 0}, -1},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pathfinding paths = graph_of(c.picture);
        EXPECT_EQ(paths.get_next_step(c.from, c.to), c.next_step);
        EXPECT_EQ(paths.get_path_distance(c.from, c.to), c.distance);
        std::vector<GridPos> path = paths.get_full_path(c.from, c.to);
        // A path includes both ends, so it has one cell more than its steps: same cell gives 1 - 1
        // = 0, and no route gives 0 - 1 = -1. The cast comes before the subtraction because an
        // unsigned 0 - 1 would wrap.
        EXPECT_EQ(static_cast<int64_t>(path.size()) - 1, c.distance);
        if (!path.empty()) {
            EXPECT_EQ(path.front(), c.from);
            EXPECT_EQ(path.back(), c.to);
        }
    }
}

TEST(PathfindingTest, PointsAreTheCellsInListOrder) {
    Pathfinding paths;
    // The list is deliberately unsorted: (5,5) gets id 0 although (4,5) would sort before it. An
    // unlisted cell such as (4,6) gets -1.
    paths.build_from_tiles({{5, 5}, {4, 5}, {5, 6}});
    EXPECT_EQ(paths.point_count(), 3);
    EXPECT_EQ(paths.point_id({5, 5}), 0);
    EXPECT_EQ(paths.point_id({4, 5}), 1);
    EXPECT_EQ(paths.point_id({5, 6}), 2);
    EXPECT_EQ(paths.point_id({4, 6}), -1);
}

TEST(PathfindingTest, DisabledGoalHasNoPathUntilEnabled) {
    Pathfinding paths = graph_of({"....."});
    paths.disable_tile({4, 0});
    EXPECT_FALSE(paths.is_tile_passable({4, 0}));
    // The parentheses around GridPos{0, 0} are needed because braces don't shield a comma from the
    // macro's argument splitting.
    EXPECT_EQ(paths.get_next_step({0, 0}, {4, 0}), (GridPos{0, 0}));
    EXPECT_EQ(paths.get_path_distance({0, 0}, {4, 0}), -1);
    paths.enable_tile({4, 0});
    EXPECT_TRUE(paths.is_tile_passable({4, 0}));
    EXPECT_EQ(paths.get_path_distance({0, 0}, {4, 0}), 4);
    // Cells outside the graph are ignored and never passable.
    paths.disable_tile({9, 9});
    EXPECT_FALSE(paths.is_tile_passable({9, 9}));
}

TEST(PathfindingTest, DisabledCellIsWalkedAround) {
    Pathfinding paths = graph_of({"...", "...", "..."});
    paths.disable_tile({1, 1});
    std::vector<GridPos> path = paths.get_full_path({0, 0}, {2, 2});
    // Four cells is the shortest detour round the centre, for example (0,0), (1,0), (2,1), (2,2);
    // the blocked diagonal would have taken three.
    ASSERT_EQ(path.size(), 4u);
    for (const GridPos& cell : path)
        EXPECT_NE(cell, (GridPos{1, 1}));
}

TEST(PathfindingTest, RebuildForgetsTheOldFloor) {
    Pathfinding paths = graph_of({"....."});
    // (1,0) exists on both floors, so it shows whether a disabled mark survives the rebuild; (4,0)
    // exists only on the old one.
    paths.disable_tile({1, 0});
    paths.build_from_tiles(cells_of({"..", ".."}));
    EXPECT_EQ(paths.point_id({4, 0}), -1);
    EXPECT_EQ(paths.get_next_step({0, 0}, {4, 0}), (GridPos{0, 0}));
    EXPECT_TRUE(paths.is_tile_passable({1, 0}));
}

// Dijkstra over the same cells: the cost every A* path must match.
std::map<GridPos, double> shortest_costs(const std::vector<GridPos>& cells, const GridPos& from) {
    std::map<GridPos, double> cost;
    std::map<GridPos, bool> walkable;
    for (const GridPos& cell : cells)
        walkable[cell] = true;
    using Entry = std::pair<double, GridPos>;
    // std::priority_queue keeps its largest element on top, so the reversed comparison brings out
    // the cheapest entry first.
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    cost[from] = 0.0;
    open.push({0.0, from});
    while (!open.empty()) {
        auto [c, cell] = open.top();
        open.pop();
        // A cell is pushed again whenever its cost drops, and the older entry stays queued. Such
        // an outdated entry carries a higher cost than the map and is skipped here.
        if (c > cost[cell])
            continue;
        for (const GridPos& d : GameConfig::DIRECTIONS) {
            // The two cells beside a diagonal are not looked at, which matches the "corner cut
            // between walls" case above.
            GridPos next = cell + d;
            if (!walkable.contains(next))
                continue;
            double nc = c + step_cost(cell, next);
            // The margin keeps rounding differences between equal routes, summed in another order,
            // from counting as improvements.
            if (!cost.contains(next) || nc < cost[next] - 1e-9) {
                cost[next] = nc;
                open.push({nc, next});
            }
        }
    }
    return cost;
}

TEST(PathfindingTest, PathsOnGeneratedFloorsAreShortestAndWalkable) {
    DungeonGenerator generator;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        rng().seed(seed);
        DungeonData floor = generator.generate(1, NO_POS, 10, 16, true);
        Pathfinding paths;
        paths.build_from_dungeon(floor);
        const GridPos from = floor.walkable_tiles.front();
        std::map<GridPos, double> expected = shortest_costs(floor.walkable_tiles, from);
        for (const GridPos& to : floor.walkable_tiles) {
            std::vector<GridPos> path = paths.get_full_path(from, to);
            // Must stop the test here: expected[to] would insert 0.0 for a cell the search never
            // reached, so the cost check relies on every cell being reachable.
            ASSERT_FALSE(path.empty()) << "floors are connected";
            EXPECT_NEAR(path_cost(path), expected[to], 1e-9);
            for (size_t i = 1; i < path.size(); ++i) {
                EXPECT_TRUE(floor.is_walkable(path[i]));
                EXPECT_LE(std::abs(path[i].x - path[i - 1].x), 1);
                EXPECT_LE(std::abs(path[i].y - path[i - 1].y), 1);
            }
            if (path.size() > 1) {
                // Holds only if both queries break ties between equally short routes the same way.
                EXPECT_EQ(paths.get_next_step(from, to), path[1]);
            }
        }
    }
}

}  // namespace
