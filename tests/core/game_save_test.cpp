// Saving the running game through the real save store and bringing it back in a new screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

// Each test sets up `game`, the fixture's own screen, has a save written or writes one itself
// through `saves`, and then builds a second screen on the same host and store. As `game` stays
// alive beside the second screen, the two can be compared field by field. What the second screen
// shows can have reached it only through the store.
class SaveRestoreTest : public GameFixture {
  protected:
    // A second game screen on the same data, as CONTINUE builds one.
    GameScreen& restart_screen() {
        // The assignment destroys the screen of an earlier call, so a reference returned before
        // must not be used after the next call. The loops below bind `back` anew on each pass for
        // this reason.
        _second = std::make_unique<GameScreen>(host, saves);
        _second->start();
        return *_second;
    }
    // Records of the living enemies in list order. Dead ones still waiting in the list are passed
    // over, as the save does, so a screen that holds a fresh corpse can be compared with one
    // restored from its save.
    std::vector<nlohmann::json> enemy_records(const GameScreen& g) const {
        std::vector<nlohmann::json> out;
        for (const Enemy& e : g.dungeon->enemies)
            if (e.is_alive)
                out.push_back(e.to_save_data());
        return out;
    }
    // A cell of the current floor's area that is not walkable.
    GridPos a_wall() const {
        // Rows 2 to 17 are scanned from the top, each from left to right, and the first unwalkable
        // cell wins. A floor without one gives NO_POS, which the caller has to check.
        for (int64_t y = 2; y < 18; ++y)
            for (int64_t x = 0; x < GameConfig::GAMEPLAY_WIDTH; ++x)
                if (!game.dungeon->is_walkable({x, y}))
                    return {x, y};
        return NO_POS;
    }

  private:
    // Kept as a member so that the returned reference outlives the call. Being a member of the
    // derived class, it is destroyed before the fixture's members, and so before the host and
    // store it was built on.
    std::unique_ptr<GameScreen> _second;
};

// `cells` followed by those of the nine around `center` that it lacks, in the fog's order.
std::vector<GridPos> lit_around(std::vector<GridPos> cells, GridPos center) {
    // The result is compared as a vector, so order counts: the given cells keep their places and
    // the missing ones follow in the order of VISION_OFFSETS. A cell already present is not
    // repeated. With no cells given, the result is just the surroundings of `center`.
    for (const GridPos& offset : FogOfWar::VISION_OFFSETS)
        if (std::find(cells.begin(), cells.end(), center + offset) == cells.end())
            cells.push_back(center + offset);
    return cells;
}

