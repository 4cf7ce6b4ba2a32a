// The game screen's frame: what runs in each situation, the message row, healing, held-direction
// movement and the music.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

class GameLoopTest : public GameFixture {};

// Which parts of one frame moved something.
struct Ran {
    bool move_timer, message, death, regen, heal, fight, fog, wander, respawn, loot, step;
    bool operator==(const Ran&) const = default;
};

void PrintTo(const Ran& r, std::ostream* os) {
    *os << "move_timer " << r.move_timer << " message " << r.message << " death " << r.death
        << " regen " << r.regen << " heal " << r.heal << " fight " << r.fight << " fog " << r.fog
        << " wander " << r.wander << " respawn " << r.respawn << " loot " << r.loot << " step "
        << r.step;
}

TEST_F(GameLoopTest, EachSituationRunsOnlyItsPartsOfTheFrame) {
    enum Setup { NOTHING, PAUSE, SPELL, CHEST, VICTORY, DEAD, FIGHT, PAUSED_FIGHT };
    struct Row {
        const char* name;
        Setup setup;
        Ran ran;
    };
    const Row rows[] = {
        {"exploring", NOTHING, {1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1}},
        // The game runs on behind the chest prompt, but the hero stays on the chest.
        {"chest prompt open", CHEST, {1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0}},
        // Nothing may hurt a hero who has won.
        {"victory screen open", VICTORY, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pause menu open", PAUSE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"spell menu open", SPELL, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"hero dead", DEAD, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"fight active", FIGHT, {1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"pause during a fight", PAUSED_FIGHT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set_floor({
            "..........",
            ".@.......M",
            "..........",
        });
        game.victory_screen.close();
        game.pause_menu.close();
        game.spell_menu.close();
        game.chest_popup.close();
        game.player = Player();
        game.player.pos = at('@');
        game.death_anim.reset();
        game.regen_timer = 0.0;
        game.loot_timer = 0.0;
        const bool fight = row.setup == FIGHT || row.setup == PAUSED_FIGHT;
        if (fight)
            Access::start_combat(game, monster(), false);
        switch (row.setup) {
            case PAUSE:
            case PAUSED_FIGHT:
                game.pause_menu.open();
                break;
            case SPELL:
                game.spell_menu.open();
                break;
            case CHEST:
                game.dungeon->chests.push_back(game.player.pos);
                game.chest_popup.open();
                break;
            case VICTORY:
                game.victory_screen.show(17);
                break;
            case DEAD:
                game.player.hp = 0;
                break;
            default:
                break;
        }
        if (row.setup != DEAD)
            game.player.hp = game.player.max_hp - 2;
        game.current_message = "note";
        game.message_timer = 2.0;
        game.regen_timer = 10.0;
        game.heal_timer = 3.0;
        game.loot_timer = 2.0;
        game.pending_loot = {"potion", "", Colors::WHITE};
        game.fog.reveal_around(at('@', 0) + GridPos{3, 0});
        game.move_timer = 0.02;
        hold(Action::UI_RIGHT);
        const std::string death_before = game.death_anim.dump_state().dump();
        const double anim_before = game.anim_time;
        const double round_before = fight ? game.current_combat->round_timer : 0.0;
        const GridPos hero_before = game.player.pos;

        game.update(0.05);

        EXPECT_GT(game.anim_time, anim_before);
        const Ran ran{
            game.move_timer != 0.02,
            game.message_timer < 2.0,
            game.death_anim.dump_state().dump() != death_before,
            game.regen_timer < 10.0,
            game.heal_timer < 3.0,
            fight && game.current_combat->round_timer < round_before,
            !game.fog.get_revealed_tiles().empty(),
            game.wander_timer < GameScreen::WANDER_INTERVAL,
            game.respawn_timer < GameScreen::RESPAWN_INTERVAL,
            game.loot_timer < 2.0,
            game.player.pos != hero_before,
        };
        EXPECT_EQ(ran, row.ran);
        hold(Action::UI_RIGHT, false);
    }
}

