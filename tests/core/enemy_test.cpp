/*
 * Checks how monsters are built from kind, depth and hero strength, how they take damage and heal,
 * and how they survive saving and loading. Building a monster draws its gold from the shared
 * generator behind rng(), so tests that predict gold copy that generator first and replay the same
 * draws on the copy. That makes the order and number of draws part of what is tested, not only the
 * results. The save tests compare whole records through to_save_data(), so one comparison covers
 * every stored value.
 */
#include "enemy.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/random.h"
#include "player.h"

namespace {

using nlohmann::json;

TEST(EnemyTest, StatisticsScaleWithDepthAndHeroStrength) {
    struct Case {
        EnemyType type;
        int64_t depth, hero_skill, hero_max_hp;
        int64_t hp, skill, xp;
    };
    // The rows fit an expected hero of skill 9 + depth and 12 + 4 x depth hit points, and
    // statistics that grow by a tenth of their base per depth below the first, fractions dropped.
    // P adds a quarter of each relative excess: skill 12 against 10 and 20 hit points against 16
    // give (0.2 + 0.25) / 4 = 0.1125, so a slime's 10 hit points become 11.125, stored as 11.
    const Case cases[] = {
        // Heroes exactly at the expectation of their depth.
        {EnemyType::SLIME, 1, 10, 16, 10, 6, 10},
        {EnemyType::SLIME, 5, 14, 32, 14, 8, 14},
        {EnemyType::ORC, 3, 12, 24, 19, 12, 36},
        {EnemyType::OGRE, 14, 23, 68, 55, 25, 114},  // 50 x 2.3 falls just short of 115
        {EnemyType::WRAITH, 20, 29, 92, 46, 46, 290},
        {EnemyType::WIZARD, 20, 29, 92, 40, 49, 435},
        // A stronger hero: P = 0.1125.
        {EnemyType::SLIME, 1, 12, 20, 11, 6, 11},
        // Twice the expectation in both: P = 0.5.
        {EnemyType::GOBLIN, 1, 20, 32, 18, 13, 30},
        // A weaker hero never makes monsters weaker than the depth alone.
        {EnemyType::ORC, 10, 5, 10, 30, 19, 57},
    };
    for (const Case& c : cases) {
        Enemy enemy(c.type, c.depth, c.hero_skill, c.hero_max_hp);
        SCOPED_TRACE(enemy.display_name + " at depth " + std::to_string(c.depth));
        EXPECT_EQ(enemy.max_hp, c.hp);
        EXPECT_EQ(enemy.hp, c.hp);
        EXPECT_EQ(enemy.battle_skill, c.skill);
        EXPECT_EQ(enemy.xp_value, c.xp);
        EXPECT_EQ(enemy.spawn_level, c.depth);
        EXPECT_TRUE(enemy.is_alive);
        EXPECT_FALSE(enemy.is_aware);
    }
}

TEST(EnemyTest, NamesLettersAndSightFollowTheKind) {
    // Indexed by the numeric value of the kind, so the letters must stay in enum order and a new
    // kind needs one here. Case matters: 'o' is the orc and 'O' the ogre.
    const char* letters = "sxgokOGWwAZ";
    for (int64_t kind = 0; kind < ENEMY_TYPE_COUNT; ++kind) {
        for (int64_t depth : {1, 20}) {
            Enemy enemy(static_cast<EnemyType>(kind), depth);
            EXPECT_EQ(enemy.display_char, std::string(1, letters[kind]));
            EXPECT_EQ(enemy.display_name, ENEMY_DATA[static_cast<size_t>(kind)].name);
            // Kind 9 is the assassin, the one kind that sees 5 cells instead of 3.
            EXPECT_EQ(enemy.sight_range, kind == 9 ? 5 : 3) << enemy.display_name;
        }
    }
}

TEST(EnemyTest, GoldIsOneDrawScaledByDepthAndPower) {
    rng().seed(5);
    // A copy, not a reference: drawing from replay leaves the shared generator where it was.
    Random replay = rng();
    Enemy plain(EnemyType::SLIME, 1);
    EXPECT_EQ(plain.gold_drop, replay.range_int(5, 15) + 2);
    Enemy strong(EnemyType::GOBLIN, 1, 20, 32);  // P = 0.5
    // The second draw of replay matches the second monster built, so the two must stay in step.
    // The depth bonus is added before scaling and the fraction is cut: a draw of 6 gives (6 + 2) x
    // 1.5 = 12.
    EXPECT_EQ(strong.gold_drop, static_cast<int64_t>((replay.range_int(5, 15) + 2) * 1.5));
    EXPECT_EQ(rng().next_u32(), replay.next_u32()) << "construction drew more than once";

    for (int i = 0; i < 200; ++i) {
        // At depth 1 the bonus is 2, so draws of 5 to 15 give 7 to 17.
        int64_t gold = Enemy(EnemyType::SPIDER, 1).gold_drop;
        ASSERT_GE(gold, 7);
        ASSERT_LE(gold, 17);
    }
}

TEST(EnemyTest, DamageKillsAtZeroAndHealingStopsAtMaximum) {
    Enemy enemy(EnemyType::SLIME);
    enemy.hp = 7;
    EXPECT_FALSE(enemy.take_damage(6));
    EXPECT_EQ(enemy.hp, 1);
    EXPECT_TRUE(enemy.is_alive);
    enemy.heal(100);
    EXPECT_EQ(enemy.hp, 10);
    EXPECT_TRUE(enemy.take_damage(100));
    EXPECT_EQ(enemy.hp, 0);
    EXPECT_FALSE(enemy.is_alive);

    // Damage equal to the remaining hit points already kills.
    Enemy exact(EnemyType::SLIME);
    EXPECT_TRUE(exact.take_damage(10));
    EXPECT_EQ(exact.hp, 0);
}

TEST(EnemyTest, AwarenessAndSummary) {
    Enemy enemy(EnemyType::ORC, 3, 12, 24);
    enemy.become_aware();
    EXPECT_TRUE(enemy.is_aware);
    enemy.lose_awareness();
    EXPECT_FALSE(enemy.is_aware);
    enemy.hp = 5;
    EXPECT_EQ(enemy.get_stat_summary(), "Orc (HP: 5/19, Skill: 12, XP: 36)");
}

TEST(EnemyTest, SpawnableKindsByDepth) {
    using T = EnemyType;
    struct Case {
        int64_t depth;
        std::vector<EnemyType> kinds;
    };
    // Vectors are compared, so the order of the kinds counts as well as their presence. Depths
    // outside 1 to 20 give an empty list.
    const Case cases[] = {
        {0, {}},
        {1, {T::SLIME, T::SPIDER}},
        {2, {T::SLIME, T::SPIDER, T::GOBLIN}},
        {5, {T::SLIME, T::SPIDER, T::GOBLIN, T::ORC, T::SKELETON}},
        {9, {T::ORC, T::SKELETON, T::OGRE, T::GARGOYLE}},
        {14, {T::OGRE, T::GARGOYLE, T::WEREBEAR, T::WRAITH, T::ASSASSIN}},
        {16, {T::GARGOYLE, T::WEREBEAR, T::WRAITH, T::ASSASSIN, T::WIZARD}},
        {20, {T::WRAITH, T::ASSASSIN, T::WIZARD}},
        {21, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enemy::get_spawnable_types(c.depth), c.kinds) << "depth " << c.depth;
    for (int64_t depth = 1; depth <= 20; ++depth)
        EXPECT_GE(Enemy::get_spawnable_types(depth).size(), 2U) << "depth " << depth;
}

TEST(EnemyTest, CreateRandomDrawsKindThenGold) {
    for (uint64_t seed : {1ULL, 2ULL, 99ULL, 123456ULL}) {
        for (int64_t depth : {1, 9, 20}) {
            rng().seed(seed);
            Random replay = rng();
            Enemy made = Enemy::create_random(depth, 14, 30);
            // Keeps the state that create_random left behind, because rng() is overwritten below
            // to build the expected monster.
            Random after = rng();

            EnemyType kind = replay.element(Enemy::get_spawnable_types(depth));
            rng() = replay;  // the gold comes from the draw right after the kind
            Enemy expected(kind, depth, 14, 30);
            EXPECT_EQ(made.to_save_data(), expected.to_save_data()) << seed << "/" << depth;
            EXPECT_EQ(rng().next_u32(), after.next_u32()) << "more than two draws";
        }
    }
}

TEST(EnemyTest, CreateRandomBeyondTheDepthsMakesASlimeWithOneDraw) {
    rng().seed(8);
    Random replay = rng();
    // With no kinds to choose from at depth 21, no draw is spent on the kind; the only one is for
    // gold, with a bonus of 2 x 21 = 42.
    Enemy enemy = Enemy::create_random(21);
    EXPECT_EQ(enemy.type, EnemyType::SLIME);
    EXPECT_EQ(enemy.spawn_level, 21);
    EXPECT_EQ(enemy.gold_drop, replay.range_int(5, 15) + 42);
    EXPECT_EQ(rng().next_u32(), replay.next_u32());
}

// Each value set here differs from what the constructor gives, so one lost in saving would be
// rebuilt differently and show up. Being dead with 9 hit points also shows that the flag is
// stored, not worked out from hp.
Enemy distinctive_enemy() {
    Enemy enemy(EnemyType::ASSASSIN, 17, 30, 90);
    enemy.pos = {21, 11};
    enemy.hp = 9;
    enemy.max_hp = 41;
    enemy.battle_skill = 44;
    enemy.xp_value = 333;
    enemy.gold_drop = 77;
    enemy.is_alive = false;
    enemy.is_aware = true;
    enemy.sight_range = 6;
    return enemy;
}

TEST(EnemySaveTest, RoundTripKeepsAllTwelveValues) {
    Enemy enemy = distinctive_enemy();
    json record = enemy.to_save_data();
    ASSERT_EQ(record.size(), 12U);
    EXPECT_EQ(record["type"], 9);

    // Going through text and back covers the JSON form as well as the object in memory.
    std::optional<Enemy> restored = Enemy::from_save_data(json::parse(record.dump()));
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->to_save_data(), record);
    EXPECT_EQ(restored->type, EnemyType::ASSASSIN);
    EXPECT_EQ(restored->display_name, "Assassin");
    EXPECT_EQ(restored->display_char, "A");
    EXPECT_EQ(restored->pos, (GridPos{21, 11}));
}

TEST(EnemySaveTest, MissingValuesAreRebuiltFromKindAndDepth) {
    rng().seed(31);
    Random replay = rng();
    std::optional<Enemy> enemy = Enemy::from_save_data(json{{"type", 5}, {"spawn_level", 14}});
    ASSERT_TRUE(enemy.has_value());
    // Rewinds to the state before loading, so that the fresh monster gets the same gold draw as
    // the one rebuilt from the record.
    rng() = replay;
    Enemy fresh(EnemyType::OGRE, 14);
    EXPECT_EQ(enemy->to_save_data(), fresh.to_save_data());
    EXPECT_EQ(enemy->hp, enemy->max_hp);

    std::optional<Enemy> bare = Enemy::from_save_data(json::object());
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->type, EnemyType::SLIME);
    EXPECT_EQ(bare->spawn_level, 1);
    EXPECT_EQ(bare->max_hp, 10);
    EXPECT_TRUE(bare->is_alive);
    EXPECT_FALSE(bare->is_aware);
}