// Nearly everything set here differs from what the seed alone would produce: moved and wounded
// enemies, a changed pile, a missing pile and chest. A restore that only regenerated the floor and
// ignored the saved contents would therefore fail the comparisons.
TEST_F(SaveRestoreTest, RoundTripGivesBackTheWholeGame) {
    // On the sword's floor, so that its cell must come back too.
    game.player.dungeon_level = 17;
    // The sword's level must equal the hero's before the floor is generated, since the sword is
    // laid only on the floor of its own level.
    game.sword_level = 17;
    Access::generate_new_level(game, -1, false);
    DungeonData& floor = *game.dungeon;
    // The steps below index three enemies and the first pile and remove a pile and a chest. These
    // assertions stop the test before such an access could run past the end of a list.
    ASSERT_NE(floor.sword_pos, NO_POS);
    ASSERT_GE(floor.enemies.size(), 3u);
    ASSERT_GE(floor.gold_piles.size(), 2u);
    ASSERT_GE(floor.chests.size(), 1u);
    Player& hero = game.player;
    // The cell has to be walkable, because a hero saved inside a wall is moved elsewhere by the
    // restore and the records would no longer match.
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
    // These running effects are switched on only to show that they don't survive: the restored
    // hero must have all five off.
    hero.is_shielded = hero.is_invisible = hero.is_regenerating = true;
    hero.has_light = hero.has_drift = true;
    floor.enemies[0].is_aware = true;
    floor.enemies[0].hp = 1;
    floor.enemies[1].pos = floor.walkable_tiles[3];
    floor.enemies[2].is_alive = false;  // killed, not yet removed: not saved
    // The amount is changed in place, so the pile must come back with the saved 3 and not with the
    // amount first generated.
    floor.set_gold_at(floor.gold_piles[0].first, 3);
    floor.gold_piles.pop_back();
    floor.chests.pop_back();
    // The indices are out of order on purpose. The fog must return its cells in the order they
    // were revealed, which a sorted or rescanned list would not match.
    for (size_t i : {10u, 2u, 30u, 5u})
        game.fog.add_revealed_tile(floor.walkable_tiles[i]);
    // A full copy taken before the save, so nothing that happens to `game` later can alter the
    // expected values. It still counts the killed enemy.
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
    // The walkable cells follow from the saved seed, so equal lists show that the same floor was
    // built again.
    EXPECT_EQ(back.dungeon->walkable_tiles, before.walkable_tiles);
    // The rotations are drawn after the movable contents, so they may differ.
    EXPECT_EQ(back.dungeon->stairs_pos, before.stairs_pos);
    EXPECT_EQ(back.dungeon->temple_pos, before.temple_pos);
    EXPECT_EQ(back.dungeon->sword_pos, before.sword_pos);
    EXPECT_EQ(enemy_records(back), enemy_records(game));
    // One fewer than in the copy: the enemy marked dead was left out of the save.
    EXPECT_EQ(back.dungeon->enemies.size(), before.enemies.size() - 1);
    EXPECT_EQ(back.dungeon->gold_piles, before.gold_piles);
    EXPECT_EQ(back.dungeon->chests, before.chests);
    // The saved cells come first in their old order, then those around the hero that were not
    // among them.
    EXPECT_EQ(back.fog.get_revealed_tiles(), lit_around(revealed, hero.pos));
    // The surroundings are lit at once on a restore; no cell may still be waiting in the fog's
    // queue.
    EXPECT_FALSE(back.fog.is_revealing());
    EXPECT_EQ(back.current_message, "Welcome back, adventurer!");
    EXPECT_EQ(back.message_color, Colors::GREEN);
}

// A save right after a descent holds no revealed cell; the hero still comes back lit.
TEST_F(SaveRestoreTest, SaveRightAfterADescentComesBackWithTheHeroLit) {
    // Gives the old floor a revealed cell, so that the empty list in the save shows that the
    // descent forgot it.
    game.fog.add_revealed_tile(game.player.pos);
    Access::descend(game);
    // The descent itself wrote this save. Slot 0 is stored as savegame_1.json, and the document is
    // read directly because the restored fog, with the hero's surroundings added, could not show
    // that the list was empty.
    ASSERT_TRUE(
        nlohmann::json::parse(host.data.files.at("savegame_1.json"))["revealed_tiles"].empty());
    GameScreen& back = restart_screen();
    EXPECT_EQ(back.player.dungeon_level, 2);
    EXPECT_EQ(back.dungeon->walkable_tiles, game.dungeon->walkable_tiles);
    EXPECT_EQ(back.fog.get_revealed_tiles(), lit_around({}, back.player.pos));
    EXPECT_FALSE(back.fog.is_revealing());
}