TEST_F(GameLoopTest, NewGameDrawsTheSwordLevelBeforeTheFloorSeed) {
    GameScreen fresh(host, saves);
    rng().seed(99);
    Random same(99);
    fresh.start();
    EXPECT_EQ(fresh.sword_level, same.range_int(15, 20));
    EXPECT_EQ(fresh.dungeon_seed, int64_t(same.next_u32()));
    EXPECT_EQ(fresh.player.dungeon_level, 1);
}

TEST_F(GameLoopTest, SameSeedGivesTheSameFloorAndStartCell) {
    for (int64_t seed = 1; seed <= 40; ++seed) {
        Access::generate_new_level(game, seed, false);
        const uint64_t print = fingerprint(*game.dungeon);
        const GridPos start = game.player.pos;
        const DungeonData& floor = *game.dungeon;
        EXPECT_NE(start, floor.stairs_pos);
        EXPECT_NE(start, floor.temple_pos);
        EXPECT_EQ(floor.get_enemy_at(start), nullptr);
        EXPECT_EQ(game.fog.get_reveal_queue().size(), 9u);
        EXPECT_TRUE(game.fog.get_revealed_tiles().empty());

        Access::generate_new_level(game, seed, false);
        EXPECT_EQ(fingerprint(*game.dungeon), print);
        EXPECT_EQ(game.player.pos, start);
    }
}

TEST_F(GameLoopTest, TempleStopsMonsterTurnsAndTheSpawnClock) {
    set_floor({"T.M.."});
    // A step onto the temple gives the monsters no turn.
    game.player.pos = at('.');
    hold(Action::UI_LEFT);
    game.update(0.1);
    hold(Action::UI_LEFT, false);
    ASSERT_EQ(game.player.pos, at('T'));
    EXPECT_EQ(monster().pos, at('M'));
    EXPECT_FALSE(monster().is_aware);

    game.wander_timer = 0.05;
    game.respawn_timer = 30.0;
    game.update(0.1);
    EXPECT_EQ(monster().pos, at('M'));
    EXPECT_EQ(game.wander_timer, GameScreen::WANDER_INTERVAL);  // refilled all the same
    EXPECT_EQ(game.respawn_timer, 30.0);

    // The first step off the temple gives the monsters their turn.
    game.move_timer = 0.0;
    hold(Action::UI_RIGHT);
    game.update(0.1);
    EXPECT_EQ(game.player.pos, at('.'));
    EXPECT_TRUE(Access::is_fight_active(game));  // the monster stepped onto the hero
    EXPECT_FALSE(game.current_combat->was_player_initiated());
}

TEST_F(GameLoopTest, RevealedTempleAsksForARedrawEveryFrame) {
    set_floor({"@.T"});
    game.update(0.01);
    const int quiet = host.redraw_requests;
    game.update(0.01);
    EXPECT_EQ(host.redraw_requests, quiet);  // nothing changed, nothing to paint
    game.fog.add_revealed_tile(at('T'));
    game.update(0.01);
    game.update(0.01);
    EXPECT_EQ(host.redraw_requests, quiet + 2);
}

TEST_F(GameLoopTest, QueuedMessagesFollowEachOtherTwoSecondsEach) {
    set_floor({"@...."});
    game.show_message("a");
    game.show_message("b");
    game.show_message("c");
    // One letter a frame of 0.5 s: the message on the row, '-' for an empty row.
    std::string shown;
    for (int i = 0; i < 15; ++i) {
        game.update(0.5);
        shown += game.message_timer > 0.0 ? game.current_message : "-";
    }
    EXPECT_EQ(shown, "aaa-bbbb-cccc--");
}

