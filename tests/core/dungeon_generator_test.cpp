/*
 * Seeds the shared random generator, builds dungeon floors and checks them in three ways: pairs of
 * floors that must agree, rules that must hold on each floor, and fingerprints pinned for old
 * saves. The remaining tests build small DungeonData objects by hand and check lookup, random
 * picks, gold, enemies and chests. All random draws of the code under test come from the one
 * rng(), so a test must seed it right before the call it studies. Several tests run a twin
 * generator from the same state to predict a result or to count the draws.
 */
#include "dungeon_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <set>
#include <vector>

#include "platform/random.h"

namespace {

// The tests fill this by position, so the order of the fields matters. Swapping the two flags at
// the end would still compile and quietly change what the tests ask for.
struct FloorArgs {
    uint64_t seed = 1;
    int64_t level = 1;
    GridPos spawn = NO_POS;
    int64_t skill = 10;
    int64_t max_hp = 16;
    bool skip_enemies = false;
    bool place_sword = false;
};

DungeonData make_floor(const FloorArgs& args) {
    // Seeding on each call makes the floor depend on the arguments alone, not on what earlier
    // tests drew.
    rng().seed(args.seed);
    return DungeonGenerator().generate(args.level, args.spawn, args.skill, args.max_hp,
                                       args.skip_enemies, args.place_sword);
}

// The fixed part of a floor: what a restore rebuilds from the seed.
void expect_same_layout(const DungeonData& a, const DungeonData& b) {
    // The vectors are compared in order, so the same cells listed in another order count as a
    // different layout.
    EXPECT_EQ(a.walkable_tiles, b.walkable_tiles);
    EXPECT_EQ(a.stairs_pos, b.stairs_pos);
    EXPECT_EQ(a.temple_pos, b.temple_pos);
    EXPECT_EQ(a.sword_pos, b.sword_pos);
}

std::vector<GridPos> cells_of(const std::vector<std::pair<GridPos, int64_t>>& piles) {
    std::vector<GridPos> cells;
    for (const auto& pile : piles)
        cells.push_back(pile.first);
    return cells;
}

bool contains(const std::vector<GridPos>& cells, const GridPos& pos) {
    return std::find(cells.begin(), cells.end(), pos) != cells.end();
}

// Takes a copy because it sorts, which leaves the caller's order alone. Sorting puts equal cells
// side by side, where adjacent_find sees them.
bool all_distinct(std::vector<GridPos> cells) {
    std::sort(cells.begin(), cells.end());
    return std::adjacent_find(cells.begin(), cells.end()) == cells.end();
}

TEST(DungeonGeneratorTest, SameSeedAndArgumentsGiveTheSameFloor) {
    for (int64_t level : {1, 12, 20}) {
        FloorArgs args{77, level, {5, 5}, 14, 30, false, true};
        DungeonData a = make_floor(args);
        DungeonData b = make_floor(args);
        expect_same_layout(a, b);
        EXPECT_EQ(a.gold_piles, b.gold_piles);
        EXPECT_EQ(a.chests, b.chests);
        EXPECT_EQ(a.floor_rotations, b.floor_rotations);
        // An assert, because the loop below indexes both lists with the size of the first.
        ASSERT_EQ(a.enemies.size(), b.enemies.size());
        for (size_t i = 0; i < a.enemies.size(); ++i) {
            EXPECT_EQ(a.enemies[i].type, b.enemies[i].type);
            EXPECT_EQ(a.enemies[i].pos, b.enemies[i].pos);
            EXPECT_EQ(a.enemies[i].max_hp, b.enemies[i].max_hp);
            EXPECT_EQ(a.enemies[i].gold_drop, b.enemies[i].gold_drop);
        }
        EXPECT_EQ(fingerprint(a), fingerprint(b));
    }
}

TEST(DungeonGeneratorTest, RestoreRebuildsTheLayoutWithoutContents) {
    int differing_rotations = 0;
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        DungeonData full = make_floor({seed, 16, NO_POS, 10, 16, false, true});
        // The sixth argument leaves out gold and chests as well as enemies.
        DungeonData bare = make_floor({seed, 16, NO_POS, 10, 16, true, true});
        expect_same_layout(full, bare);
        EXPECT_TRUE(bare.gold_piles.empty());
        EXPECT_TRUE(bare.enemies.empty());
        EXPECT_TRUE(bare.chests.empty());
        EXPECT_EQ(bare.floor_rotations.size(), bare.walkable_tiles.size());
        // Rotations are not part of what a restore must match: the bare floor needs one for each
        // tile, but the angles may differ. Five seeds are tried and one difference is enough, so a
        // chance match on one seed does no harm.
        differing_rotations += full.floor_rotations != bare.floor_rotations ? 1 : 0;
    }
    EXPECT_GT(differing_rotations, 0);
}

