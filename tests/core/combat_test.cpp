/*
 * Checks the fight rules by predicting the dice. seed_where() searches for a seed whose draws give
 * the wanted outcome, seed_game() puts that seed into the shared generator and returns a copy, and
 * the test draws from the copy in the order Combat is expected to draw, so exact damage and texts
 * can be computed beforehand. Where expect_no_extra_draws() follows, it proves that both
 * generators stand at the same point. A rule that adds, drops or reorders a draw therefore breaks
 * these tests even when the outcome looks right.
 */
#include "combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.h"

namespace {

// One call of the fight's message sink, kept so that a test can check text, colour, flag and order
// afterwards.
struct Message {
    std::string text;
    Color colour;
    bool immediate;
};

// A hero of skill 10 against an Orc of skill 10 with plenty of hit points on both sides;
// tests adjust what they stage.
struct Fight {
    // The fight works on these very objects, so a test may change hp, shield or potions after
    // start() and the next round sees it. The combat pointer is declared last and so is destroyed
    // first, before the hero, the monster and the log it reaches.
    Player hero;
    Enemy orc{EnemyType::ORC, 3, 12, 24};
    std::vector<Message> log;
    std::unique_ptr<Combat> combat;

    // The two stand on neighbouring cells. With equal skills the worst blow is 5 + 19 = 24, so
    // 1000 hit points outlast any single round.
    Fight() {
        hero.pos = {3, 4};
        hero.hp = hero.max_hp = 1000;
        orc.pos = {4, 4};
        orc.hp = orc.max_hp = 1000;
        orc.battle_skill = 10;
        orc.xp_value = 36;
    }
    // Builds a new fight from the current state of both sides. The returned reference ends with
    // the next start() or with this Fight.
    Combat& start(bool hero_first = true) {
        combat = std::make_unique<Combat>(
            hero, orc,
            [this](const std::string& text, const Color& colour, bool immediate) {
                // The lambda holds this object's address, so a Fight must not be copied or moved
                // once started.
                log.push_back({text, colour, immediate});
            },
            hero_first);
        return *combat;
    }
    // Needs a non-empty log; the opening message written by start() provides the first entry.
    const Message& last() const { return log.back(); }
    // Fights the next round at once.
    void round() { combat->update(combat->round_timer); }
};

// The first seed whose draws satisfy the condition, to stage a given run of dice.
uint64_t seed_where(const std::function<bool(Random&)>& wanted) {
    // Each candidate gets a new generator, so the condition sees its draws from the very first
    // one. The condition must draw in the game's order, or the seed it accepts stages something
    // else. When nothing fits, the test is marked failed but carries on with seed 0.
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        Random draws(seed);
        if (wanted(draws))
            return seed;
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 0;
}

// Both sides' d20 with equal skills: positive when the hero's roll is higher.
int64_t roll_margin(Random& r) {
    // The hero's die is drawn in its own statement because C++ leaves the order of the two
    // operands of a subtraction open. Rolls of 14 and 9 give 5; the result lies between -19 and
    // 19.
    int64_t hero = r.range_int(1, 20);
    return hero - r.range_int(1, 20);
}

// Seeds the game's generator and returns a copy that replays its draws.
Random seed_game(uint64_t seed) {
    // The copy is independent: drawing from it does not advance the game's generator. Anything
    // that draws from rng() between this call and the tested action would put the two out of step.
    rng().seed(seed);
    return rng();
}

void expect_no_extra_draws(Random& replay) {
    // If the game made exactly the replayed draws, the next number of both is the same. The check
    // uses up a number on each side, so it belongs after the last staged draw.
    EXPECT_EQ(rng().next_u32(), replay.next_u32()) << "the draws went out of step";
}

// The immediate flag is required here as well, so each message checked through this helper must
// have been sent as immediate.
void expect_message(const Message& m, const std::string& text, const Color& colour) {
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.colour, colour) << m.text;
    EXPECT_TRUE(m.immediate) << m.text;
}

