#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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

struct SpawnRange {
    int64_t min_level;
    int64_t max_level;
};

// Everything that makes one kind of monster: a new kind is one more row (and its sprite in
// tools/sprites/monsters.txt, drawn into assets/ by `make assets`).
struct EnemyKind {
    EnemyType type;
    const char* name;    // in messages and on the instructions page
    const char* letter;  // drawn on the map when the sprite is missing
    int64_t base_hp;
    int64_t base_skill;
    int64_t base_xp;
    SpawnRange depths;  // where the kind is made, both ends included
    int64_t sight_range;
    const char* sprite;       // assets/<sprite>.png
    const char* description;  // a few words under its picture on the instructions page
};

// One row per kind, in EnemyType order.
inline constexpr auto ENEMY_DATA = std::to_array<EnemyKind>({
    {EnemyType::SLIME, "Slime", "s", 10, 6, 10, {1, 5}, 3, "slime", "oozes, slow to hurt"},
    {EnemyType::SPIDER, "Spider", "x", 8, 8, 15, {1, 7}, 3, "spider", "quick, fragile"},
    {EnemyType::GOBLIN, "Goblin", "g", 12, 9, 20, {2, 8}, 3, "goblin", "sly and greedy"},
    {EnemyType::ORC, "Orc", "o", 16, 10, 30, {3, 10}, 3, "orc", "a brute with an axe"},
    {EnemyType::SKELETON, "Skeleton", "k", 14, 11, 35, {4, 12}, 3, "skeleton", "restless bones"},
    {EnemyType::OGRE, "Ogre", "O", 24, 11, 50, {6, 14}, 3, "ogre", "huge, hard to fell"},
    {EnemyType::GARGOYLE, "Gargoyle", "G", 18, 13, 60, {8, 16}, 3, "gargoyle", "living stone"},
    {EnemyType::WEREBEAR, "Werebear", "W", 28, 14, 80, {10, 18}, 3, "werebear", "claws and fury"},
    {EnemyType::WRAITH, "Wraith", "w", 16, 16, 100, {12, 20}, 3, "wraith", "a cold shade"},
    {EnemyType::ASSASSIN,
     "Assassin",
     "A",
     12,
     18,
     120,
     {14, 20},
     5,
     "assassin",
     "sees you from afar"},
    {EnemyType::WIZARD, "Wizard", "Z", 14, 17, 150, {16, 20}, 3, "wizard", "deadly skill"},
});

inline constexpr int64_t ENEMY_TYPE_COUNT = static_cast<int64_t>(ENEMY_DATA.size());

// Each row stands at its kind's number, which is what a save stores.
consteval bool rows_follow_the_kinds() {
    for (size_t i = 0; i < ENEMY_DATA.size(); ++i) {
        if (static_cast<size_t>(ENEMY_DATA[i].type) != i)
            return false;
    }
    return true;
}
static_assert(rows_follow_the_kinds(), "ENEMY_DATA must list the kinds in EnemyType order");

// Every depth of the dungeon makes at least one kind.
consteval bool every_depth_has_a_kind() {
    for (int64_t depth = 1; depth <= 20; ++depth) {
        bool found = false;
        for (const EnemyKind& kind : ENEMY_DATA)
            found = found || (depth >= kind.depths.min_level && depth <= kind.depths.max_level);
        if (!found)
            return false;
    }
    return true;
}
static_assert(every_depth_has_a_kind(), "a depth without monsters");

// The map tells kinds apart by their letters.
consteval bool letters_are_distinct() {
    for (size_t i = 0; i < ENEMY_DATA.size(); ++i) {
        for (size_t j = i + 1; j < ENEMY_DATA.size(); ++j) {
            if (std::string_view(ENEMY_DATA[i].letter) == std::string_view(ENEMY_DATA[j].letter))
                return false;
        }
    }
    return true;
}
static_assert(letters_are_distinct(), "two kinds share a letter");

class Enemy {
  public:
    static constexpr int64_t SIGHT_RANGE = 3;
    static constexpr int64_t ASSASSIN_SIGHT_RANGE =
        ENEMY_DATA[static_cast<size_t>(EnemyType::ASSASSIN)].sight_range;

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
