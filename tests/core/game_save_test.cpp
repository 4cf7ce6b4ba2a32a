// Saving the running game through the real save store and bringing it back in a new screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

class SaveRestoreTest : public GameFixture {
  protected:
    // A second game screen on the same data, as CONTINUE builds one.
    GameScreen& restart_screen() {
        _second = std::make_unique<GameScreen>(host, saves);
        _second->start();
        return *_second;
    }
    std::vector<nlohmann::json> enemy_records(const GameScreen& g) const {
        std::vector<nlohmann::json> out;
        for (const Enemy& e : g.dungeon->enemies)
            if (e.is_alive)
                out.push_back(e.to_save_data());
        return out;
    }
    // A cell of the current floor's area that is not walkable.
    GridPos a_wall() const {
        for (int64_t y = 2; y < 18; ++y)
            for (int64_t x = 0; x < GameConfig::GAMEPLAY_WIDTH; ++x)
                if (!game.dungeon->is_walkable({x, y}))
                    return {x, y};
        return NO_POS;
    }

  private:
    std::unique_ptr<GameScreen> _second;
};

TEST_F(SaveRestoreTest, RoundTripGivesBackTheWholeGame) {
    // On the sword's floor, so that its cell must come back too.
    game.player.dungeon_level = 17;
    game.sword_level = 17;
    Access::generate_new_level(game, -1, false);
    DungeonData& floor = *game.dungeon;
    ASSERT_NE(floor.sword_pos, NO_POS);
    ASSERT_GE(floor.enemies.size(), 3u);
    ASSERT_GE(floor.gold_piles.size(), 2u);
    ASSERT_GE(floor.chests.size(), 1u);
    Player& hero = game.player;
    hero.pos = floor.walkable_tiles[7];
    hero.hp = 9;
    hero.battle_skill = 12;
    hero.xp = 120;
    hero.gold = 42;
    hero.gold_deposited = 300;
    hero.healing_potions = 2;
    hero.spell_shield = 1;
    hero.spell_teleport = 2;
    hero.monsters_slain = 4;
    hero.is_shielded = hero.is_invisible = hero.is_regenerating = true;
    hero.has_light = hero.has_drift = true;
    floor.enemies[0].is_aware = true;
    floor.enemies[0].hp = 1;
    floor.enemies[1].pos = floor.walkable_tiles[3];
    floor.enemies[2].is_alive = false;  // killed, not yet removed: not saved
    floor.set_gold_at(floor.gold_piles[0].first, 3);
    floor.gold_piles.pop_back();
    floor.chests.pop_back();
    for (size_t i : {10u, 2u, 30u, 5u})
        game.fog.add_revealed_tile(floor.walkable_tiles[i]);
    const DungeonData before = floor;
    const nlohmann::json hero_record = hero.to_save_data();
    const std::vector<GridPos> revealed = game.fog.get_revealed_tiles();
    ASSERT_TRUE(Access::save_game(game));

    GameScreen& back = restart_screen();

    EXPECT_EQ(back.player.to_save_data(), hero_record);
    EXPECT_FALSE(back.player.is_shielded || back.player.is_invisible ||
                 back.player.is_regenerating || back.player.has_light || back.player.has_drift);
    EXPECT_EQ(back.dungeon_seed, game.dungeon_seed);
    EXPECT_EQ(back.sword_level, 17);
    EXPECT_EQ(back.dungeon->walkable_tiles, before.walkable_tiles);
    // The rotations are drawn after the movable contents, so they may differ.
    EXPECT_EQ(back.dungeon->stairs_pos, before.stairs_pos);
    EXPECT_EQ(back.dungeon->temple_pos, before.temple_pos);
    EXPECT_EQ(back.dungeon->sword_pos, before.sword_pos);
    EXPECT_EQ(enemy_records(back), enemy_records(game));
    EXPECT_EQ(back.dungeon->enemies.size(), before.enemies.size() - 1);
    EXPECT_EQ(back.dungeon->gold_piles, before.gold_piles);
    EXPECT_EQ(back.dungeon->chests, before.chests);
    EXPECT_EQ(back.fog.get_revealed_tiles(), revealed);
    EXPECT_FALSE(back.fog.is_revealing());
    EXPECT_EQ(back.current_message, "Welcome back, adventurer!");
    EXPECT_EQ(back.message_color, Colors::GREEN);
}