TEST(DungeonGeneratorTest, HeroStatisticsChangeNoPosition) {
    // Only skill and max HP differ between the two floors. If either changed the number or order
    // of draws, positions later in the sequence would shift.
    DungeonData weak = make_floor({9, 8, NO_POS, 10, 16});
    DungeonData strong = make_floor({9, 8, NO_POS, 40, 90});
    expect_same_layout(weak, strong);
    EXPECT_EQ(weak.gold_piles, strong.gold_piles);
    EXPECT_EQ(weak.chests, strong.chests);
    EXPECT_EQ(weak.get_enemy_positions(), strong.get_enemy_positions());
    EXPECT_EQ(weak.floor_rotations, strong.floor_rotations);
    EXPECT_GT(strong.enemies.front().max_hp, weak.enemies.front().max_hp);
}

TEST(DungeonGeneratorTest, FinalLevelSpendsNoDrawOnStairs) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        DungeonData above = make_floor({seed, 19, NO_POS, 10, 16, true});
        // Same seed, one level deeper. Equal tiles show that the digging made the same draws on
        // both levels, so the two floors part only at the stairs.
        DungeonData final_floor = make_floor({seed, 20, NO_POS, 10, 16, true});
        EXPECT_EQ(above.walkable_tiles, final_floor.walkable_tiles);
        EXPECT_EQ(final_floor.stairs_pos, NO_POS);
        // The draw that gave the stairs above gives the temple here, taken at the first try.
        EXPECT_EQ(final_floor.temple_pos, above.stairs_pos);
        // Levels past the final one have no stairs either.
        EXPECT_EQ(make_floor({seed, 25, NO_POS, 10, 16, true}).stairs_pos, NO_POS);
    }
}

TEST(DungeonGeneratorTest, RoomIsClippedAtTheInteriorCorner) {
    // One tunnel of no steps starts the floor; the seed puts its start at (24, 16).
    DungeonGenerator generator;
    generator.tunnel_count = 1;
    generator.tunnel_length = 0;
    generator.room_configs = {{7, 3}};
    uint64_t seed = 0;
    for (;; ++seed) {
        // Looks for a seed whose first two draws are 24 and 16 by making the same draws the
        // generator will make. There are 24 * 16 = 384 possible starts, so the search is short.
        // The second draw is skipped when x is wrong, which is harmless because each seed gets a
        // new twin.
        Random twin(seed);
        int64_t x = twin.range_int(2, 25);
        if (x == 24 && twin.range_int(2, 17) == 16)
            break;
    }
    // The search used only twins, so the shared generator still has to be set to the seed it
    // found.
    rng().seed(seed);
    DungeonData floor = generator.generate(1, NO_POS, 10, 16, true);
    // The room grows right and down from (24, 16), but the interior ends at x 25 and y 17, so a 2
    // x 2 corner is all that remains. The cells are expected row by row.
    EXPECT_EQ(floor.walkable_tiles, (std::vector<GridPos>{{24, 16}, {25, 16}, {24, 17}, {25, 17}}));
}

