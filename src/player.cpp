/*
 * Applies the hero's rules for damage, healing, experience, gold, spells and the beacon, and turns
 * the hero into a JSON save record and back. Temple deposits feed gain_xp, which may raise the
 * level and so restore hit points. Loading reads each field through tolerant helpers, so a missing
 * or mistyped value falls back to a default instead of failing the load.
 */
#include "player.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace SaveRecord {

namespace {

// Null for a record that is not an object or lacks the key, so the readers need one test for both.
const nlohmann::json* member(const nlohmann::json& record, const char* key) {
    if (!record.is_object())
        return nullptr;
    auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

}  // namespace

int64_t read_int(const nlohmann::json& record, const char* key, int64_t fallback) {
    const nlohmann::json* it = member(record, key);
    if (it == nullptr || !it->is_number())
        return fallback;
    // Unsigned is tested first because the library counts unsigned values as integers too; reading
    // one above the signed range as int64_t would wrap to a negative number.
    if (it->is_number_unsigned()) {
        auto value = it->get<uint64_t>();
        return value > static_cast<uint64_t>(LIMIT) ? LIMIT : static_cast<int64_t>(value);
    }
    if (it->is_number_integer())
        return std::clamp(it->get<int64_t>(), -LIMIT, LIMIT);
    // Reals lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2. NaN is turned away
    // here because clamp would pass it through to a conversion with no defined result.
    double value = std::trunc(it->get<double>());
    if (std::isnan(value))
        return fallback;
    // Clamp before converting: an out-of-range real has no integer value.
    return static_cast<int64_t>(
        std::clamp(value, static_cast<double>(-LIMIT), static_cast<double>(LIMIT)));
}

// The fallback is clamped as well, so the result lies in low..high whatever the record holds; low
// must not exceed high.
int64_t read_int_in(const nlohmann::json& record, const char* key, int64_t fallback, int64_t low,
                    int64_t high) {
    return std::clamp(read_int(record, key, fallback), low, high);
}

bool read_bool(const nlohmann::json& record, const char* key, bool fallback) {
    const nlohmann::json* it = member(record, key);
    return it != nullptr && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace SaveRecord

namespace {

// Takes one charge and raises the effect flag, or changes nothing when none is left. Casting again
// while the effect is on still spends a charge.
bool spend_charge(int64_t& counter, bool* effect) {
    if (counter <= 0)
        return false;
    --counter;
    if (effect != nullptr)
        *effect = true;
    return true;
}

}  // namespace

// A killing blow drinks a potion at once: with 5 hp, one potion and 8 damage, hp falls to -3, then
// jumps to max_hp, and the result is false. True means the hero is dead.
bool Player::take_damage(int64_t amount) {
    hp -= amount;
    if (hp <= 0 && healing_potions > 0)
        use_healing_potion();
    return hp <= 0;
}

void Player::heal(int64_t amount) {
    hp = std::min(hp + amount, max_hp);
}

bool Player::use_healing_potion() {
    if (healing_potions <= 0)
        return false;
    --healing_potions;
    hp = max_hp;
    return true;
}

// xp is a running total that level_up leaves alone, so the threshold is compared with all
// experience so far. One call raises at most one level.
bool Player::gain_xp(int64_t amount) {
    xp += amount;
    if (xp < xp_to_next_level)
        return false;
    level_up();
    return true;
}

void Player::level_up() {
    ++level;
    xp_to_next_level *= 2;
    max_hp += LEVEL_UP_MAX_HP;
    hp = max_hp;
    battle_skill += rng().range_int(1, 2);
}

int64_t Player::add_gold(int64_t amount) {
    // With 90 of 100 gold, an offer of 25 takes 10 and the return value tells the caller so. Gold
    // already over capacity, or a negative amount, takes nothing rather than reducing the purse.
    int64_t space = std::max<int64_t>(gold_capacity - gold, 0);
    int64_t taken = std::max<int64_t>(std::min(amount, space), 0);
    gold += taken;
    return taken;
}

void Player::add_magic_sack() {
    ++magic_sacks;
    gold_capacity += MAGIC_SACK_CAPACITY;
}

int64_t Player::deposit_gold_at_temple() {
    if (gold <= 0)
        return 0;
    // Kept aside because gold is emptied before the amount is counted as experience, one point per
    // coin; this can raise a level.
    int64_t amount = gold;
    gold_deposited += amount;
    gold = 0;
    gain_xp(amount);
    return amount;
}

bool Player::cast_shield() {
    return spend_charge(spell_shield, &is_shielded);
}

bool Player::cast_regeneration() {
    return spend_charge(spell_regeneration, &is_regenerating);
}

// The game screen moves the hero; no effect lingers.
bool Player::cast_teleport() {
    return spend_charge(spell_teleport, nullptr);
}

bool Player::cast_invisibility() {
    return spend_charge(spell_invisibility, &is_invisible);
}

bool Player::cast_light() {
    return spend_charge(spell_light, &has_light);
}

bool Player::cast_drift() {
    return spend_charge(spell_drift, &has_drift);
}

void Player::record_kill() {
    ++monsters_slain;
    if (monsters_slain % KILLS_PER_SKILL_POINT == 0)
        ++battle_skill;
}

void Player::place_beacon(int64_t lvl, GridPos position) {
    beacon_level = lvl;
    beacon_pos = position;
}

int64_t Player::get_total_spell_count() const {
    return spell_shield + spell_regeneration + spell_teleport + spell_invisibility + spell_light +
           spell_drift;
}

// The effect flags set by spells are not written, so they do not survive a save. The keys must
// match those in load_from_save_data, or a value silently returns to its default on loading.
nlohmann::json Player::to_save_data() const {
    return nlohmann::json{
        {"pos_x", pos.x},
        {"pos_y", pos.y},
        {"dungeon_level", dungeon_level},
        {"hp", hp},
        {"max_hp", max_hp},
        {"battle_skill", battle_skill},
        {"xp", xp},
        {"level", level},
        {"xp_to_next_level", xp_to_next_level},
        {"monsters_slain", monsters_slain},
        {"gold", gold},
        {"gold_capacity", gold_capacity},
        {"gold_deposited", gold_deposited},
        {"healing_potions", healing_potions},
        {"magic_sacks", magic_sacks},
        {"magic_maps", magic_maps},
        {"enchanted_weapons", enchanted_weapons},
        {"spell_shield", spell_shield},
        {"spell_regeneration", spell_regeneration},
        {"spell_teleport", spell_teleport},
        {"spell_invisibility", spell_invisibility},
        {"spell_light", spell_light},
        {"spell_drift", spell_drift},
        {"has_sword_of_korvalen", has_sword_of_korvalen},
        {"beacon_pos_x", beacon_pos.x},
        {"beacon_pos_y", beacon_pos.y},
        {"beacon_level", beacon_level},
    };
}

bool Player::load_from_save_data(const nlohmann::json& data) {
    using SaveRecord::read_bool;
    using SaveRecord::read_int;
    // Starting from a fresh hero clears the effect flags and whatever a finished game left.
    const Player fresh;
    *this = fresh;
    // Data that is not an object gives false, yet the old hero is already gone and a fresh one
    // stands in its place.
    if (!data.is_object())
        return false;
    pos = {read_int(data, "pos_x", fresh.pos.x), read_int(data, "pos_y", fresh.pos.y)};
    // A depth below the first floor has no monsters or layout rules; deeper than the last
    // floor is brought back by the restore itself.
    dungeon_level = SaveRecord::read_int_in(data, "dungeon_level", 1, 1, SaveRecord::LIMIT);
    hp = read_int(data, "hp", fresh.hp);
    max_hp = read_int(data, "max_hp", fresh.max_hp);
    battle_skill = read_int(data, "battle_skill", fresh.battle_skill);
    xp = read_int(data, "xp", fresh.xp);
    level = read_int(data, "level", fresh.level);
    xp_to_next_level = read_int(data, "xp_to_next_level", fresh.xp_to_next_level);
    monsters_slain = read_int(data, "monsters_slain", fresh.monsters_slain);
    gold = read_int(data, "gold", fresh.gold);
    gold_capacity = read_int(data, "gold_capacity", fresh.gold_capacity);
    gold_deposited = read_int(data, "gold_deposited", fresh.gold_deposited);
    healing_potions = read_int(data, "healing_potions", fresh.healing_potions);
    magic_sacks = read_int(data, "magic_sacks", fresh.magic_sacks);
    magic_maps = read_int(data, "magic_maps", fresh.magic_maps);
    enchanted_weapons = read_int(data, "enchanted_weapons", fresh.enchanted_weapons);
    spell_shield = read_int(data, "spell_shield", fresh.spell_shield);
    spell_regeneration = read_int(data, "spell_regeneration", fresh.spell_regeneration);
    spell_teleport = read_int(data, "spell_teleport", fresh.spell_teleport);
    spell_invisibility = read_int(data, "spell_invisibility", fresh.spell_invisibility);
    spell_light = read_int(data, "spell_light", fresh.spell_light);
    spell_drift = read_int(data, "spell_drift", fresh.spell_drift);
    has_sword_of_korvalen = read_bool(data, "has_sword_of_korvalen", fresh.has_sword_of_korvalen);
    beacon_pos = {read_int(data, "beacon_pos_x", fresh.beacon_pos.x),
                  read_int(data, "beacon_pos_y", fresh.beacon_pos.y)};
    beacon_level = read_int(data, "beacon_level", fresh.beacon_level);
    return true;
}