TEST_F(SaveRestoreTest, SaveRightAfterADescentComesBackWithNoRevealedCell) {
    game.fog.add_revealed_tile(game.player.pos);
    Access::descend(game);
    GameScreen& back = restart_screen();
    EXPECT_EQ(back.player.dungeon_level, 2);
    EXPECT_EQ(back.dungeon->walkable_tiles, game.dungeon->walkable_tiles);
    EXPECT_TRUE(back.fog.get_revealed_tiles().empty());
    EXPECT_FALSE(back.fog.is_revealing());
}

TEST_F(SaveRestoreTest, TooDeepHeroComesBackOnAFreshLevelTwenty) {
    for (bool holds_sword : {false, true}) {
        SCOPED_TRACE(holds_sword);
        nlohmann::json hero = Player().to_save_data();
        hero["dungeon_level"] = 23;
        hero["has_sword_of_korvalen"] = holds_sword;
        ASSERT_TRUE(saves.save_game(0, hero, 12345, {{3, 4}}, {}, 16, {{{3, 4}, 9}}, {{3, 4}}));

        GameScreen& back = restart_screen();
        EXPECT_EQ(back.player.dungeon_level, 20);
        EXPECT_EQ(back.sword_level, 20);
        EXPECT_NE(back.dungeon_seed, 12345);
        EXPECT_EQ(back.dungeon->stairs_pos, NO_POS);
        EXPECT_EQ(back.dungeon->sword_pos != NO_POS, !holds_sword);
        EXPECT_FALSE(back.dungeon->enemies.empty());
        EXPECT_FALSE(back.fog.is_revealed({3, 4}));
        EXPECT_EQ(back.current_message, "You've returned to level 20 - the Sword awaits!");
        EXPECT_EQ(back.message_color, Colors::GOLD);
    }
}

TEST_F(SaveRestoreTest, PositionsOffTheRegeneratedFloorAreDropped) {
    const GridPos wall = a_wall();
    ASSERT_NE(wall, NO_POS);
    const GridPos cell = game.dungeon->walkable_tiles[4];
    nlohmann::json hero = game.player.to_save_data();
    hero["pos_x"] = wall.x;
    hero["pos_y"] = wall.y;
    Enemy on_floor(EnemyType::SPIDER, 1), in_wall(EnemyType::ORC, 1);
    on_floor.pos = cell;
    in_wall.pos = wall;
    ASSERT_TRUE(saves.save_game(0, hero, game.dungeon_seed, {},
                                {on_floor.to_save_data(), in_wall.to_save_data()}, 17,
                                {{wall, 5}, {cell, 6}}, {wall, cell}));

    GameScreen& back = restart_screen();
    const DungeonData& floor = *back.dungeon;
    EXPECT_TRUE(floor.is_walkable(back.player.pos));
    EXPECT_NE(back.player.pos, floor.stairs_pos);
    EXPECT_NE(back.player.pos, floor.temple_pos);
    ASSERT_EQ(floor.enemies.size(), 1u);
    EXPECT_EQ(floor.enemies[0].type, EnemyType::SPIDER);
    EXPECT_EQ(floor.gold_piles, (std::vector<std::pair<GridPos, int64_t>>{{cell, 6}}));
    EXPECT_EQ(floor.chests, std::vector<GridPos>{cell});
}

TEST_F(SaveRestoreTest, RestartAfterDeathReturnsToTheLastSave) {
    game.fog.add_revealed_tile(game.player.pos + GridPos{0, 0});
    ASSERT_TRUE(Access::save_game(game));
    const nlohmann::json saved_hero = game.player.to_save_data();
    game.player.hp = 0;
    game.player.gold = 99;
    game.show_message("Slain!");

    Access::restart_game(game);

    EXPECT_EQ(game.player.to_save_data(), saved_hero);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Welcome back, adventurer!", "Restored from last save!"}));
    EXPECT_TRUE(game.fog.get_revealed_tiles().empty());  // only the surroundings, queued
    EXPECT_TRUE(game.fog.is_revealing());
}

TEST_F(SaveRestoreTest, RestartWithoutASaveBeginsANewAdventure) {
    game.sword_level = 18;
    game.player.dungeon_level = 9;
    game.player.gold = 50;
    game.player.hp = 0;
    Access::restart_game(game);
    EXPECT_EQ(game.player.to_save_data(), [&] {
        Player fresh;
        fresh.pos = game.player.pos;
        return fresh.to_save_data();
    }());
    EXPECT_EQ(game.sword_level, 18);
    EXPECT_TRUE(game.dungeon->is_walkable(game.player.pos));
    EXPECT_EQ(messages(), std::vector<std::string>{"A new adventure begins!"});
}

}  // namespace
