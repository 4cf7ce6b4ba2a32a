// Monsters that see, chase, wander, hear and spawn; how fights start and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

class EncounterTest : public GameFixture {};

// An open 12 x 12 room whose one given cell is a wall.
void open_room_with_wall(GameScreen& game, GridPos wall) {
    // The room covers x 0 to 11 and y 2 to 13. The whole floor is replaced, so monsters and items
    // of an earlier floor are gone, and NO_POS as the wall leaves the room fully open.
    DungeonData floor;
    for (int64_t y = 2; y < 14; ++y)
        for (int64_t x = 0; x < 12; ++x)
            if (GridPos{x, y} != wall)
                floor.add_walkable_tile({x, y});
    game.dungeon = std::move(floor);
}

TEST_F(EncounterTest, LineOfSightTestsExactlyTheWorkedCellsInBothDirections) {
    struct Example {
        GridPos from, to;
        std::set<GridPos> tested;
    };
    // With o here the 9 x 9 square of walls tried below starts at x 0 and y 1, and every example's
    // far end lies inside it.
    const GridPos o{4, 5};
    // Seen from o, the line to (3, 3) runs through (1, 0) and (2, 1) and not along the exact
    // diagonal, so a wall at (1, 1) leaves the view open. Direct neighbours have no cell between
    // them, so nothing can block them.
    const Example examples[] = {
        {o, o + GridPos{4, 1}, {o + GridPos{1, 0}, o + GridPos{2, 0}, o + GridPos{3, 0}}},
        {o, o + GridPos{3, 3}, {o + GridPos{1, 0}, o + GridPos{2, 1}}},
        {o, o + GridPos{1, 4}, {o + GridPos{0, 1}, o + GridPos{0, 2}, o + GridPos{0, 3}}},
        {o, o + GridPos{1, 1}, {}},
        // Traced from the left end, so the cells differ from the mirrored case above.
        {o, o + GridPos{-3, 2}, {o + GridPos{-2, 2}, o + GridPos{-1, 1}}},
    };
    for (const Example& e : examples) {
        for (int64_t y = o.y - 4; y <= o.y + 4; ++y) {
            for (int64_t x = o.x - 4; x <= o.x + 4; ++x) {
                const GridPos wall{x, y};
                if (wall == e.from || wall == e.to)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "to " << e.to.x << "," << e.to.y << " wall " << x << "," << y);
                open_room_with_wall(game, wall);
                const bool blocked = e.tested.count(wall) > 0;
                // A range of 10 is more than any distance in the examples, so the wall alone
                // decides. Both directions are asked because a line is traced from its left end
                // whichever end looks.
                EXPECT_EQ(Access::has_line_of_sight(game, e.from, e.to, 10), !blocked);
                EXPECT_EQ(Access::has_line_of_sight(game, e.to, e.from, 10), !blocked);
            }
        }
    }
}

TEST_F(EncounterTest, LineOfSightRangeIsChebyshev) {
    open_room_with_wall(game, NO_POS);
    const GridPos o{4, 5};
    // (3, 3) is 3 away because the larger of the two differences counts, not their sum; 4 along
    // either axis is too far, and range 0 still sees its own cell.
    EXPECT_TRUE(Access::has_line_of_sight(game, o, o + GridPos{3, 3}, 3));
    EXPECT_TRUE(Access::has_line_of_sight(game, o, o + GridPos{-3, 1}, 3));
    EXPECT_FALSE(Access::has_line_of_sight(game, o, o + GridPos{4, 0}, 3));
    EXPECT_FALSE(Access::has_line_of_sight(game, o, o + GridPos{1, -4}, 3));
    EXPECT_TRUE(Access::has_line_of_sight(game, o, o, 0));
}

TEST_F(EncounterTest, LineOfSightIsSymmetricOnAGeneratedFloor) {
    const std::vector<GridPos>& cells = game.dungeon->walkable_tiles;
    for (const GridPos& a : cells) {
        for (const GridPos& b : cells) {
            if (std::max(std::llabs(a.x - b.x), std::llabs(a.y - b.y)) > 8)
                continue;
            ASSERT_EQ(Access::has_line_of_sight(game, a, b, 8),
                      Access::has_line_of_sight(game, b, a, 8))
                << a.x << "," << a.y << " " << b.x << "," << b.y;
        }
    }
}