// Everything every floor promises, over many seeds and every depth.
TEST(DungeonGeneratorTest, InvariantsHoldOnEveryDepth) {
    // The angles are looked up by exact value, so the generator has to arrive at the very same
    // doubles as these expressions.
    const std::set<double> angles{0.0, std::numbers::pi / 2.0, std::numbers::pi,
                                  3.0 * std::numbers::pi / 2.0};
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        for (int64_t level = 1; level <= 20; ++level) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " level " << level);
            // Every second seed asks for a sword and every third gives a spawn cell, so any six
            // seeds in a row cover all four combinations.
            bool place_sword = seed % 2 == 0;
            GridPos spawn = seed % 3 == 0 ? GridPos{10, 10} : NO_POS;
            DungeonData floor = make_floor({seed, level, spawn, 10, 16, false, place_sword});
            const auto& tiles = floor.walkable_tiles;

            // The flood fill below starts from the first tile, so an empty floor has to stop the
            // test here.
            ASSERT_FALSE(tiles.empty());
            EXPECT_TRUE(all_distinct(tiles));
            for (const GridPos& cell : tiles) {
                EXPECT_TRUE(GameConfig::is_in_interior(cell)) << cell.x << "," << cell.y;
                EXPECT_TRUE(floor.is_walkable(cell));
            }

            // Connected by orthogonal steps.
            std::set<GridPos> seen{tiles.front()};
            std::deque<GridPos> frontier{tiles.front()};
            while (!frontier.empty()) {
                GridPos cell = frontier.front();
                frontier.pop_front();
                for (const GridPos& d : GameConfig::CARDINAL_DIRECTIONS) {
                    // The insert reports true only the first time a cell is seen, so each cell is
                    // queued once and the loop ends.
                    if (floor.is_walkable(cell + d) && seen.insert(cell + d).second)
                        frontier.push_back(cell + d);
                }
            }
            // The tiles are distinct and the fill enters walkable cells only, so equal counts mean
            // that every tile was reached.
            EXPECT_EQ(seen.size(), tiles.size());

            if (level < 20) {
                EXPECT_TRUE(floor.is_walkable(floor.stairs_pos));
                EXPECT_NE(floor.temple_pos, floor.stairs_pos);
            } else {
                EXPECT_EQ(floor.stairs_pos, NO_POS);
            }
            EXPECT_TRUE(floor.is_walkable(floor.temple_pos));
            // On level 20 the stairs entry is NO_POS. That does no harm, because the cells checked
            // against this list must be walkable and NO_POS is not.
            std::vector<GridPos> features{floor.stairs_pos, floor.temple_pos};
            if (place_sword) {
                EXPECT_TRUE(floor.is_walkable(floor.sword_pos));
                EXPECT_FALSE(contains(features, floor.sword_pos));
                // Added only after its own check, so that gold, monsters and chests below are kept
                // off the sword too.
                features.push_back(floor.sword_pos);
            } else {
                EXPECT_EQ(floor.sword_pos, NO_POS);
            }

            std::vector<GridPos> piles = cells_of(floor.gold_piles);
            EXPECT_GE(piles.size(), 3u);
            EXPECT_LE(piles.size(), 6u);
            EXPECT_TRUE(all_distinct(piles));
            for (const auto& [cell, amount] : floor.gold_piles) {
                EXPECT_TRUE(floor.is_walkable(cell));
                EXPECT_FALSE(contains(features, cell));
                EXPECT_GE(amount, 5);
                EXPECT_LE(amount, 25);
            }

            std::vector<GridPos> monsters = floor.get_enemy_positions();
            ASSERT_EQ(floor.enemies.size(), 5u);
            // This list leaves out the dead, so five positions for five enemies also means that
            // all of them start alive.
            EXPECT_EQ(monsters.size(), 5u);
            EXPECT_TRUE(all_distinct(monsters));
            for (const Enemy& enemy : floor.enemies) {
                EXPECT_TRUE(floor.is_walkable(enemy.pos));
                EXPECT_FALSE(contains(features, enemy.pos));
                EXPECT_FALSE(contains(piles, enemy.pos));
                // Without a spawn this compares with NO_POS and holds by itself; it has force only
                // for seeds divisible by 3. Monsters and chests are held to it, gold is not.
                EXPECT_NE(enemy.pos, spawn);
                EXPECT_EQ(enemy.spawn_level, level);
            }

            EXPECT_LE(floor.chests.size(), 2u);
            EXPECT_TRUE(all_distinct(floor.chests));
            for (const GridPos& chest : floor.chests) {
                EXPECT_TRUE(floor.is_walkable(chest));
                EXPECT_FALSE(contains(features, chest));
                EXPECT_FALSE(contains(piles, chest));
                EXPECT_FALSE(contains(monsters, chest));
                EXPECT_NE(chest, spawn);
            }

            // Rotations run parallel to the tiles, entry i belonging to tile i, and the loop below
            // relies on equal lengths.
            ASSERT_EQ(floor.floor_rotations.size(), tiles.size());
            for (size_t i = 0; i < tiles.size(); ++i) {
                EXPECT_EQ(floor.floor_rotations[i].first, tiles[i]);
                EXPECT_TRUE(angles.contains(floor.floor_rotations[i].second));
                EXPECT_EQ(floor.rotation_at(tiles[i]), floor.floor_rotations[i].second);
            }
            // A cell that is not part of the floor gets the angle 0 instead of an error.
            EXPECT_EQ(floor.rotation_at({0, 0}), 0.0);
        }
    }
}

