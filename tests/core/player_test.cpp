/*
 * Exercises the hero's rules on damage, healing, levels, gold, spells and items, then the
 * conversion between a hero and its JSON save record. The rule tests set public fields directly to
 * reach a state, then check both the returned value and the fields left behind. The save tests
 * lean on a hero whose stored fields all differ from the defaults, so a field that is lost on
 * saving or not reset on loading shows up as a difference.
 */
#include "player.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/random.h"

namespace {

using nlohmann::json;

TEST(PlayerTest, LethalBlowDrinksAPotionInstead) {
    Player hero;
    hero.hp = 3;
    hero.healing_potions = 1;
    // The return value tells whether the hero died. Here 3 - 5 would be fatal, so the one potion
    // is drunk and hit points go to the maximum, with nothing of the blow carried over.
    EXPECT_FALSE(hero.take_damage(5));
    EXPECT_EQ(hero.hp, hero.max_hp);
    EXPECT_EQ(hero.healing_potions, 0);

    hero.hp = 3;
    EXPECT_TRUE(hero.take_damage(5));
    // Hit points are not clamped at zero: 3 - 5 stays -2.
    EXPECT_EQ(hero.hp, -2);
    // A blow that leaves hit points is not cushioned by a potion.
    Player other;
    other.healing_potions = 2;
    EXPECT_FALSE(other.take_damage(15));
    EXPECT_EQ(other.hp, 1);
    EXPECT_EQ(other.healing_potions, 2);
}

TEST(PlayerTest, HealingStopsAtMaximumAndPotionsNeedStock) {
    Player hero;
    hero.hp = 10;
    hero.heal(3);
    EXPECT_EQ(hero.hp, 13);
    hero.heal(50);
    EXPECT_EQ(hero.hp, 16);

    hero.hp = 2;
    EXPECT_FALSE(hero.use_healing_potion());
    EXPECT_EQ(hero.hp, 2);
    hero.healing_potions = 1;
    EXPECT_TRUE(hero.use_healing_potion());
    EXPECT_EQ(hero.hp, 16);
    EXPECT_EQ(hero.healing_potions, 0);
}

TEST(PlayerTest, OneLevelPerGainAndSkillFromOneDraw) {
    rng().seed(77);
    // Copying the shared generator after seeding and before the gain gives a twin that makes the
    // same next draw. The skill bonus can then be predicted without writing its value here,
    // provided the gain draws nothing else first.
    Random replay = rng();
    Player hero;
    // 900 passes the thresholds 200, 400 and 800, yet one call pays out one level and doubles the
    // threshold from 200 to 400. The experience itself is kept, not spent.
    EXPECT_TRUE(hero.gain_xp(900));
    EXPECT_EQ(hero.level, 2);
    EXPECT_EQ(hero.xp, 900);
    EXPECT_EQ(hero.xp_to_next_level, 400);
    EXPECT_EQ(hero.max_hp, 20);
    EXPECT_EQ(hero.hp, 20);
    EXPECT_EQ(hero.battle_skill, 10 + replay.range_int(1, 2));

    EXPECT_TRUE(hero.gain_xp(1));
    EXPECT_EQ(hero.level, 3);
    EXPECT_EQ(hero.xp_to_next_level, 800);
    // 902 still passes 800: overshoot is paid out one gain at a time.
    EXPECT_TRUE(hero.gain_xp(1));
    EXPECT_EQ(hero.level, 4);
    EXPECT_FALSE(hero.gain_xp(1));
    EXPECT_EQ(hero.xp_to_next_level, 1600);
}

TEST(PlayerTest, ReachingTheThresholdExactlyLevelsUp) {
    Player hero;
    // A new hero needs 200: 199 falls short, and the next point meets the threshold, which counts
    // as passing it.
    EXPECT_FALSE(hero.gain_xp(199));
    EXPECT_TRUE(hero.gain_xp(1));
    EXPECT_EQ(hero.level, 2);
}

TEST(PlayerTest, GoldPickupRespectsTheCarryingLimit) {
    struct Case {
        int64_t carried, capacity, amount, taken, after;
    };
    // No more than the free space is taken: 90 of 100 plus 30 takes 10. A hero already over the
    // limit, 110 of 100, takes nothing and keeps the surplus, and a negative amount is ignored
    // rather than subtracted.
    const Case cases[] = {
        {90, 100, 30, 10, 100}, {100, 100, 5, 0, 100}, {110, 100, 10, 0, 110},
        {0, 100, 40, 40, 40},   {0, 100, -5, 0, 0},    {50, 200, 150, 150, 200},
    };
    for (const Case& c : cases) {
        Player hero;
        hero.gold = c.carried;
        hero.gold_capacity = c.capacity;
        EXPECT_EQ(hero.add_gold(c.amount), c.taken) << c.carried << " + " << c.amount;
        EXPECT_EQ(hero.gold, c.after) << c.carried << " + " << c.amount;
    }
    Player hero;
    hero.add_magic_sack();
    EXPECT_EQ(hero.magic_sacks, 1);
    EXPECT_EQ(hero.gold_capacity, 200);
    hero.gold = 150;
    EXPECT_TRUE(hero.can_carry_more_gold());
    EXPECT_EQ(hero.gold_space_remaining(), 50);
}

TEST(PlayerTest, TempleSacrificeTurnsGoldIntoExperience) {
    Player hero;
    EXPECT_EQ(hero.deposit_gold_at_temple(), 0);
    EXPECT_EQ(hero.gold_deposited, 0);
    EXPECT_EQ(hero.xp, 0);

    hero.gold = 250;
    hero.xp = 180;
    // The whole purse is converted one for one, 180 + 250 = 430 experience, and the return value
    // is the amount given.
    EXPECT_EQ(hero.deposit_gold_at_temple(), 250);
    EXPECT_EQ(hero.gold, 0);
    EXPECT_EQ(hero.gold_deposited, 250);
    EXPECT_EQ(hero.xp, 430);
    // 430 passes two thresholds but a sacrifice gives one level.
    EXPECT_EQ(hero.level, 2);
}

TEST(PlayerTest, EveryFifthKillRaisesSkill) {
    Player hero;
    for (int64_t kill = 1; kill <= 15; ++kill) {
        int64_t before = hero.battle_skill;
        hero.record_kill();
        EXPECT_EQ(hero.monsters_slain, kill);
        EXPECT_EQ(hero.battle_skill - before, kill % 5 == 0 ? 1 : 0) << "kill " << kill;
    }
}

TEST(PlayerTest, SpellsSpendOneChargeAndSetTheirEffect) {
    // Pointers to members let the same steps run on each spell's cast method, charge counter and
    // effect flag. A new spell needs a row here, and its flag belongs in the combined check at the
    // end of the loop.
    struct Case {
        const char* name;
        bool (Player::*cast)();
        int64_t Player::*counter;
        bool Player::*effect;  // null: the spell leaves no effect behind
    };
    const Case cases[] = {
        {"shield", &Player::cast_shield, &Player::spell_shield, &Player::is_shielded},
        {"regeneration", &Player::cast_regeneration, &Player::spell_regeneration,
         &Player::is_regenerating},
        {"teleport", &Player::cast_teleport, &Player::spell_teleport, nullptr},
        {"invisibility", &Player::cast_invisibility, &Player::spell_invisibility,
         &Player::is_invisible},
        {"light", &Player::cast_light, &Player::spell_light, &Player::has_light},
        {"drift", &Player::cast_drift, &Player::spell_drift, &Player::has_drift},
    };
    for (const Case& c : cases) {
        Player hero;
        EXPECT_FALSE((hero.*c.cast)()) << c.name;
        if (c.effect != nullptr) {
            EXPECT_FALSE(hero.*c.effect) << c.name;
        }
        hero.*c.counter = 1;
        EXPECT_EQ(hero.get_total_spell_count(), 1);
        EXPECT_TRUE((hero.*c.cast)()) << c.name;
        EXPECT_EQ(hero.*c.counter, 0) << c.name;
        if (c.effect != nullptr) {
            EXPECT_TRUE(hero.*c.effect) << c.name;
        }
        // Some flag must be on exactly when the row names one. For teleport, which names none,
        // this catches a cast that sets an unrelated flag.
        const bool effects = hero.is_shielded || hero.is_regenerating || hero.is_invisible ||
                             hero.has_light || hero.has_drift;
        EXPECT_EQ(effects, c.effect != nullptr) << c.name << " set another effect";
    }
}

TEST(PlayerTest, EndOfCombatDropsOnlyTheShield) {
    Player hero;
    hero.is_shielded = hero.is_invisible = hero.is_regenerating = true;
    hero.end_combat();
    EXPECT_FALSE(hero.is_shielded);
    EXPECT_TRUE(hero.is_invisible);
    EXPECT_TRUE(hero.is_regenerating);
    // Invisibility outlasts the end of a fight but not the hero's own attack.
    hero.attack();
    EXPECT_FALSE(hero.is_invisible);
}

TEST(PlayerTest, BeaconAndItemTotals) {
    Player hero;
    EXPECT_FALSE(hero.has_beacon());
    hero.place_beacon(4, {7, 9});
    EXPECT_TRUE(hero.has_beacon());
    EXPECT_EQ(hero.beacon_pos, (GridPos{7, 9}));
    hero.healing_potions = 2;
    hero.magic_maps = 3;
    EXPECT_EQ(hero.get_total_item_count(), 5);
}

// A hero whose every stored field differs from the defaults.
Player distinctive_hero() {
    // A new stored field has to be given a non-default value here too; otherwise the save tests
    // cannot tell whether it was stored or left at its default.
    Player hero;
    hero.pos = {12, 7};
    hero.dungeon_level = 9;
    hero.hp = -3;
    hero.max_hp = 44;
    hero.battle_skill = 23;
    hero.xp = 3210;
    hero.level = 5;
    hero.xp_to_next_level = 3200;
    hero.monsters_slain = 41;
    hero.gold = 130;
    hero.gold_capacity = 300;
    hero.gold_deposited = 2900;
    hero.healing_potions = 3;
    hero.magic_sacks = 2;
    hero.magic_maps = 4;
    hero.enchanted_weapons = 5;
    hero.spell_shield = 6;
    hero.spell_regeneration = 7;
    hero.spell_teleport = 8;
    hero.spell_invisibility = 9;
    hero.spell_light = 10;
    hero.spell_drift = 11;
    hero.has_sword_of_korvalen = true;
    hero.beacon_pos = {3, 4};
    hero.beacon_level = 6;
    return hero;
}

void expect_same_stored_fields(const Player& a, const Player& b) {
    // Comparing records covers exactly what is saved. Spell effects are not in the record, so a
    // difference in them goes unnoticed here and has to be checked separately.
    EXPECT_EQ(a.to_save_data(), b.to_save_data());
}

TEST(PlayerSaveTest, RoundTripKeepsAllStoredValuesAndClearsEffects) {
    Player hero = distinctive_hero();
    hero.is_shielded = hero.is_invisible = hero.is_regenerating = true;
    hero.has_light = hero.has_drift = true;
    json record = hero.to_save_data();
    // The two positions take two members each, so 25 fields make 27 members. Adding a stored field
    // changes this number.
    ASSERT_EQ(record.size(), 27U);

    // Through text, as the save file carries it.
    Player restored;
    // With an effect already on, the later check proves that loading turns it off.
    restored.is_invisible = true;
    ASSERT_TRUE(restored.load_from_save_data(json::parse(record.dump())));
    expect_same_stored_fields(restored, hero);
    EXPECT_EQ(restored.pos, hero.pos);
    EXPECT_EQ(restored.beacon_pos, hero.beacon_pos);
    EXPECT_FALSE(restored.is_shielded || restored.is_invisible || restored.is_regenerating ||
                 restored.has_light || restored.has_drift);
}

TEST(PlayerSaveTest, RecordKeysAreTheStoredFieldNames) {
    json record = Player{}.to_save_data();
    // These names are the lookup keys in existing saves. Since a missing key reads as the default,
    // renaming one would silently reset that field when an older save is loaded.
    const char* keys[] = {"pos_x",
                          "pos_y",
                          "dungeon_level",
                          "hp",
                          "max_hp",
                          "battle_skill",
                          "xp",
                          "level",
                          "xp_to_next_level",
                          "monsters_slain",
                          "gold",
                          "gold_capacity",
                          "gold_deposited",
                          "healing_potions",
                          "magic_sacks",
                          "magic_maps",
                          "enchanted_weapons",
                          "spell_shield",
                          "spell_regeneration",
                          "spell_teleport",
                          "spell_invisibility",
                          "spell_light",
                          "spell_drift",
                          "has_sword_of_korvalen",
                          "beacon_pos_x",
                          "beacon_pos_y",
                          "beacon_level"};
    for (const char* key : keys)
        EXPECT_TRUE(record.contains(key)) << key;
    EXPECT_TRUE(record["has_sword_of_korvalen"].is_boolean());
    EXPECT_EQ(record["beacon_level"], -1);
}

TEST(PlayerSaveTest, EmptyRecordGivesTheNewGameHero) {
    Player hero = distinctive_hero();
    // Missing members go back to their defaults; values the hero held before the load do not
    // survive.
    ASSERT_TRUE(hero.load_from_save_data(json::object()));
    expect_same_stored_fields(hero, Player{});
    EXPECT_EQ(hero.beacon_pos, NO_POS);
}

TEST(PlayerSaveTest, MalformedValuesTakeDefaultsOrAreClamped) {
    struct Case {
        const char* record;
        bool usable;
        int64_t hp, dungeon_level, gold;
        bool sword;
    };
    // Reals are cut toward zero (7.9 to 7, -4.6 to -4) and numbers beyond the limit are clamped to
    // it. Text, null, booleans and containers in a number's place give the default, and the sword
    // flag takes a JSON boolean but not 1 or "yes". A dungeon level below 1 becomes 1, while 23
    // passes unchanged.
    const Case cases[] = {
        {R"({"hp": 7.9, "gold": -4.6})", true, 7, 1, -4, false},
        {R"({"hp": "12", "gold": null, "has_sword_of_korvalen": 1})", true, 16, 1, 0, false},
        {R"({"hp": true, "has_sword_of_korvalen": "yes"})", true, 16, 1, 0, false},
        {R"({"hp": [5], "gold": {"x": 1}, "dungeon_level": 4})", true, 16, 4, 0, false},
        {R"({"dungeon_level": 0, "has_sword_of_korvalen": true})", true, 16, 1, 0, true},
        {R"({"dungeon_level": -7})", true, 16, 1, 0, false},
        {R"({"dungeon_level": 23})", true, 16, 23, 0, false},
        {R"({"gold": 18446744073709551615})", true, 16, 1, SaveRecord::LIMIT, false},
        {R"({"gold": -9223372036854775808})", true, 16, 1, -SaveRecord::LIMIT, false},
        {R"({"hp": 1e300, "gold": -1e300})", true, SaveRecord::LIMIT, 1, -SaveRecord::LIMIT, false},
        {R"([1, 2, 3])", false, 16, 1, 0, false},
        {R"("player")", false, 16, 1, 0, false},
        {R"(null)", false, 16, 1, 0, false},
        {R"(42)", false, 16, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Starting from changed values shows that a refused record also resets the hero: hit
        // points go from -3 to 16 even when the call returns false.
        Player hero = distinctive_hero();
        EXPECT_EQ(hero.load_from_save_data(json::parse(c.record)), c.usable) << c.record;
        EXPECT_EQ(hero.hp, c.hp) << c.record;
        EXPECT_EQ(hero.dungeon_level, c.dungeon_level) << c.record;
        EXPECT_EQ(hero.gold, c.gold) << c.record;
        EXPECT_EQ(hero.has_sword_of_korvalen, c.sword) << c.record;
        EXPECT_EQ(hero.max_hp, 16) << c.record;
    }
}

TEST(PlayerSaveTest, NotANumberReadsAsTheDefault) {
    // Built in memory because JSON text has no form for NaN. The bad member falls back alone and
    // xp is still read.
    json record = {{"hp", std::numeric_limits<double>::quiet_NaN()}, {"xp", 5}};
    Player hero;
    ASSERT_TRUE(hero.load_from_save_data(record));
    EXPECT_EQ(hero.hp, 16);
    EXPECT_EQ(hero.xp, 5);
}

}  // namespace