TEST_F(EncounterTest, MonsterInSightChasesThenAttacksFromTheNextCell) {
    set_floor({"@.M...."});
    // One turn moves the monster one cell. It ends next to the hero but does not attack in the
    // same turn.
    Access::try_move_enemies(game);
    EXPECT_TRUE(monster().is_aware);
    EXPECT_EQ(monster().pos, (at('@') + GridPos{1, 0}));
    EXPECT_FALSE(Access::is_fight_active(game));

    game.update(GameScreen::WANDER_INTERVAL);
    ASSERT_TRUE(Access::is_fight_active(game));
    EXPECT_FALSE(game.current_combat->was_player_initiated());
    // An attacking monster steps onto the hero's cell, so both share it during the fight.
    EXPECT_EQ(monster().pos, at('@'));
    EXPECT_EQ(game.player.pos, at('@'));
}

TEST_F(EncounterTest, UnawareMonsterWandersByTheSeededDraws) {
    std::set<GridPos> outcomes;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        set_floor({
            "@.....#...",
            "......#.a.",
            "......#...",
        });
        game.dungeon->enemies.push_back(Enemy(EnemyType::SLIME, 1));
        monster().pos = at('a');
        monster().is_aware = true;  // loses it: no line of sight

        // A second generator with the same seed repeats the monster's draws: one real number for
        // whether it moves, then a shuffle of the directions. An extra or reordered draw in the
        // turn breaks the match.
        Random same(seed);
        GridPos expected = at('a');
        if (same.real() <= GameScreen::WANDER_CHANCE) {
            std::vector<GridPos> dirs(GameConfig::DIRECTIONS.begin(), GameConfig::DIRECTIONS.end());
            same.shuffle(dirs);
            expected = at('a') + dirs.front();  // every neighbour is free
        }
        // Seeded after the floor is set up, so that whatever the setup draws does not shift the
        // turn's draws.
        rng().seed(seed);
        Access::try_move_enemies(game);
        EXPECT_FALSE(monster().is_aware);
        EXPECT_EQ(monster().pos, expected) << seed;
        outcomes.insert(monster().pos);
    }
    EXPECT_GT(outcomes.size(), 3u);  // both staying and several directions occur
}

TEST_F(EncounterTest, InvisibleHeroIsNeverAttacked) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        set_floor({"...", "M@M", "..."});
        game.player.is_invisible = true;
        monster(0).is_aware = true;
        rng().seed(seed);
        Access::try_move_enemies(game);
        EXPECT_FALSE(Access::is_fight_active(game));
        EXPECT_NE(monster(0).pos, at('@'));
        EXPECT_NE(monster(1).pos, at('@'));
        // Awareness is left as it was, though both see the hero.
        EXPECT_TRUE(monster(0).is_aware);
        EXPECT_FALSE(monster(1).is_aware);
    }
}

TEST_F(EncounterTest, MonsterTurnEndsAtTheFirstAttack) {
    set_floor({"M@.M"});
    Access::try_move_enemies(game);
    // Monsters act in list order, so the left one attacks first and the turn stops there.
    ASSERT_TRUE(Access::is_fight_active(game));
    EXPECT_EQ(&game.current_combat->get_enemy(), &monster(0));
    EXPECT_EQ(monster(1).pos, at('M', 1));  // never got its turn
    EXPECT_EQ(messages(), (std::vector<std::string>{"Combat with Slime begins!"}));
}

TEST_F(EncounterTest, HeroHearsAnUnseenMonsterMoveOnlyAlongAClearLine) {
    struct Row {
        const char* name;
        bool wall_between, destination_seen;
        bool heard;
    };
    const Row rows[] = {
        {"dark cell in the open", false, false, true},
        {"behind a wall", true, false, false},
        {"onto a revealed cell", false, true, false},
    };
    // The first draw decides whether the monster moves, so a seed is picked whose first draw lets
    // it; the check on its position confirms that it did.
    const uint64_t seed = seed_where([](Random& r) { return r.real() <= 0.6; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.wall_between) {
            set_floor({
                "@.........",
                "##########",
                "......M...",
            });
        } else {
            set_floor({
                "@.........",
                "..........",
                "......M...",
            });
        }
        if (row.destination_seen) {
            // Every cell it could step onto is revealed, so the test need not know the direction
            // drawn.
            for (const GridPos& d : GameConfig::DIRECTIONS)
                game.fog.add_revealed_tile(monster().pos + d);
        }
        const GridPos start = monster().pos;
        rng().seed(seed);
        Access::try_move_enemies(game);
        ASSERT_NE(monster().pos, start);
        EXPECT_EQ(last_message() == "You hear something nearby...", row.heard);
    }
}

