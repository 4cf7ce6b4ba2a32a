#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game_config.h"

// The kinds of monster; the number is what a save stores.
enum class EnemyType : int64_t {
    SLIME = 0,
    SPIDER = 1,
    GOBLIN = 2,
    ORC = 3,
    SKELETON = 4,
    OGRE = 5,
    GARGOYLE = 6,
    WEREBEAR = 7,
    WRAITH = 8,
    ASSASSIN = 9,
    WIZARD = 10,
};

inline constexpr int64_t ENEMY_TYPE_COUNT = 11;

struct EnemyStats {
    const char* name;
    int64_t base_hp;
    int64_t base_skill;
    int64_t base_xp;
    const char* letter;
};

// Base statistics, indexed by EnemyType.
inline constexpr std::array<EnemyStats, ENEMY_TYPE_COUNT> ENEMY_DATA{{
    {"Slime", 10, 6, 10, "s"},
    {"Spider", 8, 8, 15, "x"},
    {"Goblin", 12, 9, 20, "g"},
    {"Orc", 16, 10, 30, "o"},
    {"Skeleton", 14, 11, 35, "k"},
    {"Ogre", 24, 11, 50, "O"},
    {"Gargoyle", 18, 13, 60, "G"},
    {"Werebear", 28, 14, 80, "W"},
    {"Wraith", 16, 16, 100, "w"},
    {"Assassin", 12, 18, 120, "A"},
    {"Wizard", 14, 17, 150, "Z"},
}};

struct SpawnRange {
    int64_t min_level;
    int64_t max_level;
};

// The depths at which each kind is made, both ends included; indexed by EnemyType.
inline constexpr std::array<SpawnRange, ENEMY_TYPE_COUNT> SPAWN_LEVELS{{
    {1, 5},
    {1, 7},
    {2, 8},
    {3, 10},
    {4, 12},
    {6, 14},
    {8, 16},
    {10, 18},
    {12, 20},
    {14, 20},
    {16, 20},
}};

class Enemy {
  public:
    static constexpr int64_t SIGHT_RANGE = 3;
    static constexpr int64_t ASSASSIN_SIGHT_RANGE = 5;

    // Scales the kind's statistics to the depth and to how far the hero exceeds a hero
    // expected at that depth; draws the gold (one draw).
    explicit Enemy(EnemyType enemy_type, int64_t dungeon_level = 1,
                   int64_t player_battle_skill = 10, int64_t player_max_hp = 16);

    EnemyType type;
    std::string display_name;
    std::string display_char;
    GridPos pos{0, 0};
    int64_t hp = 0;
    int64_t max_hp = 0;
    int64_t battle_skill = 0;
    int64_t xp_value = 0;
    int64_t gold_drop = 0;
    bool is_alive = true;
    bool is_aware = false;
    int64_t spawn_level = 1;
    int64_t sight_range = SIGHT_RANGE;

    // Whether the monster died; hit points never fall below 0.
    bool take_damage(int64_t amount);
    void heal(int64_t amount);
    void become_aware() { is_aware = true; }
    void lose_awareness() { is_aware = false; }
    std::string get_stat_summary() const;

    // The kinds made at this depth, in EnemyType order.
    static std::vector<EnemyType> get_spawnable_types(int64_t dungeon_level);
    // Draws the kind (none when the depth has no kinds: a Slime), then the gold.
    static Enemy create_random(int64_t dungeon_level, int64_t player_battle_skill = 10,
                               int64_t player_max_hp = 16);

    nlohmann::json to_save_data() const;
    // None for a record that is not an object or names no known kind. Makes the
    // construction's gold draw.
    static std::optional<Enemy> from_save_data(const nlohmann::json& data);
};