// Whoever starts the fight steps onto the other's cell: the hero goes to (4, 4) when he attacks,
// the Orc to (3, 4) when it does. Both original cells must still be readable afterwards.
TEST(CombatTest, StartPutsBothOnOneCellAndMakesNoDraw) {
    for (bool hero_first : {true, false}) {
        Fight fight;
        Random replay = seed_game(3);
        Combat& combat = fight.start(hero_first);
        EXPECT_EQ(fight.hero.pos, fight.orc.pos);
        EXPECT_EQ(fight.hero.pos, (hero_first ? GridPos{4, 4} : GridPos{3, 4}));
        EXPECT_EQ(combat.get_player_original_pos(), (GridPos{3, 4}));
        EXPECT_EQ(combat.get_enemy_original_pos(), (GridPos{4, 4}));
        EXPECT_EQ(combat.was_player_initiated(), hero_first);
        EXPECT_TRUE(combat.is_active());
        EXPECT_EQ(combat.get_result(), CombatResult::ONGOING);
        EXPECT_TRUE(fight.orc.is_aware);
        EXPECT_EQ(&combat.get_enemy(), &fight.orc);
        EXPECT_EQ(combat.get_status(), "Fighting Orc (HP: 1000/1000)");
        ASSERT_EQ(fight.log.size(), 1U);
        expect_message(fight.last(), "Combat with Orc begins!", Colors::ORANGE);
        expect_no_extra_draws(replay);
    }
}