TEST_F(EncounterTest, SpawnsOnlyOnAllowedCellsFarFromTheHero) {
    // Manhattan distance from the hero grows to the right; a..d stand within 4 of it.
    const std::vector<std::string> picture{"@abcd>T$MCM!"};
    // With @ in column 0, a to d are 1 to 4 away, and the stairs, temple, gold and two monsters
    // fill columns 5 to 8 and 10. That leaves the chest in column 9 and the sword in column 11,
    // which do not bar a spawn.
    std::set<GridPos> spawned;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        set_floor(picture);
        // Two monsters from the picture and two copies make four alive, one below the five at
        // which the later call adds no more. The copies start on the first monster's cell and are
        // moved to a and b.
        game.dungeon->enemies.push_back(monster(0));
        game.dungeon->enemies.push_back(monster(0));
        game.dungeon->enemies[2].pos = at('a');
        game.dungeon->enemies[3].pos = at('b');
        game.fog.add_revealed_tile(at('C'));
        rng().seed(seed);
        Access::try_spawn_enemy(game);
        ASSERT_EQ(game.dungeon->enemies.size(), 5u);
        const Enemy& born = game.dungeon->enemies.back();
        spawned.insert(born.pos);
        const bool seen = born.pos == at('C');
        EXPECT_EQ(last_message() == "A " + born.display_name + " appears from the shadows!", seen);
        clear_messages();
    }
    EXPECT_EQ(spawned, (std::set<GridPos>{at('C'), at('!')}));

    Access::try_spawn_enemy(game);  // five alive now
    EXPECT_EQ(game.dungeon->enemies.size(), 5u);

    // No cell here qualifies: a to d are too near, and the stairs and temple are barred. The call
    // must then add nothing.
    set_floor({"@abcd>T"});
    Access::try_spawn_enemy(game);
    EXPECT_TRUE(game.dungeon->enemies.empty());
}

TEST_F(EncounterTest, FightEndPositionsFollowResultAndInitiator) {
    enum Who { HERO_CELL, MONSTER_CELL, REMOVED };
    struct Row {
        CombatResult result;
        bool hero_initiated;
        Who hero, monster;
    };
    // A fight takes place on the cell of the one attacked. A winning hero ends on that cell, a
    // defeat leaves both there, and a flight puts each back on its own cell.
    const Row rows[] = {
        {CombatResult::PLAYER_VICTORY, true, MONSTER_CELL, REMOVED},
        {CombatResult::PLAYER_VICTORY, false, HERO_CELL, REMOVED},
        {CombatResult::PLAYER_DEFEATED, true, MONSTER_CELL, MONSTER_CELL},
        {CombatResult::PLAYER_DEFEATED, false, HERO_CELL, HERO_CELL},
        {CombatResult::PLAYER_FLED, true, HERO_CELL, MONSTER_CELL},
        {CombatResult::PLAYER_FLED, false, HERO_CELL, MONSTER_CELL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.result) << " " << row.hero_initiated);
        set_floor({"@M", ".."});
        // Gold on both cells shows whether the hero picks anything up where the fight leaves him;
        // 7 must still lie on each.
        game.dungeon->set_gold_at(at('M'), 7);
        game.dungeon->set_gold_at(at('@'), 7);
        auto cell = [&](Who w) { return w == HERO_CELL ? at('@') : at('M'); };
        Access::start_combat(game, monster(), row.hero_initiated);
        // The result is set by hand, so no round is fought and no draw can change the outcome.
        game.current_combat->is_fighting = false;
        game.current_combat->result = row.result;

        Access::on_combat_ended(game);

        EXPECT_EQ(game.current_combat, nullptr);
        EXPECT_EQ(game.player.pos, cell(row.hero));
        if (row.monster == REMOVED) {
            EXPECT_TRUE(game.dungeon->enemies.empty());
        } else {
            ASSERT_EQ(game.dungeon->enemies.size(), 1u);
            EXPECT_EQ(monster().pos, cell(row.monster));
        }
        // No tile events after a fight.
        EXPECT_EQ(game.dungeon->gold_at(at('M')), 7);
        EXPECT_EQ(game.dungeon->gold_at(at('@')), 7);
    }
}

