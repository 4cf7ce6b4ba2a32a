// What gold, the temple, the sword, chests, the four spells and the stairs do.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

// Each test draws a small floor from characters with set_floor, finds its cells with `at` and
// triggers one event through Access. Outcomes that depend on chance are fixed by seeding the
// game's generator after the floor is drawn, right before the event.
class TileTest : public GameFixture {
  protected:
    // The hero arrives on `cell` from elsewhere and its tile events run.
    void step_onto(GridPos cell) {
        // The tile check acts only when the hero has moved since the previous position, so the old
        // cell is recorded first. If `cell` is where the hero already stands, the two are equal
        // and nothing happens; the temple test uses this.
        Access::prev_player_pos(game) = game.player.pos;
        game.player.pos = cell;
        Access::check_tile_interactions(game);
    }
    // Empty when slot 0 holds no save, so it also tells whether an event saved at all.
    std::optional<nlohmann::json> saved() { return saves.load_game(0); }
};

// The limit is 100. With 90 on hand and a pile of 25, the hero takes 100 - 90 = 10 and 15 stay on
// the floor. A hero already above the limit, here at 110, takes 0 and loses nothing.
TEST_F(TileTest, GoldIsPickedUpToTheCarryingLimit) {
    struct Row {
        int64_t on_hand, pile;
        int64_t taken, left;
        std::string message;
    };
    const Row rows[] = {
        {0, 25, 25, 0, "You picked up 25 gold!"},
        {90, 25, 10, 15, "You pick up 10 gold. The remaining amount is too heavy!"},
        {110, 20, 0, 20, "You pick up 0 gold. The remaining amount is too heavy!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        set_floor({"@$"});
        // Replaces the amount that set_floor gave the pile with the row's own.
        game.dungeon->set_gold_at(at('$'), row.pile);
        game.player.gold = row.on_hand;
        step_onto(at('$'));
        EXPECT_EQ(game.player.gold, row.on_hand + row.taken);
        EXPECT_EQ(game.dungeon->gold_at(at('$')), row.left);
        EXPECT_EQ(messages(), std::vector<std::string>{row.message});
    }
}

// Each gold piece becomes one XP and is added to gold_deposited. 250 XP is enough for level 2
// while 150 is not, and the XP is not spent by the level-up. A hero who was already on the temple
// gets neither message nor save.
TEST_F(TileTest, TempleTakesTheGoldAndSavesOnEntering) {
    struct Row {
        int64_t gold;
        bool from_elsewhere;
        std::vector<std::string> messages;
    };
    // The save answers the step at once; the sacrifice's news follows it.
    const Row rows[] = {
        {0, true, {"Game saved at the temple!"}},
        {150, true, {"Game saved at the temple!", "You sacrificed 150 gold, gained 150 XP!"}},
        {250,
         true,
         {"Game saved at the temple!", "You sacrificed 250 gold, gained 250 XP!",
          "Level up! You are now level 2!"}},
        {0, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gold);
        // Leftover files would make the last row, which must not save, appear to have saved.
        host.data.files.clear();
        set_floor({".@T"});
        game.player = Player();
        game.player.gold = row.gold;
        // Starting on the temple itself makes the step one from T to T, which is no arrival.
        game.player.pos = row.from_elsewhere ? at('@') : at('T');
        step_onto(at('T'));
        EXPECT_EQ(messages(), row.messages);
        EXPECT_EQ(game.player.gold, 0);
        EXPECT_EQ(game.player.gold_deposited, row.gold);
        EXPECT_EQ(game.player.xp, row.gold);
        // Although the word of the save is shown first, the document must already hold the
        // deposit. A save taken before the sacrifice would still have the gold in hand when
        // restored.
        auto document = saved();
        ASSERT_EQ(document.has_value(), row.from_elsewhere);
        if (document) {
            EXPECT_EQ((*document)["player"]["gold_deposited"], row.gold);  // after the deposit
        }
    }
}

TEST_F(TileTest, TakingTheSwordOpensTheVictoryScreenAndSaves) {
    set_floor({"@!"});
    // This is the only place where the test sets 17, so the depth on the victory screen must come
    // from the sword's level.
    game.sword_level = 17;
    host.advance(0.1);
    step_onto(at('!'));
    EXPECT_TRUE(game.player.has_sword_of_korvalen);
    EXPECT_EQ(game.dungeon->sword_pos, NO_POS);
    EXPECT_TRUE(game.victory_screen.is_open());
    EXPECT_EQ(game.victory_screen.sword_depth, 17);
    // The first track stops and the second starts, so the two never play together.
    EXPECT_FALSE(host.music[0]->playing);
    EXPECT_TRUE(host.music[1]->playing);
    auto document = saved();
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["player"]["has_sword_of_korvalen"], true);
}