TEST(CombatTest, FirstRoundAfterOneSecondThenEveryTwo) {
    Fight fight;
    Combat& combat = fight.start();
    EXPECT_DOUBLE_EQ(combat.round_timer, 1.0);
    struct Step {
        double delta;
        bool round;
        int64_t rounds_fought;
        double timer_after;
    };
    // The steps run on one timer. An overshoot is dropped and fights no second round: 3.0 seconds
    // against a timer of 2.0 give one round and a full 2.0 again, and so do 1.25 against 1.0.
    const Step steps[] = {
        {0.5, false, 0, 0.5}, {0.5, true, 1, 2.0},  {1.5, false, 1, 0.5}, {0.5, true, 2, 2.0},
        {3.0, true, 3, 2.0},  {1.0, false, 3, 1.0}, {1.25, true, 4, 2.0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(combat.update(s.delta), s.round) << "after " << combat.rounds_fought;
        EXPECT_EQ(combat.rounds_fought, s.rounds_fought);
        EXPECT_DOUBLE_EQ(combat.round_timer, s.timer_after);
    }
}

TEST(CombatTest, RoundDamageAndMessages) {
    enum Winner { HERO, MONSTER };
    struct Case {
        Winner winner;
        bool shielded;
    };
    for (const Case& c : {Case{HERO, false}, Case{MONSTER, false}, Case{MONSTER, true}}) {
        Fight fight;
        fight.hero.is_shielded = c.shielded;
        fight.orc.battle_skill = 12;  // the difference is the rolls', not just the dice's
        Combat& combat = fight.start();
        // The Orc's skill lead of 2 is taken off the margin. Rolls of 15 and 8 make 7 - 2 = 5 for
        // the hero, while rolls of 9 and 8 end at -1 and the Orc hits.
        Random replay = seed_game(seed_where([&](Random& r) {
            int64_t margin = roll_margin(r) - 2;
            return c.winner == HERO ? margin > 0 : margin < 0;
        }));
        // The copy starts again at the first draw, so the two d20 must be taken from it before the
        // damage die. With a difference of 5 and a die of 3 the blow costs 8.
        int64_t difference = std::abs(roll_margin(replay) - 2);
        int64_t damage = replay.range_int(2, 5) + difference;

        fight.round();
        if (c.winner == HERO) {
            EXPECT_EQ(fight.orc.hp, 1000 - damage);
            expect_message(fight.last(),
                           "You hit the Orc for " + std::to_string(damage) + " damage!",
                           Colors::LIGHT_GREEN);
        } else if (c.shielded) {
            EXPECT_EQ(fight.hero.hp, 1000);
            expect_message(fight.last(), "Your shield absorbs the Orc's attack!", Colors::CYAN);
        } else {
            EXPECT_EQ(fight.hero.hp, 1000 - damage);
            expect_message(fight.last(),
                           "The Orc hits you for " + std::to_string(damage) + " damage!",
                           Colors::INDIAN_RED);
        }
        // The damage die is drawn even when the shield takes the blow.
        expect_no_extra_draws(replay);
        EXPECT_TRUE(combat.is_active());
    }
}

TEST(CombatTest, EqualRollsMissOnBothSides) {
    const std::string texts[] = {
        "You and the Orc trade blows but neither connects!",
        "You and the Orc circle each other warily...",
        "The Orc's attack goes wide! Your counter misses too!",
    };
    for (size_t pick = 0; pick < 3; ++pick) {
        Fight fight;
        fight.start();
        // The text is picked by a third draw that follows the tied rolls, and the seed must fix it
        // too, so that each of the three texts is seen once.
        Random replay = seed_game(
            seed_where([&](Random& r) { return roll_margin(r) == 0 && r.index(3) == pick; }));
        // These results are thrown away; the calls only move the copy past the draws the round is
        // about to make.
        roll_margin(replay);
        replay.index(3);
        fight.round();
        EXPECT_EQ(fight.hero.hp, 1000);
        EXPECT_EQ(fight.orc.hp, 1000);
        expect_message(fight.last(), texts[pick], Colors::GRAY);
        expect_no_extra_draws(replay);
    }
}

// Stages a round the monster wins and returns the damage it will deal.
int64_t stage_monster_hit(uint64_t* seed_out = nullptr) {
    // Counts on equal skills, since no skill difference enters the margin. The caller must fight
    // the round straight after this, because the next draws from rng() are the staged ones.
    uint64_t seed = seed_where([](Random& r) { return roll_margin(r) < 0; });
    Random replay = seed_game(seed);
    int64_t difference = -roll_margin(replay);
    if (seed_out != nullptr)
        *seed_out = seed;
    return replay.range_int(2, 5) + difference;
}

TEST(CombatTest, PotionIsDrunkAtOrBelowAQuarterOfMaximum) {
    struct Case {
        int64_t hp_after_hit, potions;
        bool quaff;
    };
    // A quarter of 16 is 4: ending at 4 drinks, ending at 5 does not, ending at 4 without a potion
    // cannot, and ending at 1 with two potions drinks just one.
    const Case cases[] = {{4, 1, true}, {5, 1, false}, {4, 0, false}, {1, 2, true}};
    for (const Case& c : cases) {
        Fight fight;
        fight.hero.max_hp = 16;
        fight.hero.healing_potions = c.potions;
        fight.start();
        int64_t damage = stage_monster_hit();
        // Set so that the known blow lands exactly on the wanted value: with 7 damage the hero
        // starts at 11 to end at 4. This may begin above the maximum of 16, which does not disturb
        // the case.
        fight.hero.hp = c.hp_after_hit + damage;
        fight.round();
        SCOPED_TRACE(std::to_string(c.hp_after_hit) + " of 16");
        if (c.quaff) {
            EXPECT_EQ(fight.hero.hp, 16);
            EXPECT_EQ(fight.hero.healing_potions, c.potions - 1);
            expect_message(
                fight.last(),
                "You quaff a healing potion! (" + std::to_string(c.hp_after_hit) + " -> 16 HP)",
                Colors::MEDIUM_PURPLE);
        } else {
            EXPECT_EQ(fight.hero.hp, c.hp_after_hit);
            EXPECT_EQ(fight.hero.healing_potions, c.potions);
            // The hit is still the last message, so no potion text came after it.
            EXPECT_EQ(fight.last().colour, Colors::INDIAN_RED);
        }
    }
}

TEST(CombatTest, LethalHitWithAPotionLeavesTheHeroFighting) {
    Fight fight;
    fight.hero.max_hp = 16;
    fight.hero.healing_potions = 1;
    Combat& combat = fight.start();
    int64_t damage = stage_monster_hit();
    // The blow takes the hero to -2. A blow won by the monster is at least 2 + 1 = 3, so he starts
    // with 1 or more and is alive before the round.
    fight.hero.hp = damage - 2;
    fight.round();
    EXPECT_EQ(fight.hero.hp, 16);
    EXPECT_EQ(fight.hero.healing_potions, 0);
    EXPECT_TRUE(combat.is_active());
    // The potion is used without a text of its own here: the hit remains the last message, unlike
    // a drink taken while still above zero.
    expect_message(fight.last(), "The Orc hits you for " + std::to_string(damage) + " damage!",
                   Colors::INDIAN_RED);
}

TEST(CombatTest, LethalHitWithoutPotionIsDefeat) {
    Fight fight;
    Combat& combat = fight.start();
    int64_t damage = stage_monster_hit();
    // Exactly enough to reach 0, which must already count as defeat.
    fight.hero.hp = damage;
    fight.round();
    EXPECT_EQ(fight.hero.hp, 0);
    EXPECT_FALSE(combat.is_active());
    EXPECT_EQ(combat.get_result(), CombatResult::PLAYER_DEFEATED);
    EXPECT_EQ(combat.get_status(), "");
    // The opening, the hit and the death, in that order.
    ASSERT_EQ(fight.log.size(), 3U);
    EXPECT_EQ(fight.log[1].colour, Colors::INDIAN_RED);
    expect_message(fight.last(), "Slain by the Orc! Press ACT to restart...", Colors::RED);
    // A finished fight ignores time, however much of it passes.
    EXPECT_FALSE(combat.update(5.0));
}

TEST(CombatTest, ShieldedHeroLosesNothingAllFight) {
    Fight fight;
    fight.hero.hp = 1;
    fight.hero.is_shielded = true;
    // Even rolls of 20 against 1 leave the hero at 19 + 10 - 40 = -11, and an unblocked blow would
    // cost at least 2 + 11 = 13, so a single lapse of the shield would show at 1 hit point.
    fight.orc.battle_skill = 40;  // wins every round
    Combat& combat = fight.start();
    rng().seed(11);
    for (int i = 0; i < 30; ++i)
        fight.round();
    EXPECT_EQ(fight.hero.hp, 1);
    EXPECT_TRUE(combat.is_active());
    EXPECT_EQ(combat.rounds_fought, 30);
}

TEST(CombatTest, VictoryExperienceKillsAndLevelUp) {
    struct Case {
        int64_t xp_before, slain_before;
        bool level_up;
        int64_t fixed_skill_gain;  // from the fifth-kill rule
    };
    // The kill is worth 36 XP: 164 becomes 200 and 170 becomes 206, both a level up, while 0
    // becomes 36. The fifth and tenth kills (4 and 9 before) each add one fixed skill point, and
    // the last case gets both gains at once.
    const Case cases[] = {{0, 0, false, 0}, {164, 0, true, 0}, {0, 4, false, 1}, {170, 9, true, 1}};
    for (const Case& c : cases) {
        Fight fight;
        fight.hero.xp = c.xp_before;
        fight.hero.monsters_slain = c.slain_before;
        // Only here so that the check after the victory can show the shield being taken away.
        fight.hero.is_shielded = true;
        fight.orc.hp = 1;
        Combat& combat = fight.start();
        Random replay = seed_game(seed_where([](Random& r) { return roll_margin(r) > 0; }));
        int64_t margin = roll_margin(replay);
        int64_t damage = replay.range_int(2, 5) + margin;
        // The skill die exists only on a level up and comes between the damage die and the loot
        // draw; taking it in the other cases would shift the loot prediction.
        int64_t level_gain = c.level_up ? replay.range_int(1, 2) : 0;
        bool loot = replay.real() < 0.3;

        fight.round();
        SCOPED_TRACE("xp " + std::to_string(c.xp_before));
        EXPECT_FALSE(combat.is_active());
        EXPECT_EQ(combat.get_result(), CombatResult::PLAYER_VICTORY);
        EXPECT_EQ(fight.orc.hp, 0);
        EXPECT_FALSE(fight.orc.is_alive);
        EXPECT_EQ(fight.hero.xp, c.xp_before + 36);
        EXPECT_EQ(fight.hero.level, c.level_up ? 2 : 1);
        EXPECT_EQ(fight.hero.monsters_slain, c.slain_before + 1);
        EXPECT_EQ(fight.hero.battle_skill, 10 + level_gain + c.fixed_skill_gain);
        EXPECT_FALSE(fight.hero.is_shielded);
        ASSERT_EQ(fight.log.size(), 2U) << "the killing blow sends only the victory text";
        expect_message(fight.last(),
                       "You hit the Orc for " + std::to_string(damage) + "! Orc defeated! +36 XP" +
                           (c.level_up ? " - LEVEL UP!" : ""),
                       Colors::GOLD);
        EXPECT_EQ(combat.get_pending_loot().empty(), !loot);
    }
}

TEST(CombatTest, LootGoesToTheHeroAndIsHandedOverOnce) {
    struct Case {
        int64_t kind;  // -1 nothing, 3 potion, 0 to 2 the scroll
        LootRecord record;
        int64_t Player::*counter;
    };
    // Each row names the record the game hands out and, as a pointer to member, the one counter on
    // the hero that must rise with it.
    const Case cases[] = {
        {-1, {}, nullptr},
        {3, {"potion", "", Color{}}, &Player::healing_potions},
        {0, {"spell", "Shield", Colors::CYAN}, &Player::spell_shield},
        {1, {"spell", "Teleport", Colors::MEDIUM_PURPLE}, &Player::spell_teleport},
        {2, {"spell", "Regeneration", Colors::LIGHT_GREEN}, &Player::spell_regeneration},
    };
    for (const Case& c : cases) {
        Fight fight;
        fight.orc.hp = 1;
        Combat& combat = fight.start();
        // Follows the victory's draws in order: both d20, the damage die, a draw below 0.3 for any
        // loot, one below 0.5 for a potion, then a number modulo 3 for the scroll. There is no
        // level-up die to allow for, as 36 XP from the start brings no level.
        seed_game(seed_where([&](Random& r) {
            if (roll_margin(r) <= 0)
                return false;
            r.range_int(2, 5);
            if (r.real() >= 0.3)
                return c.kind == -1;
            if (r.real() < 0.5)
                return c.kind == 3;
            return static_cast<int64_t>(r.next_u32() % 3) == c.kind;
        }));
        Player before = fight.hero;
        fight.round();
        SCOPED_TRACE("loot kind " + std::to_string(c.kind));
        // The first call takes the record and empties it, which the second call then shows.
        LootRecord loot = combat.get_pending_loot();
        EXPECT_EQ(loot, c.record);
        EXPECT_TRUE(combat.get_pending_loot().empty());
        // The sum over all scrolls and potions is checked beside the single counter, so loot
        // credited to a second counter as well would be noticed.
        EXPECT_EQ(fight.hero.get_total_spell_count() + fight.hero.healing_potions,
                  c.counter == nullptr ? 0 : 1);
        if (c.counter != nullptr) {
            EXPECT_EQ(fight.hero.*c.counter, before.*c.counter + 1);
        }
        EXPECT_EQ(fight.hero.gold, 0) << "a victory never pays gold";
    }
}

TEST(CombatTest, FleeChanceFollowsTheSkillComparison) {
    struct Case {
        int64_t hero_skill;
        double chance;
    };
    const Enemy orc = Fight{}.orc;
    rng().seed(2024);
    for (const Case& c : {Case{12, 0.7}, Case{10, 0.5}, Case{8, 0.3}}) {
        int64_t escapes = 0;
        const int64_t trials = 4000;
        for (int64_t trial = 0; trial < trials; ++trial) {
            Fight fight;
            fight.orc = orc;
            fight.hero.battle_skill = c.hero_skill;
            Combat& combat = fight.start();
            // Copied after start(), just before the attempt. A failed attempt draws further
            // numbers for the blow, so the generator's position varies from trial to trial and one
            // copy for the whole loop would not do.
            Random replay = rng();
            bool expected = replay.real() < c.chance;
            ASSERT_EQ(combat.attempt_flee(), expected) << "trial " << trial;
            escapes += expected ? 1 : 0;
        }
        // The tolerance is wide against chance: over 4000 trials the spread at 0.5 is about 0.008.
        // The fixed seed makes the count the same on every run.
        EXPECT_NEAR(static_cast<double>(escapes) / trials, c.chance, 0.03);
    }
}

TEST(CombatTest, SuccessfulFlightEndsTheFightAndTheShield) {
    Fight fight;
    fight.hero.is_shielded = fight.hero.is_invisible = true;
    Combat& combat = fight.start();
    // Equal skills give an even chance, so a first draw below 0.5 escapes.
    seed_game(seed_where([](Random& r) { return r.real() < 0.5; }));
    EXPECT_TRUE(combat.attempt_flee());
    EXPECT_FALSE(combat.is_active());
    EXPECT_EQ(combat.get_result(), CombatResult::PLAYER_FLED);
    EXPECT_FALSE(fight.hero.is_shielded);
    EXPECT_TRUE(fight.hero.is_invisible);
    expect_message(fight.last(), "You flee from the Orc!", Colors::YELLOW);

    Random replay = rng();
    // Fleeing again from a fight already fled still answers true, but sends no message and makes
    // no draw; the log stays at the opening and the flight.
    EXPECT_TRUE(combat.attempt_flee());
    EXPECT_FALSE(combat.update(10.0));
    EXPECT_EQ(fight.log.size(), 2U);
    expect_no_extra_draws(replay);
}

TEST(CombatTest, FailedFlightCostsAPartingBlow) {
    struct Case {
        bool shielded;
        int64_t hp;
        bool defeated;
    };
    for (const Case& c : {Case{false, 100, false}, Case{true, 1, false}, Case{false, 1, true}}) {
        Fight fight;
        fight.hero.hp = c.hp;
        fight.hero.is_shielded = c.shielded;
        Combat& combat = fight.start();
        // The first draw must miss the 0.5 chance and the second is the parting blow of 1 to 4.
        // One seed serves all three cases, so the blow has to be at least 2 to put the hero with 1
        // hit point below zero.
        Random replay = seed_game(seed_where([](Random& r) {
            if (r.real() < 0.5)
                return false;
            return r.range_int(1, 4) >= 2;  // enough to kill a hero at 1
        }));
        replay.real();
        int64_t blow = replay.range_int(1, 4);

        EXPECT_FALSE(combat.attempt_flee());
        SCOPED_TRACE(c.shielded ? "shielded" : "unshielded");
        // The blow is drawn behind a shield too, but costs nothing. Without one the hit points are
        // not held at zero: 1 less a blow of 3 reads -2.
        EXPECT_EQ(fight.hero.hp, c.shielded ? c.hp : c.hp - blow);
        EXPECT_DOUBLE_EQ(combat.round_timer, 1.0);
        expect_no_extra_draws(replay);

        const std::string blocks = "The Orc blocks your escape!";
        const std::string strikes =
            "The Orc strikes as you turn! (-" + std::to_string(blow) + " HP)";
        if (c.shielded) {
            expect_message(fight.last(), blocks, Colors::ORANGE);
        } else if (!c.defeated) {
            ASSERT_EQ(fight.log.size(), 3U);
            expect_message(fight.log[1], blocks, Colors::ORANGE);
            expect_message(fight.log[2], strikes, Colors::INDIAN_RED);
        } else {
            ASSERT_EQ(fight.log.size(), 4U);
            // Entry 0 is the opening and entry 1 the block; the death text comes only after the
            // strike that caused it.
            expect_message(fight.log[2], strikes, Colors::INDIAN_RED);
            expect_message(fight.last(), "Slain by the Orc! Press ACT to restart...", Colors::RED);
        }
        EXPECT_EQ(combat.get_result(),
                  c.defeated ? CombatResult::PLAYER_DEFEATED : CombatResult::ONGOING);
    }
}

TEST(CombatTest, FightsOnWithoutAMessageSink) {
    Player hero;
    Enemy slime(EnemyType::SLIME);
    Combat combat(hero, slime, nullptr);
    rng().seed(9);
    // The bound of 200 turns a fight that never ends into a failed check and not a hang. Either
    // side may win.
    for (int i = 0; i < 200 && combat.is_active(); ++i)
        combat.update(Combat::ROUND_DELAY);
    EXPECT_FALSE(combat.is_active());
    EXPECT_NE(combat.get_result(), CombatResult::ONGOING);
}

// A monster of the floor's list stays the fight's monster while the list grows and moves
// its elements (a spawn during the fight).
TEST(CombatTest, KeepsItsMonsterWhileTheListGrows) {
    Player hero;
    hero.pos = {3, 4};
    std::vector<Enemy> enemies;
    enemies.emplace_back(EnemyType::SLIME);
    enemies.emplace_back(EnemyType::ORC, 3);
    enemies[1].pos = {4, 4};
    // The fight is given the list and an index here, not the monster itself, since a vector moves
    // its elements when it outgrows its storage and a kept reference would then point at freed
    // memory.
    Combat combat(hero, enemies, 1, nullptr);
    EXPECT_EQ(hero.pos, (GridPos{4, 4}));
    for (int i = 0; i < 100; ++i)
        enemies.emplace_back(EnemyType::SPIDER);
    // Compared with the element's present address, after 100 additions.
    EXPECT_EQ(&combat.get_enemy(), &enemies[1]);
    EXPECT_EQ(combat.get_enemy().type, EnemyType::ORC);
    // A search that may match only at position 0, so this tests the beginning and leaves the hit
    // points open.
    EXPECT_EQ(combat.get_status().rfind("Fighting Orc", 0), 0u);
}

// Each round says who landed the blow and for how much, for the picture of the fight.
TEST(CombatTest, EachRoundNamesItsBlow) {
    struct Case {
        const char* name;
        bool hero_wins_roll;
        bool tie;
        bool shielded;
        Blow blow;
    };
    for (const Case& c : {Case{"hero hits", true, false, false, Blow::HERO},
                          Case{"monster hits", false, false, false, Blow::MONSTER},
                          Case{"shield takes it", false, false, true, Blow::SHIELD},
                          Case{"nobody connects", false, true, false, Blow::NONE}}) {
        Fight fight;
        fight.hero.is_shielded = c.shielded;
        Combat& combat = fight.start();
        EXPECT_EQ(combat.last_blow, Blow::NONE) << c.name;
        // Skills are equal, so the sign of the margin alone decides the round. The shield case
        // stages the same losing roll as the monster's hit and differs only in the hero's shield.
        seed_game(seed_where([&](Random& r) {
            int64_t margin = roll_margin(r);
            return c.tie ? margin == 0 : (c.hero_wins_roll ? margin > 0 : margin < 0);
        }));
        const int64_t hero_hp = fight.hero.hp;
        const int64_t orc_hp = fight.orc.hp;
        fight.round();
        EXPECT_EQ(combat.last_blow, c.blow) << c.name;
        // Measured from the hit points actually lost, so the reported damage is held against its
        // effect; a shielded blow and a tie must both report 0.
        const int64_t taken = c.blow == Blow::HERO      ? orc_hp - fight.orc.hp
                              : c.blow == Blow::MONSTER ? hero_hp - fight.hero.hp
                                                        : 0;
        EXPECT_EQ(combat.last_damage, taken) << c.name;
        EXPECT_EQ(taken > 0, c.blow == Blow::HERO || c.blow == Blow::MONSTER) << c.name;
    }
}

}  // namespace
