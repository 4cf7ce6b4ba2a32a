/*
 * Turns the rows of ENEMY_DATA into living monsters and carries them to and from save records. A
 * new monster starts as its kind's row, is scaled once in the constructor by depth and by the
 * hero's strength, and then changes through damage, healing and awareness. create_random chooses
 * the kind and leaves the scaling and the gold to the constructor. from_save_data goes through the
 * same constructor and then lays the saved values over the result. Both paths draw from the shared
 * rng(), so the number and order of draws matter to whoever seeded it.
 */
#include "enemy.h"

#include <algorithm>

#include "platform/random.h"
#include "player.h"

namespace {

// Indexes without a range check: the table's row order is asserted in the header, and
// from_save_data rejects unknown kind numbers before they are cast.
const EnemyKind& stats_of(EnemyType type) {
    return ENEMY_DATA[static_cast<size_t>(type)];
}

}  // namespace

Enemy::Enemy(EnemyType enemy_type, int64_t dungeon_level, int64_t player_battle_skill,
             int64_t player_max_hp)
    : type(enemy_type),
      display_name(stats_of(enemy_type).name),
      display_char(stats_of(enemy_type).letter),
      spawn_level(dungeon_level) {
    const EnemyKind& base = stats_of(enemy_type);
    const int64_t depth = dungeon_level;
    // Depth 1 gives 1.0 and each further depth adds a tenth, so depth 5 gives 1.4 and a Goblin's
    // 12 base hit points become 16 after truncation.
    double depth_multiplier = 1.0 + static_cast<double>(depth - 1) * 0.1;

    // The hero a player is expected to have reached at this depth.
    int64_t expected_skill = 10 + (depth - 1);
    int64_t expected_hp = 16 + 4 * (depth - 1);
    // The floor of 1 on the divisor matters only for depths far below 1, where the expected values
    // would reach 0 or less.
    double skill_ratio = static_cast<double>(player_battle_skill) /
                         static_cast<double>(std::max<int64_t>(expected_skill, 1));
    double hp_ratio =
        static_cast<double>(player_max_hp) / static_cast<double>(std::max<int64_t>(expected_hp, 1));
    // Only a hero ahead of the expectation makes monsters stronger.
    double power = std::max(0.0, ((skill_ratio + hp_ratio) / 2.0 - 1.0) * 0.5);
    // With skill 15 and 24 hit points at depth 1 both ratios are 1.5, so power is 0.25 and total
    // 1.25: a Slime gets 12 hit points, skill 7 and 12 experience.
    double total = depth_multiplier + power;

    max_hp = static_cast<int64_t>(static_cast<double>(base.base_hp) * total);
    battle_skill = static_cast<int64_t>(static_cast<double>(base.base_skill) * total);
    xp_value = static_cast<int64_t>(static_cast<double>(base.base_xp) * total);
    hp = max_hp;

    int64_t gold_roll = rng().range_int(5, 15);
    // Gold grows with depth by addition and only power multiplies it; in the example above a roll
    // of 5 to 15 becomes 8 to 21.
    gold_drop = static_cast<int64_t>(static_cast<double>(gold_roll + 2 * depth) * (1.0 + power));

    sight_range = base.sight_range;
}

bool Enemy::take_damage(int64_t amount) {
    hp -= amount;
    if (hp > 0)
        return false;
    hp = 0;
    is_alive = false;
    return true;
}

// Capped at max_hp. is_alive is left alone, so healing does not bring a dead monster back.
void Enemy::heal(int64_t amount) {
    hp = std::min(hp + amount, max_hp);
}

std::string Enemy::get_stat_summary() const {
    return display_name + " (HP: " + std::to_string(hp) + "/" + std::to_string(max_hp) +
           ", Skill: " + std::to_string(battle_skill) + ", XP: " + std::to_string(xp_value) + ")";
}

// Depth 1 yields Slime and Spider, depth 20 Wraith, Assassin and Wizard. The order feeds the draw
// in create_random, so reordering changes which monster a seed gives.
std::vector<EnemyType> Enemy::get_spawnable_types(int64_t dungeon_level) {
    std::vector<EnemyType> types;
    for (int64_t kind = 0; kind < ENEMY_TYPE_COUNT; ++kind) {
        const SpawnRange& range = ENEMY_DATA[static_cast<size_t>(kind)].depths;
        if (dungeon_level >= range.min_level && dungeon_level <= range.max_level)
            types.push_back(static_cast<EnemyType>(kind));
    }
    return types;
}

Enemy Enemy::create_random(int64_t dungeon_level, int64_t player_battle_skill,
                           int64_t player_max_hp) {
    std::vector<EnemyType> types = get_spawnable_types(dungeon_level);
    EnemyType kind = types.empty() ? EnemyType::SLIME : rng().element(types);
    return Enemy(kind, dungeon_level, player_battle_skill, player_max_hp);
}

nlohmann::json Enemy::to_save_data() const {
    return nlohmann::json{
        {"type", static_cast<int64_t>(type)},
        {"pos_x", pos.x},
        {"pos_y", pos.y},
        {"hp", hp},
        {"max_hp", max_hp},
        {"battle_skill", battle_skill},
        {"xp_value", xp_value},
        {"gold_drop", gold_drop},
        {"is_alive", is_alive},
        {"is_aware", is_aware},
        {"spawn_level", spawn_level},
        {"sight_range", sight_range},
    };
}

std::optional<Enemy> Enemy::from_save_data(const nlohmann::json& data) {
    using SaveRecord::read_bool;
    using SaveRecord::read_int;
    if (!data.is_object())
        return std::nullopt;
    // A kind number we do not know: not clamped, since any substitute would be a guess.
    int64_t kind = read_int(data, "type", 0);
    if (kind < 0 || kind >= ENEMY_TYPE_COUNT)
        return std::nullopt;
    // Depths start at 1; the upper bound keeps the scaling inside the integers.
    int64_t depth = SaveRecord::read_int_in(data, "spawn_level", 1, 1, SaveRecord::LIMIT);

    // Built with the default hero, who is never ahead at depth 1 or deeper, so power is 0 and
    // fields absent from the record fall back to values scaled by depth alone. Name and letter are
    // not saved; they come from the kind here.
    Enemy enemy(static_cast<EnemyType>(kind), depth);
    enemy.pos = {read_int(data, "pos_x", 0), read_int(data, "pos_y", 0)};
    enemy.hp = SaveRecord::read_int_in(data, "hp", enemy.max_hp, 0, SaveRecord::LIMIT);
    enemy.max_hp = read_int(data, "max_hp", enemy.max_hp);
    enemy.battle_skill = read_int(data, "battle_skill", enemy.battle_skill);
    enemy.xp_value = read_int(data, "xp_value", enemy.xp_value);
    enemy.gold_drop = read_int(data, "gold_drop", enemy.gold_drop);
    enemy.is_alive = read_bool(data, "is_alive", true);
    enemy.is_aware = read_bool(data, "is_aware", false);
    enemy.sight_range = read_int(data, "sight_range", enemy.sight_range);
    return enemy;
}