TEST_F(GameLoopTest, ImmediateMessageReplacesAndFightStartClearsTheRow) {
    set_floor({"@M..."});
    game.show_message("a");
    game.show_message("b");
    game.update(0.5);
    game.show_message("now", Colors::RED, true);
    EXPECT_EQ(messages(), (std::vector<std::string>{"now", "b"}));
    EXPECT_EQ(game.message_timer, GameConfig::MESSAGE_DURATION);
    EXPECT_EQ(game.message_color, Colors::RED);

    Access::start_combat(game, monster(), true);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Combat with Slime begins!"}));

    // A message whose time is up no longer holds the row.
    game.message_queue.clear();
    game.message_timer = 0.0;
    game.show_message("next");
    EXPECT_EQ(messages(), std::vector<std::string>{"next"});
}

// An answer to the player is on the row at once, even in a fight whose rounds post a message
// every two seconds; the fight's next message replaces it no sooner than a second later.
TEST_F(GameLoopTest, AnAnswerHoldsTheRowASecondAgainstTheFight) {
    set_floor({"@M..."});
    Access::start_combat(game, monster(), true);
    game.show_message("queued behind the fight");
    run(59, 1.0 / 60);                                               // the first round comes at 1 s
    game.handle_input(InputEvent::action_press(Action::UI_SPELLS));  // refused in a fight
    EXPECT_EQ(game.current_message, "Can't cast spells during combat!");
    // Rounds are dealt meanwhile, but their news waits for the answer's second.
    std::vector<std::string> rows;
    for (int frame = 0; frame < 90; ++frame) {
        game.update(1.0 / 60);
        if (rows.empty() || rows.back() != game.current_message)
            rows.push_back(game.current_message);
        if (frame == 58) {
            EXPECT_EQ(game.current_message, "Can't cast spells during combat!");
        }
    }
    ASSERT_GE(rows.size(), 2U);
    EXPECT_EQ(rows[0], "Can't cast spells during combat!");
    EXPECT_NE(rows[1].find("Slime"), std::string::npos) << rows[1];
}

// What was queued for a living hero is dropped when he dies: no healing news during or after
// the death sequence.
TEST_F(GameLoopTest, QueuedMessagesDieWithTheHero) {
    set_floor({"@...."});
    game.show_message("first");
    game.show_message("The temple's light heals you... (+1 HP)");
    game.player.hp = 0;
    for (int frame = 0; frame < 600; ++frame) {
        game.update(1.0 / 60);
        ASSERT_EQ(game.current_message.find("heals"), std::string::npos) << frame;
    }
    EXPECT_TRUE(game.message_queue.empty());
}