// Level 20 is the last floor, so a hero saved on 23 is brought up to 20. The saved seed, contents
// and fog are all given up for a new floor, and the sword is laid there only if the hero doesn't
// hold it.
TEST_F(SaveRestoreTest, TooDeepHeroComesBackOnAFreshLevelTwenty) {
    for (bool holds_sword : {false, true}) {
        SCOPED_TRACE(holds_sword);
        nlohmann::json hero = Player().to_save_data();
        hero["dungeon_level"] = 23;
        hero["has_sword_of_korvalen"] = holds_sword;
        // The arguments after the hero are the seed, revealed cells, enemies, sword level, gold
        // piles and chests. The enemy list is empty, so enemies found after the restore must come
        // from the fresh floor.
        ASSERT_TRUE(saves.save_game(0, hero, 12345, {{3, 4}}, {}, 16, {{{3, 4}, 9}}, {{3, 4}}));

        GameScreen& back = restart_screen();
        EXPECT_EQ(back.player.dungeon_level, 20);
        // The saved 16 would put the sword behind the hero, so it is raised to 20 too, and this
        // holds whether or not the sword is held.
        EXPECT_EQ(back.sword_level, 20);
        EXPECT_NE(back.dungeon_seed, 12345);
        // The last floor has no stairs, as nothing lies below it.
        EXPECT_EQ(back.dungeon->stairs_pos, NO_POS);
        // Compares two truths: the floor has a sword exactly when the hero has none.
        EXPECT_EQ(back.dungeon->sword_pos != NO_POS, !holds_sword);
        EXPECT_FALSE(back.dungeon->enemies.empty());
        // The saved fog belongs to another floor: only the hero's surroundings are lit (the
        // fresh floor's start is random, so the saved cell may lie among them).
        EXPECT_EQ(back.fog.get_revealed_tiles(), lit_around({}, back.player.pos));
        EXPECT_EQ(back.current_message, "You've returned to level 20 - the Sword awaits!");
        EXPECT_EQ(back.message_color, Colors::GOLD);
    }
}

// The save pairs one enemy, pile and chest inside a wall with one of each on a walkable cell. Only
// the second of each pair may return, while the hero, who can't be dropped, is moved to a walkable
// cell.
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
    // The wall entry comes first among the piles and chests but last among the enemies, so a bad
    // entry must not end the reading of its list nor spoil what was read before it.
    ASSERT_TRUE(saves.save_game(0, hero, game.dungeon_seed, {},
                                {on_floor.to_save_data(), in_wall.to_save_data()}, 17,
                                {{wall, 5}, {cell, 6}}, {wall, cell}));

    GameScreen& back = restart_screen();
    const DungeonData& floor = *back.dungeon;
    EXPECT_TRUE(floor.is_walkable(back.player.pos));
    // The replacement cell is neither the stairs nor the temple, so the hero doesn't come back
    // standing on a tile that acts on arrival.
    EXPECT_NE(back.player.pos, floor.stairs_pos);
    EXPECT_NE(back.player.pos, floor.temple_pos);
    ASSERT_EQ(floor.enemies.size(), 1u);
    EXPECT_EQ(floor.enemies[0].type, EnemyType::SPIDER);
    EXPECT_EQ(floor.gold_piles, (std::vector<std::pair<GridPos, int64_t>>{{cell, 6}}));
    EXPECT_EQ(floor.chests, std::vector<GridPos>{cell});
}

// Revealed cells off the grid are no cells of the floor: skipped, with no arithmetic on them.
TEST_F(SaveRestoreTest, RevealedCellsOffTheGridAreSkipped) {
    const GridPos cell = game.dungeon->walkable_tiles[4];
    // Adding a neighbour's offset to INT64_MAX or INT64_MIN could overflow, which is undefined for
    // signed numbers. The other bad cells sit right at the borders: -1 is the last value before
    // the grid, and GRID_WIDTH and GRID_HEIGHT are the first past it. The good cell stands last,
    // so it returns only if each bad one is skipped singly.
    const std::vector<GridPos> saved{{INT64_MAX, 0},
                                     {0, INT64_MIN},
                                     {-1, 3},
                                     {GameConfig::GRID_WIDTH, 3},
                                     {3, GameConfig::GRID_HEIGHT},
                                     cell};
    ASSERT_TRUE(saves.save_game(0, game.player.to_save_data(), game.dungeon_seed, saved));
    GameScreen& back = restart_screen();
    EXPECT_TRUE(back.fog.is_revealed(cell));
    for (const GridPos& off : std::vector<GridPos>(saved.begin(), saved.end() - 1))
        EXPECT_FALSE(back.fog.is_revealed(off)) << off.x << ", " << off.y;
}