// Halving rounds down: 16 loses 8 and 3 loses 1. For 1 the half would be 0, so the minimum of 1
// applies and the hero dies.
TEST_F(TileTest, TrapTakesHalfTheHitPointsAndAtLeastOne) {
    struct Row {
        int64_t hp, damage;
    };
    const Row rows[] = {{16, 8}, {3, 1}, {1, 1}};
    // The chest's first draw decides between trap and treasure, with anything below 0.5 a trap.
    // One such seed serves all rows, as the generator is reset to it each time.
    const uint64_t trapped = seed_where([](Random& r) { return r.real() < 0.5; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hp);
        set_floor({"C."});
        game.player.pos = at('C');
        game.player.hp = row.hp;
        // With no potions at hand, the hit points left are the result of the trap alone.
        game.player.healing_potions = 0;
        rng().seed(trapped);
        Access::open_chest(game);
        EXPECT_FALSE(game.dungeon->has_chest_at(at('C')));
        EXPECT_EQ(game.player.hp, row.hp - row.damage);
        EXPECT_EQ(messages(), std::vector<std::string>{"It was a trap! You take " +
                                                       std::to_string(row.damage) + " damage!"});
    }
    // The last row killed the hero: the death sequence runs from the next frame.
    game.update(0.1);
    // Opening the chest only lowers the hit points; the red of the death sequence rises in update.
    EXPECT_GT(game.death_anim.red_alpha, 0.0);
}