TEST_F(GameLoopTest, HealingIntervalDependsOnTempleRegenerationAndFight) {
    struct Row {
        bool temple, regen, fight;
        double interval;  // 0: nothing is healed
        const char* message;
    };
    const Row rows[] = {
        {false, false, false, 4.0, ""},
        {true, false, false, 2.0, "The temple's light heals you... (+1 HP)"},
        {false, true, false, 2.0, "Regeneration heals your wounds. (+1 HP)"},
        {true, true, false, 1.0, "Powerful healing energy restores you! (+1 HP)"},
        {false, false, true, 0.0, "Combat with Slime begins!"},
        {false, true, true, 2.0, "Regeneration heals you mid-combat! (+1 HP)"},
        {true, true, true, 2.0, "Regeneration heals you mid-combat! (+1 HP)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.temple << row.regen << row.fight);
        set_floor({".@T", "..M"});
        game.player.pos = row.temple ? at('T') : at('@');
        game.player.hp = game.player.max_hp - 3;
        game.regen_timer = row.regen ? 10.0 : 0.0;
        if (row.fight)
            Access::start_combat(game, monster(), false);
        rng().seed(42);
        Random same(42);

        Access::update_healing(game, 0.01);

        if (row.interval == 0.0) {
            EXPECT_EQ(game.player.hp, game.player.max_hp - 3);
            EXPECT_EQ(game.heal_timer, 0.5);
        } else {
            EXPECT_EQ(game.player.hp, game.player.max_hp - 2);
            EXPECT_DOUBLE_EQ(game.heal_timer, row.interval * same.range_real(0.9, 1.1));
        }
        EXPECT_EQ(last_message(), row.message);
    }
}

TEST_F(GameLoopTest, RegenerationWearsOffWhenItsTimeRunsOut) {
    set_floor({"@...."});
    game.player.is_regenerating = true;
    game.regen_timer = 0.15;
    game.update(0.1);
    EXPECT_TRUE(game.player.is_regenerating);
    game.update(0.1);
    EXPECT_EQ(game.regen_timer, 0.0);
    EXPECT_FALSE(game.player.is_regenerating);
    EXPECT_EQ(messages(), std::vector<std::string>{"Regeneration spell has worn off."});
    EXPECT_EQ(game.message_color, Colors::GRAY);
}

TEST_F(GameLoopTest, FirstLostHitPointComesBackNextFrame) {
    set_floor({"@...."});
    game.update(0.1);
    EXPECT_EQ(game.heal_timer, 0.0);
    game.player.hp -= 1;
    game.update(0.01);
    EXPECT_EQ(game.player.hp, game.player.max_hp);
    EXPECT_GT(game.heal_timer, 4.0 * 0.9 - 1e-9);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GameLoopTest, HeldDirectionStepsOnceEveryMoveDelay) {
    set_floor({"@.........."});
    hold(Action::UI_RIGHT);
    std::vector<int64_t> columns;
    for (int i = 0; i < 8; ++i) {
        game.update(0.2);
        columns.push_back(game.player.pos.x - at('@').x);
    }
    EXPECT_EQ(columns, (std::vector<int64_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(Access::prev_player_pos(game), (at('@') + GridPos{3, 0}));
}

// A press and its release between two frames, as a quick key tap or a remote desktop gives them.
void tap(GameScreen& game, Action action) {
    game.handle_input(InputEvent::action_press(action));
    game.handle_input(InputEvent::action_release(action));
}

TEST_F(GameLoopTest, ATapBetweenTwoTicksStillTakesItsOneStep) {
    set_floor({"@.........", "##########"});
    // Released before any frame saw it held: one step at the next frame, then none.
    tap(game, Action::UI_RIGHT);
    game.update(0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{1, 0}));
    run(20, 0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{1, 0}));

    // A tap while the move delay runs waits for the tick; two taps before it still make one step.
    game.update(0.05);
    hold(Action::UI_RIGHT);
    game.update(0.05);
    hold(Action::UI_RIGHT, false);
    ASSERT_EQ(game.player.pos, (at('@') + GridPos{2, 0}));
    game.update(0.1);
    tap(game, Action::UI_RIGHT);
    tap(game, Action::UI_RIGHT);
    game.update(0.1);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{2, 0}));
    run(4, 0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{3, 0}));
    run(20, 0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{3, 0}));

    // Into a wall the tap is spent: a later free way does not take it.
    tap(game, Action::UI_DOWN);
    game.update(0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{3, 0}));
    run(10, 0.05);
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{3, 0}));

    // A held direction keeps its pace of one step per move delay; its own press adds nothing.
    game.handle_input(InputEvent::action_press(Action::UI_LEFT));
    hold(Action::UI_LEFT);
    std::vector<int64_t> columns;
    for (int i = 0; i < 4; ++i) {
        game.update(0.2);
        columns.push_back(game.player.pos.x - at('@').x);
    }
    EXPECT_EQ(columns, (std::vector<int64_t>{2, 2, 1, 1}));
}