TEST_F(SaveRestoreTest, RestartAfterDeathReturnsToTheLastSave) {
    game.fog.add_revealed_tile(game.player.pos + GridPos{0, 0});
    ASSERT_TRUE(Access::save_game(game));
    const nlohmann::json saved_hero = game.player.to_save_data();
    // Everything changed from here on happens after the save and must be undone by the restart,
    // including the message on the row.
    game.player.hp = 0;
    game.player.gold = 99;
    game.show_message("Slain!");

    Access::restart_game(game);

    EXPECT_EQ(game.player.to_save_data(), saved_hero);
    // The restore speaks first and the restart adds its own line. "Slain!" is gone, so the
    // messages of the lost game are dropped.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Welcome back, adventurer!", "Restored from last save!"}));
    // The rest of the fog is forgotten; the hero's surroundings are lit at once.
    EXPECT_EQ(game.fog.get_revealed_tiles(), lit_around({}, game.player.pos));
    EXPECT_FALSE(game.fog.is_revealing());
}

// With nothing in the store, the hero is reset to a new Player on a newly entered floor, but the
// sword's level is kept and not drawn again.
TEST_F(SaveRestoreTest, RestartWithoutASaveBeginsANewAdventure) {
    game.sword_level = 18;
    game.player.dungeon_level = 9;
    game.player.gold = 50;
    game.player.hp = 0;
    Access::restart_game(game);
    // The expected record is a default Player with only the position copied over, because the
    // start cell is picked by the game and can't be known beforehand.
    EXPECT_EQ(game.player.to_save_data(), [&] {
        Player fresh;
        fresh.pos = game.player.pos;
        return fresh.to_save_data();
    }());
    EXPECT_EQ(game.sword_level, 18);
    EXPECT_TRUE(game.dungeon->is_walkable(game.player.pos));
    EXPECT_EQ(messages(), std::vector<std::string>{"A new adventure begins!"});
}