// Old saves keep only the seed: these floors must never change.
TEST(DungeonGeneratorTest, FingerprintsArePinned) {
    struct Pin {
        uint64_t seed;
        int64_t level;
        uint64_t value;
    };
    const std::vector<Pin> pins = {
        {1, 1, 0x1adc08b81eef05c0ULL},     {1, 10, 0x7a729c6da8b1378bULL},
        {1, 15, 0x8fa45ddaffc51960ULL},    {1, 20, 0x605cd51a4b52b9a9ULL},
        {42, 1, 0x8d557e2efb104bc3ULL},    {42, 10, 0x082a25499fa884d4ULL},
        {42, 15, 0x5d8fc51b05128647ULL},   {42, 20, 0x133bc0d68a8a052bULL},
        {2024, 1, 0x8a80365d7f1fe848ULL},  {2024, 10, 0x2d9ac53b96ebddf9ULL},
        {2024, 15, 0x7d69dcc5b4ba5b8dULL}, {2024, 20, 0x9f7876bfb96b2bfeULL},
    };
    for (const Pin& pin : pins) {
        DungeonData floor =
            make_floor({pin.seed, pin.level, NO_POS, 10, 16, false, pin.level >= 15});
        // A mismatch means the generator now makes other draws or uses them in another order, and
        // a saved seed would rebuild a different floor. The message gives the new value in hex,
        // while seed and level stay decimal because std::hex comes after them.
        EXPECT_EQ(fingerprint(floor), pin.value) << "seed " << pin.seed << " level " << pin.level
                                                 << std::hex << " got 0x" << fingerprint(floor);
    }
}

// ---- DungeonData ----

DungeonData strip_floor(int64_t length) {
    DungeonData floor;
    // A single row at y 5 starting at x 2: a length of 12 gives x 2 to 13.
    for (int64_t x = 2; x < 2 + length; ++x)
        floor.add_walkable_tile({x, 5});
    return floor;
}

TEST(DungeonDataTest, PickRandomWalkableIndexesTheCandidatesInOrder) {
    DungeonData floor = strip_floor(12);
    // Holds (4, 5) twice and (0, 0), which is not on the floor; neither may upset the count. Four
    // of the twelve cells drop out, which leaves eight candidates in floor order.
    const std::vector<GridPos> exclude{{4, 5}, {2, 5}, {9, 5}, {4, 5}, {0, 0}, {13, 5}};
    std::vector<GridPos> candidates;
    for (const GridPos& cell : floor.walkable_tiles) {
        if (!contains(exclude, cell))
            candidates.push_back(cell);
    }
    for (uint64_t seed = 0; seed < 200; ++seed) {
        rng().seed(seed);
        // A copy taken before the pick, so it stands at the same point of the sequence as rng().
        Random twin = rng();
        GridPos picked = floor.pick_random_walkable(exclude);
        EXPECT_EQ(picked, candidates[twin.index(candidates.size())]);
        // The next values agree only if the pick used up as much of the sequence as the single
        // index() call on the twin.
        EXPECT_EQ(rng().next_u32(), twin.next_u32()) << "exactly one draw";
    }
}

TEST(DungeonDataTest, PickRandomWalkableFallsBackToAnyCellWhenAllAreExcluded) {
    DungeonData floor = strip_floor(3);
    rng().seed(5);
    Random twin = rng();
    GridPos picked = floor.pick_random_walkable(floor.walkable_tiles);
    // With every cell excluded the pick is made from the whole list, still with one draw, so later
    // results do not shift.
    EXPECT_EQ(picked, floor.walkable_tiles[twin.index(3)]);
    EXPECT_EQ(rng().next_u32(), twin.next_u32());
    // A floor with no cells has nothing to fall back on and gives NO_POS.
    EXPECT_EQ(DungeonData().pick_random_walkable(), NO_POS);
}

