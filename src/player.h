#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "game_config.h"

// Tolerant readers for the fields of a save record. A value that is missing or of the wrong
// JSON type gives the fallback; reals are truncated toward zero; every integer is clamped to
// [-LIMIT, LIMIT], far beyond any value of play, so the rules' sums and doublings on a loaded
// value cannot overflow.
namespace SaveRecord {

inline constexpr int64_t LIMIT = 1'000'000'000'000'000;  // 10^15

int64_t read_int(const nlohmann::json& record, const char* key, int64_t fallback);
// As read_int, then clamped to [low, high].
int64_t read_int_in(const nlohmann::json& record, const char* key, int64_t fallback, int64_t low,
                    int64_t high);
bool read_bool(const nlohmann::json& record, const char* key, bool fallback);

}  // namespace SaveRecord

// The hero: statistics, belongings, spell charges and active effects.
class Player {
  public:
    static constexpr int64_t STARTING_HP = 16;
    static constexpr int64_t STARTING_BATTLE_SKILL = 10;
    static constexpr int64_t FIRST_LEVEL_XP = 200;
    static constexpr int64_t STARTING_GOLD_CAPACITY = 100;
    static constexpr int64_t MAGIC_SACK_CAPACITY = 100;
    static constexpr int64_t LEVEL_UP_MAX_HP = 4;
    static constexpr int64_t KILLS_PER_SKILL_POINT = 5;

    GridPos pos{0, 0};
    int64_t dungeon_level = 1;
    int64_t hp = STARTING_HP;
    int64_t max_hp = STARTING_HP;
    int64_t battle_skill = STARTING_BATTLE_SKILL;
    int64_t xp = 0;
    int64_t level = 1;
    int64_t xp_to_next_level = FIRST_LEVEL_XP;
    int64_t monsters_slain = 0;
    int64_t gold = 0;
    int64_t gold_capacity = STARTING_GOLD_CAPACITY;
    int64_t gold_deposited = 0;
    int64_t healing_potions = 0;
    int64_t magic_sacks = 0;
    int64_t magic_maps = 0;
    int64_t enchanted_weapons = 0;
    int64_t spell_shield = 0;
    int64_t spell_regeneration = 0;
    int64_t spell_teleport = 0;
    int64_t spell_invisibility = 0;
    int64_t spell_light = 0;
    int64_t spell_drift = 0;
    bool is_shielded = false;
    bool is_invisible = false;
    bool is_regenerating = false;
    bool has_light = false;
    bool has_drift = false;
    bool has_sword_of_korvalen = false;
    GridPos beacon_pos = NO_POS;
    int64_t beacon_level = -1;

    // Whether the hero is dead; a potion is drunk by itself when a blow would kill.
    bool take_damage(int64_t amount);
    void heal(int64_t amount);
    bool use_healing_potion();
    // Whether a level was gained (at most one per call).
    bool gain_xp(int64_t amount);
    void level_up();
    // The gold actually taken, never more than the free carrying space.
    int64_t add_gold(int64_t amount);
    void add_magic_sack();
    int64_t deposit_gold_at_temple();
    bool can_carry_more_gold() const { return gold < gold_capacity; }
    int64_t gold_space_remaining() const { return gold_capacity - gold; }

    // Each spends one charge and reports whether it could.
    bool cast_shield();
    bool cast_regeneration();
    bool cast_teleport();
    bool cast_invisibility();
    bool cast_light();
    bool cast_drift();

    void record_kill();
    void end_combat() { is_shielded = false; }
    void attack() { is_invisible = false; }
    void place_beacon(int64_t lvl, GridPos position);
    bool has_beacon() const { return beacon_level != -1; }
    int64_t get_total_spell_count() const;
    int64_t get_total_item_count() const { return healing_potions + magic_maps; }

    nlohmann::json to_save_data() const;
    // Overwrites every field: stored ones from the record (defaults where missing or
    // malformed), the effect flags false. Returns false when the record is not an object;
    // the hero then holds the defaults of a new game.
    bool load_from_save_data(const nlohmann::json& data);
};