// Hand-edited hero records: the title's preview shows what the restore brings back, no hero
// comes back dead, and a sword not yet taken always lies on the hero's floor or deeper.
TEST_F(SaveRestoreTest, PreviewAndRestoreReadTheSameHero) {
    // The numbers are expected twice, from the slot's preview and from the restored hero. The
    // sword's level is a set, since a level that can't be read is drawn at random.
    struct Row {
        const char* name;
        nlohmann::json hero;
        nlohmann::json sword_level;  // null: left out of the document
        int64_t level, depth, kills, hp;
        std::set<int64_t> sword_levels;  // what the restore may make of the sword's level
    };
    using nlohmann::json;
    // Fields left out take the new hero's values: level 1, depth 1, no kills, 16 hit points. A
    // readable sword level is held between 15 and 20 and then raised to the hero's depth: -7
    // becomes 15, 99 becomes 20, and 16 with the hero on 18 becomes 18. A missing or unusable one
    // may fall anywhere from the hero's depth to 20. A held sword is not raised, so -3 gives 15
    // even on floor 18.
    const Row rows[] = {
        {"a plain save",
         {{"level", 3}, {"dungeon_level", 5}, {"monsters_slain", 7}},
         17,
         3,
         5,
         7,
         16,
         {17}},
        {"absurd numbers",
         {{"level", INT64_MAX}, {"monsters_slain", 1e300}, {"hp", 4}},
         16,
         SaveRecord::LIMIT,
         1,
         SaveRecord::LIMIT,
         4,
         {16}},
        {"past the last floor", {{"dungeon_level", 23}}, 16, 1, 20, 0, 16, {20}},
        {"no hit points", {{"hp", 0}, {"dungeon_level", 2}}, 15, 1, 2, 0, 1, {15}},
        {"negative hit points", {{"hp", -40}}, 15, 1, 1, 0, 1, {15}},
        {"a negative sword level", {{"dungeon_level", 3}}, -7, 1, 3, 0, 16, {15}},
        {"a sword behind the hero", {{"dungeon_level", 18}}, 16, 1, 18, 0, 16, {18}},
        {"a sword too deep", {{"dungeon_level", 2}}, 99, 1, 2, 0, 16, {20}},
        {"an unusable sword level", {{"dungeon_level", 17}}, 1e300, 1, 17, 0, 16, {17, 18, 19, 20}},
        {"no sword level", {{"dungeon_level", 19}}, nullptr, 1, 19, 0, 16, {19, 20}},
        {"a held sword",
         {{"dungeon_level", 18}, {"has_sword_of_korvalen", true}},
         -3,
         1,
         18,
         0,
         16,
         {15}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        json document = {{"version", 1}, {"player", row.hero}, {"dungeon_seed", 99}};
        // A null in the row stands for a missing key, which is a different case from a key with a
        // bad value.
        if (!row.sword_level.is_null())
            document["sword_level"] = row.sword_level;
        // Written straight into the host's files, as save_game takes a sword level only as a
        // number and is not to come between the edited values and the reader.
        host.data.files["savegame_1.json"] = document.dump();
        std::optional<SlotInfo> info = saves.get_slot_info(0);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->level, row.level);
        EXPECT_EQ(info->dungeon_level, row.depth);
        EXPECT_EQ(info->monsters_slain, row.kills);
        EXPECT_EQ(info->hp, row.hp);

        GameScreen& back = restart_screen();
        // Compared with the preview rather than the row, so the two readers are held to each other
        // directly.
        EXPECT_EQ(back.player.level, info->level);
        EXPECT_EQ(back.player.dungeon_level, info->dungeon_level);
        EXPECT_EQ(back.player.monsters_slain, info->monsters_slain);
        EXPECT_EQ(back.player.hp, info->hp);
        EXPECT_TRUE(row.sword_levels.contains(back.sword_level)) << back.sword_level;
        // Dead heroes are not restored: nothing of the death sequence runs.
        back.update(1.0 / 60);
        // One frame has been run first, because the death sequence starts in update and not at the
        // moment the hit points reach 0.
        EXPECT_FALSE(back.death_anim.dump_state()["active"].get<bool>());

        // TRY AGAIN reads the save the same way.
        back.player.hp = 0;
        // The hero is killed in memory only, and the restart has to fetch the hit points from the
        // file again. A drawn sword level may come out differently this time, so it is again
        // checked against the set.
        Access::restart_game(back);
        EXPECT_EQ(back.player.hp, row.hp);
        EXPECT_TRUE(row.sword_levels.contains(back.sword_level)) << back.sword_level;
    }
}

// A save made as the sword was taken continues to the victory, from which the title is
// reached, whether by CONTINUE or by TRY AGAIN.
TEST_F(SaveRestoreTest, AWonSaveContinuesToTheVictory) {
    game.player.dungeon_level = 18;
    game.sword_level = 18;
    Access::generate_new_level(game, -1, false);
    ASSERT_NE(game.dungeon->sword_pos, NO_POS);
    // The hero is put on the sword, and a previous position of NO_POS makes this count as an
    // arrival. The tile check then takes the sword, opens the victory screen and writes the save
    // that the rest of the test reads.
    game.player.pos = game.dungeon->sword_pos;
    Access::prev_player_pos(game) = NO_POS;
    Access::check_tile_interactions(game);
    ASSERT_TRUE(game.victory_screen.is_open());

    GameScreen& back = restart_screen();
    EXPECT_TRUE(back.player.has_sword_of_korvalen);
    EXPECT_TRUE(back.victory_screen.is_open());
    EXPECT_EQ(back.victory_screen.sword_depth, 18);
    // The restart reads the same won save, so the victory must open again instead of a normal
    // game.
    back.player.hp = 0;
    Access::restart_game(back);
    EXPECT_TRUE(back.victory_screen.is_open());
    // Forgets earlier switches, so that the list shows only what the ESCAPE key causes.
    host.switched_to.clear();
    back.handle_input(InputEvent::key_down(Key::ESCAPE));
    EXPECT_EQ(host.switched_to, std::vector<std::string>{"title"});

    // A game not won comes back without it.
    nlohmann::json hero = Player().to_save_data();
    hero["dungeon_level"] = 18;
    // Overwrites the won save in slot 0 with one on the same floor and sword level; the only thing
    // missing is the sword in the hero's hand. The next call replaces the screen behind `back`,
    // which must not be used after it.
    ASSERT_TRUE(saves.save_game(0, hero, game.dungeon_seed, {}, {}, 18));
    EXPECT_FALSE(restart_screen().victory_screen.is_open());
}