TEST_F(GameLoopTest, ATapMadeBeforeAMenuOrAFightTakesNoStepAfterIt) {
    set_floor({"@....", "....."});
    tap(game, Action::UI_RIGHT);
    game.spell_menu.toggle();
    game.update(0.05);
    game.spell_menu.close();
    run(3, 0.05);
    EXPECT_EQ(game.player.pos, at('@'));

    // Taps while a chest prompt is up move its selection, never the hero.
    game.chest_popup.open();
    tap(game, Action::UI_DOWN);
    game.chest_popup.close();
    run(3, 0.05);
    EXPECT_EQ(game.player.pos, at('@'));

    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    tap(game, Action::UI_RIGHT);
    game.handle_input(lost);
    game.pause_menu.toggle();  // the focus came back and the player resumed
    run(3, 0.05);
    EXPECT_EQ(game.player.pos, at('@'));
}

TEST_F(GameLoopTest, AllEightHeldTriesOnlyUpLeft) {
    const Action all[] = {Action::UI_UP,        Action::UI_DOWN,      Action::UI_LEFT,
                          Action::UI_RIGHT,     Action::UI_UP_LEFT,   Action::UI_UP_RIGHT,
                          Action::UI_DOWN_LEFT, Action::UI_DOWN_RIGHT};
    for (Action a : all)
        hold(a);

    set_floor({"u..", ".@.", "..."});
    game.update(0.1);
    EXPECT_EQ(game.player.pos, at('u'));

    set_floor({"#..", ".@.", "..."});
    game.update(0.1);
    EXPECT_EQ(game.player.pos, at('@'));
    EXPECT_LE(game.move_timer, 0.0);
}

TEST_F(GameLoopTest, WalkingIntoAMonsterStartsAFightInsteadOfAStep) {
    set_floor({"@M.", "..."});
    game.dungeon->set_gold_at(at('M'), 25);
    hold(Action::UI_RIGHT);
    game.update(0.1);

    ASSERT_TRUE(Access::is_fight_active(game));
    EXPECT_TRUE(game.current_combat->was_player_initiated());
    EXPECT_EQ(game.player.pos, at('M'));
    EXPECT_EQ(game.dungeon->gold_at(at('M')), 25);  // no tile events
    EXPECT_LE(game.move_timer, 0.0);
}

TEST_F(GameLoopTest, DungeonMusicStartsLateAndLoopsUntilVictory) {
    ASSERT_EQ(host.music.size(), 2u);
    FakeMusicPlayer& dungeon = *host.music[0];
    FakeMusicPlayer& victory = *host.music[1];
    EXPECT_EQ(dungeon.path, GameScreen::DUNGEON_TRACK);
    EXPECT_EQ(victory.path, GameScreen::VICTORY_TRACK);
    EXPECT_EQ(dungeon.volume_db, -6.0);
    EXPECT_EQ(victory.volume_db, -6.0);

    EXPECT_FALSE(dungeon.playing);
    host.advance(0.1);
    EXPECT_TRUE(dungeon.playing);
    dungeon.finish();
    EXPECT_TRUE(dungeon.playing);
    EXPECT_EQ(dungeon.play_count, 2);

    game.victory_screen.show(17);
    EXPECT_FALSE(dungeon.playing);
    EXPECT_TRUE(victory.playing);
    dungeon.finish();
    EXPECT_FALSE(dungeon.playing);
    victory.finish();
    victory.finish();
    EXPECT_TRUE(victory.playing);
    EXPECT_EQ(victory.play_count, 3);
}

TEST_F(GameLoopTest, DeferredMusicDoesNotStartAfterLeaving) {
    Access::quit_to_title(game);
    host.advance(0.1);
    EXPECT_FALSE(host.music[0]->playing);
    EXPECT_EQ(host.switched_to, (std::vector<std::string>{"title"}));
}

// A sword taken within the first tenth of a second keeps the victory music.
TEST_F(GameLoopTest, DeferredMusicDoesNotStartOverTheVictoryMusic) {
    game.victory_screen.show(20);
    host.advance(0.1);
    EXPECT_FALSE(host.music[0]->playing);
    EXPECT_TRUE(host.music[1]->playing);
}

}  // namespace