TEST_F(EncounterTest, FightIsFoughtAndEndedInsideTheFrame) {
    set_floor({"@M", ".."});
    monster().hp = 1;
    monster().battle_skill = -100;  // the hero's roll always wins
    Access::start_combat(game, monster(), true);
    // Two halves make exactly 1 s, so the first round falls into the second update, which also
    // removes the monster and the fight.
    game.update(0.5);
    EXPECT_TRUE(Access::is_fight_active(game));
    game.update(0.5);  // the first round, at 1 s
    EXPECT_EQ(game.current_combat, nullptr);
    EXPECT_TRUE(game.dungeon->enemies.empty());
    EXPECT_EQ(game.player.monsters_slain, 1);
}

TEST_F(EncounterTest, LootIsAnnouncedTwoSecondsAfterTheVictory) {
    struct Row {
        LootRecord loot;
        std::string message;
        Color color;
    };
    // A spell record without a name is announced as Unknown.
    const Row rows[] = {
        {{"potion", "", Colors::CYAN}, "The enemy dropped a Health Potion!", Colors::LIGHT_GREEN},
        {{"spell", "Teleport", Colors::MEDIUM_PURPLE},
         "The enemy dropped a Teleport scroll!",
         Colors::MEDIUM_PURPLE},
        {{"spell", "", Colors::WHITE}, "The enemy dropped a Unknown scroll!", Colors::WHITE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        set_floor({"@M....", "......"});
        Access::start_combat(game, monster(), true);
        game.current_combat->is_fighting = false;
        game.current_combat->result = CombatResult::PLAYER_VICTORY;
        game.current_combat->pending_loot = row.loot;
        Access::on_combat_ended(game);
        EXPECT_EQ(game.loot_timer, GameScreen::LOOT_MESSAGE_DELAY);
        // 19 steps make 1.9 s, just short of the delay, and two more make 2.1 s. Stopping on
        // either side of 2 s avoids relying on a rounded sum.
        run(19, 0.1);
        EXPECT_NE(last_message(), row.message);
        run(2, 0.1);
        ASSERT_EQ(last_message(), row.message);
        // The notice may be showing already or still wait behind other messages, so its colour is
        // read from the end of the queue if there is one.
        const Color shown =
            game.message_queue.empty() ? game.message_color : game.message_queue.back().second;
        EXPECT_EQ(shown, row.color);
        EXPECT_TRUE(game.pending_loot.empty());
    }
}

TEST_F(EncounterTest, SecondLootWithinTheDelayReplacesTheFirstNotice) {
    set_floor({"@MM...", "......"});
    auto win = [&](const LootRecord& loot) {
        Access::start_combat(game, monster(), true);
        game.current_combat->is_fighting = false;
        game.current_combat->result = CombatResult::PLAYER_VICTORY;
        game.current_combat->pending_loot = loot;
        Access::on_combat_ended(game);
    };
    win({"potion", "", Colors::WHITE});
    run(10, 0.1);
    // The first notice has waited 1 s here, so half its delay is left; the new loot takes its
    // place and the first is not announced at all.
    win({"spell", "Shield", Colors::CYAN});
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        game.update(0.1);
        seen.push_back(last_message());
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "The enemy dropped a Health Potion!"), 0);
    EXPECT_GT(std::count(seen.begin(), seen.end(), "The enemy dropped a Shield scroll!"), 0);
}

TEST_F(EncounterTest, FleeingEndsTheFightAtOnceWhenItSucceeds) {
    set_floor({"@M", ".."});
    Access::start_combat(game, monster(), true);
    rng().seed(seed_where([](Random& r) { return r.real() < 0.3; }));
    Access::attempt_flee(game);
    EXPECT_EQ(game.current_combat, nullptr);
    EXPECT_EQ(game.player.pos, at('@'));

    Access::attempt_flee(game);  // no fight: nothing
    EXPECT_EQ(game.player.pos, at('@'));
}

// The parting blow of a failed attempt can kill the hero; that fight is over and goes too.
TEST_F(EncounterTest, AFailedFleeThatKillsTheHeroDropsTheFight) {
    set_floor({"@M", ".."});
    game.player.hp = 1;
    game.player.healing_potions = 0;
    Access::start_combat(game, monster(), true);
    // Success needs a draw below 0.3, so one above 0.95 fails, and with 1 hp and no potions the
    // blow that follows is enough.
    rng().seed(seed_where([](Random& r) { return r.real() > 0.95; }));
    Access::attempt_flee(game);
    EXPECT_LE(game.player.hp, 0);
    EXPECT_EQ(game.current_combat, nullptr);
}

}  // namespace