// Every save that fails is logged by the store and told to the player in orange, in place of
// the word that it was saved.
TEST_F(SaveRestoreTest, AFailedSaveIsNeverToldAsASuccess) {
    enum class Via { STEP, PAUSE_MENU, STAIRS };
    struct Row {
        const char* name;
        Via via;
        char onto;  // the hero starts on '.' of the floor ".<onto>"
    };
    const Row rows[] = {
        {"stepping onto the temple", Via::STEP, 'T'},
        {"SAVE GAME in the pause menu", Via::PAUSE_MENU, 'T'},
        {"the stairs", Via::STAIRS, '>'},
        {"taking the sword", Via::STEP, '!'},
    };
    // Every route runs once with working and once with failing writes, so the same checks show
    // both that the warning appears and that it stays away when the save succeeds.
    for (bool fails : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (fails ? ", failing" : ", working"));
            // Without this, a save left by the previous row would make has_save true even when the
            // present one failed.
            host.data.files.clear();
            host.data.fail_writes = fails;
            set_floor({std::string(".") + row.onto});
            game.player.pos = at('.');
            log_lines.clear();
            switch (row.via) {
                case Via::STEP:
                    // The cell left behind is recorded before the hero is moved; with equal
                    // positions the tile check would see no arrival.
                    Access::prev_player_pos(game) = game.player.pos;
                    game.player.pos = at(row.onto);
                    Access::check_tile_interactions(game);
                    break;
                case Via::PAUSE_MENU:
                    game.player.pos = at(row.onto);
                    // ESCAPE opens the menu, one step down reaches SAVE GAME and the action key
                    // chooses it.
                    game.handle_input(InputEvent::key_down(Key::ESCAPE));
                    game.handle_input(InputEvent::action_press(Action::UI_DOWN));
                    game.handle_input(InputEvent::action_press(Action::UI_ACTION));
                    break;
                case Via::STAIRS:
                    Access::descend(game);
                    break;
            }
            const std::vector<std::string> told = messages();
            auto has = [&](const std::string& text) {
                return std::find(told.begin(), told.end(), text) != told.end();
            };
            EXPECT_EQ(saves.has_save(0), !fails);
            EXPECT_EQ(has("The game could not be saved!"), fails);
            EXPECT_FALSE(fails && has("Game saved at the temple!"));
            // The search is limited to position 0, so a line counts only if it begins with the
            // store's prefix; the rest of its wording is left open.
            const bool logged = std::any_of(log_lines.begin(), log_lines.end(), [](auto& line) {
                return line.rfind("SaveManager: Failed to", 0) == 0;
            });
            EXPECT_EQ(logged, fails);
            if (fails) {
                // The warning may be on the row already or still be queued behind another message,
                // such as the one for the descent. Its colour is kept in message_color in the
                // first case and beside the text in the queue in the second.
                const bool shown = game.current_message == "The game could not be saved!";
                const Color color =
                    shown ? game.message_color
                          : std::find_if(
                                game.message_queue.begin(), game.message_queue.end(),
                                [](auto& m) { return m.first == "The game could not be saved!"; })
                                ->second;
                EXPECT_EQ(color, Colors::ORANGE);
            }
            // The menu and the victory screen would otherwise stay open into the next row, where
            // they could take its input.
            game.pause_menu.close();
            game.victory_screen.close();
        }
    }
    host.data.fail_writes = false;
}

}  // namespace