// A treasure chest draws three times in a fixed order: a real of at least 0.5, the gold from 10 to
// 30, then a number whose remainder by 6 picks the reward. Both the search for a seed and the
// replay below depend on this order.
TEST_F(TileTest, ChestTreasureGivesGoldAndTheDrawnReward) {
    struct Row {
        uint32_t draw;
        std::string message;  // the gold amount follows, then the ending
        std::string ending;
        std::function<bool(const GameScreen&)> effect;
    };
    const Row rows[] = {
        {0, "You found a Shield scroll and ", " gold!",
         [](const GameScreen& g) { return g.player.spell_shield == 1; }},
        {1, "You found a Teleport scroll and ", " gold!",
         [](const GameScreen& g) { return g.player.spell_teleport == 1; }},
        {2, "You found a Regeneration scroll and ", " gold!",
         [](const GameScreen& g) { return g.player.spell_regeneration == 1; }},
        {3, "You found an Invisibility scroll and ", " gold!",
         [](const GameScreen& g) { return g.player.spell_invisibility == 1; }},
        {4, "Magic Map revealed! Also found ", " gold!",
         [](const GameScreen& g) {
             // The magic map must light every walkable cell, so a single dark one fails the row.
             for (const GridPos& cell : g.dungeon->walkable_tiles)
                 if (!g.fog.is_revealed(cell))
                     return false;
             return true;
         }},
        {5, "Clairvoyance! Also found ", " gold!",
         [](const GameScreen& g) {
             // The cell two to the left of the monster lies outside the block lit around it. That
             // it stays dark tells clairvoyance from the magic map.
             return g.fog.is_revealed(g.dungeon->enemies[0].pos) &&
                    !g.fog.is_revealed({g.dungeon->enemies[0].pos.x - 2, 2});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        set_floor({"@C........M"});
        game.player = Player();
        game.player.pos = at('C');
        // Even the smallest find of 10 passes the limit of 100 from here, so each row shows that
        // chest gold is not cut.
        game.player.gold = 95;
        // The comma operator runs the gold draw and discards its value. It can't be left out, or
        // the remainder would be taken from the second draw instead of the third.
        const uint64_t seed = seed_where([&](Random& r) {
            return r.real() >= 0.5 && (r.range_int(10, 30), r.next_u32() % 6 == row.draw);
        });
        // A second generator with the same seed repeats the chest's draws: the first is thrown
        // away and the next is the gold amount to expect.
        Random same(seed);
        same.real();
        const int64_t gold = same.range_int(10, 30);
        rng().seed(seed);
        Access::open_chest(game);
        EXPECT_EQ(game.player.gold, 95 + gold);  // past the carrying limit
        EXPECT_TRUE(row.effect(game));
        EXPECT_EQ(messages(),
                  std::vector<std::string>{row.message + std::to_string(gold) + row.ending});
        EXPECT_FALSE(game.dungeon->has_chest_at(at('C')));
    }
}

// The marked cells stand far enough apart for the sword to show as unlit. Counting columns from 0,
// the temple's block ends at column 11 and the sword is in column 12.
TEST_F(TileTest, ClairvoyanceRevealsTheBlockAroundEachPointOfInterest) {
    set_floor({
        "M....>....T...",
        "..............",
        "..C.....$...!.",
    });
    Access::activate_clairvoyance(game);
    // A set, because neither the order of revealing nor cells shared by two blocks matter here.
    // Cells beyond the drawn floor's edge, such as those left of the monster, are expected as
    // well.
    std::set<GridPos> expected;
    for (char mark : {'M', '>', 'T', 'C', '$'})
        for (const GridPos& d : FogOfWar::VISION_OFFSETS)
            expected.insert(at(mark) + d);
    const auto& revealed = game.fog.get_revealed_tiles();
    EXPECT_EQ(std::set<GridPos>(revealed.begin(), revealed.end()), expected);
    EXPECT_FALSE(game.fog.is_revealed(at('!')));
}

// Of the seven cells only those of the gold, the chest and the sword are allowed. Forty seeds are
// tried so that each should turn up, and comparing the whole set shows both that no barred cell is
// used and that no allowed one is left out.
TEST_F(TileTest, TeleportNeverLandsOnTheHeroStairsTempleOrAMonster) {
    std::set<GridPos> landed;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // Drawn again for each seed, since the cast moves the hero.
        set_floor({"@>TM$C!"});
        game.player.spell_teleport = 1;
        rng().seed(seed);
        Access::cast_teleport(game);
        landed.insert(game.player.pos);
        EXPECT_EQ(game.player.spell_teleport, 0);
        // The surroundings of the new cell are queued for the fog rather than lit at once.
        EXPECT_TRUE(game.fog.is_revealing());
        EXPECT_EQ(messages(), std::vector<std::string>{"You teleport across the dungeon!"});
        // Nothing is taken or opened on arrival.
        EXPECT_EQ(game.dungeon->gold_at(at('$')), 10);
        EXPECT_TRUE(game.dungeon->has_chest_at(at('C')));
        EXPECT_EQ(game.dungeon->sword_pos, at('!'));
    }
    EXPECT_EQ(landed, (std::set<GridPos>{at('$'), at('C'), at('!')}));
}

// One scroll of each kind is at hand, so a total of 4 after the cast means that none was spent.
// Position and timer show that the refused spell had no effect either.
TEST_F(TileTest, NoSpellIsCastDuringAFight) {
    using Cast = void (*)(GameScreen&);
    const Cast casts[] = {Access::cast_shield, Access::cast_teleport, Access::cast_regeneration,
                          Access::cast_invisibility};
    for (Cast cast : casts) {
        set_floor({"@M."});
        game.player.spell_shield = game.player.spell_teleport = 1;
        game.player.spell_regeneration = game.player.spell_invisibility = 1;
        Access::start_combat(game, monster(), false);
        // The fight announces itself, and that message would mix with the refusal under test.
        clear_messages();
        cast(game);
        EXPECT_EQ(game.player.get_total_spell_count(), 4);
        EXPECT_EQ(game.player.pos, at('@'));
        EXPECT_EQ(game.regen_timer, 0.0);
        EXPECT_EQ(messages(), std::vector<std::string>{"Can't cast spells during combat!"});
    }
}

TEST_F(TileTest, RegenerationRestartsItsThirtySeconds) {
    set_floor({"@.."});
    game.player.spell_regeneration = 2;
    // With 10 seconds still running, a second cast sets the timer to 30 and does not add up to 40.
    game.regen_timer = 10.0;
    Access::cast_regeneration(game);
    EXPECT_EQ(game.regen_timer, 30.0);
    EXPECT_TRUE(game.player.is_regenerating);
    EXPECT_EQ(game.player.spell_regeneration, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Regeneration activated for 30 seconds!"});
}

TEST_F(TileTest, InvisibilityBlindsMonstersUntilTheNextFight) {
    set_floor({"@M..M"});
    // Both monsters start out aware, so the checks below show that the spell clears this for each
    // monster and not just for the nearest.
    monster(0).is_aware = monster(1).is_aware = true;
    game.player.spell_invisibility = 1;
    Access::cast_invisibility(game);
    EXPECT_TRUE(game.player.is_invisible);
    EXPECT_FALSE(monster(0).is_aware);
    EXPECT_FALSE(monster(1).is_aware);
    EXPECT_EQ(messages(), std::vector<std::string>{"You fade from sight! Monsters can't see you."});

    // Sixty frames make one second.
    run(60, 1.0 / 60);  // the answer's moment on the row
    Access::start_combat(game, monster(0), true);
    EXPECT_FALSE(game.player.is_invisible);
    // The notice takes the cleared row and the fight's opening replaces it at once.
    EXPECT_EQ(messages(), std::vector<std::string>{"Combat with Slime begins!"});
}

// The sword moves only when the hero leaves its floor without it, to a random level between the
// next one and 20. From 19 only 20 is left. A sword still ahead, or already in hand, keeps its
// level.
TEST_F(TileTest, LeavingTheSwordsFloorMovesItDeeper) {
    struct Row {
        int64_t depth, sword_level;
        bool has_sword;
        std::set<int64_t> new_levels;
    };
    const Row rows[] = {
        {17, 17, false, {18, 19, 20}},
        {19, 19, false, {20}},
        {16, 17, false, {17}},
        {17, 17, true, {17}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        std::set<int64_t> seen;
        // Thirty seeds give each possible level its chance to appear, as the row requires all of
        // them to be seen and no other.
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            set_floor({"@>"});
            game.player.dungeon_level = row.depth;
            game.player.has_sword_of_korvalen = row.has_sword;
            game.sword_level = row.sword_level;
            rng().seed(seed);
            Access::descend(game);
            seen.insert(game.sword_level);
            const std::string descending =
                "Descending to level " + std::to_string(row.depth + 1) + "...";
            // Works out from the row alone whether a move is due; the notice of it must then come
            // before the one for the descent.
            const bool moved = row.sword_level == row.depth && !row.has_sword;
            if (moved) {
                EXPECT_EQ(messages(), (std::vector<std::string>{
                                          "You sense the sword has moved deeper...", descending}));
            } else {
                EXPECT_EQ(messages(), std::vector<std::string>{descending});
            }
            // The new floor holds the sword only if its level is the one just reached. Leaving 17,
            // a draw of 18 puts it there and 19 or 20 does not; a sword in hand is never laid out
            // again.
            EXPECT_EQ(game.dungeon->sword_pos != NO_POS,
                      game.sword_level == row.depth + 1 && !row.has_sword);
        }
        EXPECT_EQ(seen, row.new_levels);
    }
}

TEST_F(TileTest, DescentSavesTheNewFloorWithNoRevealedCell) {
    set_floor({"@>"});
    Access::descend(game);
    EXPECT_EQ(game.player.dungeon_level, 2);
    auto document = saved();
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["player"]["dungeon_level"], 2);
    // The saved seed must be that of the floor just entered, because a restore builds the floor
    // again from it.
    EXPECT_EQ((*document)["dungeon_seed"], game.dungeon_seed);
    // The save is written while the new surroundings are still queued, so it lists no cell; the
    // restore lights them itself.
    EXPECT_TRUE((*document)["revealed_tiles"].empty());
    EXPECT_TRUE(game.fog.is_revealing());  // the surroundings are only queued
}

}  // namespace