TEST(EnemySaveTest, MalformedRecords) {
    struct Case {
        const char* record;
        bool usable;
        EnemyType type;
        int64_t spawn_level, hp, pos_x;  // hp -1: not checked
        bool alive;
    };
    using T = EnemyType;
    // Fractions are cut (3.7 reads as kind 3), values of the wrong JSON type count as missing, and
    // low numbers are raised to their minimum, such as hp -6 to 0. A numeric kind outside 0 to 10
    // is not replaced by a default: it makes the whole record unusable, as does anything but an
    // object.
    const Case cases[] = {
        {R"({"type": 3.7, "spawn_level": 3.2, "hp": 4.9})", true, T::ORC, 3, 4, 0, true},
        {R"({"type": "3", "hp": "4", "pos_x": "2"})", true, T::SLIME, 1, 10, 0, true},
        {R"({"is_alive": 0, "pos_x": 8})", true, T::SLIME, 1, 10, 8, true},
        {R"({"is_alive": false, "hp": -6})", true, T::SLIME, 1, 0, 0, false},
        {R"({"spawn_level": -5})", true, T::SLIME, 1, 10, 0, true},
        {R"({"spawn_level": 1e300})", true, T::SLIME, SaveRecord::LIMIT, -1, 0, true},
        {R"({"type": true})", true, T::SLIME, 1, 10, 0, true},
        {R"({"type": 10, "pos_x": null})", true, T::WIZARD, 1, 14, 0, true},
        {R"({"type": 11})", false, T::SLIME, 0, 0, 0, false},
        {R"({"type": -1})", false, T::SLIME, 0, 0, 0, false},
        {R"({"type": 1e30})", false, T::SLIME, 0, 0, 0, false},
        {R"([0, 1, 2])", false, T::SLIME, 0, 0, 0, false},
        {R"("slime")", false, T::SLIME, 0, 0, 0, false},
        {R"(null)", false, T::SLIME, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::optional<Enemy> enemy = Enemy::from_save_data(json::parse(c.record));
        ASSERT_EQ(enemy.has_value(), c.usable) << c.record;
        // Refused records have no monster to compare; the remaining columns of their rows are only
        // filler.
        if (!enemy)
            continue;
        EXPECT_EQ(enemy->type, c.type) << c.record;
        EXPECT_EQ(enemy->spawn_level, c.spawn_level) << c.record;
        if (c.hp >= 0) {
            EXPECT_EQ(enemy->hp, c.hp) << c.record;
        }
        EXPECT_EQ(enemy->pos.x, c.pos_x) << c.record;
        EXPECT_EQ(enemy->is_alive, c.alive) << c.record;
    }
}

}  // namespace