TEST(DungeonDataTest, WalkableLookupFollowsDirectEdits) {
    DungeonData floor = strip_floor(2);
    // Adding a cell that is already there returns false and leaves its index at 1.
    EXPECT_FALSE(floor.add_walkable_tile({3, 5}));
    EXPECT_EQ(floor.walkable_index({3, 5}), 1);
    // The list is public and is replaced here without add_walkable_tile. The lookup must notice,
    // forget the old cells and also find (40, 40), far from the others.
    floor.walkable_tiles = {{7, 7}, {8, 7}, {40, 40}};
    EXPECT_FALSE(floor.is_walkable({2, 5}));
    EXPECT_EQ(floor.walkable_index({8, 7}), 1);
    EXPECT_EQ(floor.walkable_index({40, 40}), 2);
    EXPECT_FALSE(floor.is_walkable(NO_POS));
}

TEST(DungeonDataTest, GoldPilesKeepTheirOrder) {
    DungeonData floor;
    floor.gold_piles = {{{3, 3}, 10}, {{4, 4}, 20}, {{5, 5}, 30}};
    EXPECT_TRUE(floor.has_gold_at({4, 4}));
    // An existing pile gets its new amount in place, so it keeps its position in the list.
    floor.set_gold_at({4, 4}, 7);
    EXPECT_EQ(cells_of(floor.gold_piles), (std::vector<GridPos>{{3, 3}, {4, 4}, {5, 5}}));
    EXPECT_EQ(floor.pickup_gold_at({4, 4}), 7);
    // The first pickup removed the pile, so a second one finds nothing and returns 0.
    EXPECT_EQ(floor.pickup_gold_at({4, 4}), 0);
    EXPECT_FALSE(floor.has_gold_at({4, 4}));
    // The old entry is gone, so this pile counts as new and goes to the end, after (5, 5).
    floor.set_gold_at({4, 4}, 2);
    EXPECT_EQ(cells_of(floor.gold_piles), (std::vector<GridPos>{{3, 3}, {5, 5}, {4, 4}}));
    EXPECT_EQ(floor.gold_at({4, 4}), 2);
    // Setting an amount of 0 removes the pile instead of keeping an empty one.
    floor.set_gold_at({3, 3}, 0);
    EXPECT_EQ(floor.gold_piles.size(), 2u);
}

TEST(DungeonDataTest, EnemiesAreFoundAliveAndRemovedByIdentity) {
    DungeonData floor;
    for (int i = 0; i < 3; ++i) {
        floor.enemies.emplace_back(EnemyType::SLIME);
        floor.enemies.back().pos = {6, 6};
    }
    floor.enemies[0].is_alive = false;
    floor.enemies[2].pos = {7, 6};
    // Enemies 0 and 1 share the cell, but the first is dead and is passed over. The result points
    // into the vector itself, so it must not be kept across a change to the list.
    EXPECT_EQ(floor.get_enemy_at({6, 6}), &floor.enemies[1]);
    EXPECT_EQ(floor.get_enemy_positions(), (std::vector<GridPos>{{6, 6}, {7, 6}}));
    floor.enemies[1].is_alive = false;
    EXPECT_EQ(floor.get_enemy_at({6, 6}), nullptr);

    Enemy stranger(EnemyType::SLIME);
    stranger.pos = {6, 6};
    // The stranger has the same type and cell as a listed enemy but is another object, so nothing
    // is removed.
    floor.remove_enemy(stranger);
    EXPECT_EQ(floor.enemies.size(), 3u);
    // The argument is an element of the very list being changed. Afterwards the dead enemy 0 is
    // still first, and the one at (7, 6) has moved up to index 1.
    floor.remove_enemy(floor.enemies[1]);
    ASSERT_EQ(floor.enemies.size(), 2u);
    EXPECT_FALSE(floor.enemies[0].is_alive);
    EXPECT_EQ(floor.enemies[1].pos, (GridPos{7, 6}));
}

TEST(DungeonDataTest, ChestsOpenOnce) {
    DungeonData floor;
    floor.chests = {{3, 4}, {5, 6}};
    EXPECT_TRUE(floor.has_chest_at({5, 6}));
    // Opening takes the chest off the list, so a second try on the same cell returns false and the
    // other chest stays.
    EXPECT_TRUE(floor.open_chest_at({5, 6}));
    EXPECT_FALSE(floor.open_chest_at({5, 6}));
    EXPECT_FALSE(floor.has_chest_at({5, 6}));
    EXPECT_EQ(floor.chests, (std::vector<GridPos>{{3, 4}}));
}

}  // namespace
