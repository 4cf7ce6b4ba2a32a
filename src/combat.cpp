/*
 * Runs one fight as a timed dice contest. The constructors put both fighters on one cell, then
 * update() counts the round timer down and plays a round when it expires, changing hit points
 * directly and reporting through the message callback. A victory, a defeat or a successful flight
 * clears is_fighting and sets the result, after which update() does nothing. The dice, the loot
 * and the flight share one random generator, so adding or moving a draw changes how a seeded fight
 * goes.
 */
#include "combat.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "spells.h"

namespace {

// Fills each "%s" or "%d" of the pattern with the next value, in order.
std::string fill(const char* pattern, std::initializer_list<std::string> values) {
    // Inserted values are not scanned again, so a '%' inside a name stays as it is. A placeholder
    // left over after the last value is copied literally.
    std::string text;
    auto next = values.begin();
    for (const char* c = pattern; *c != '\0'; ++c) {
        if (c[0] == '%' && (c[1] == 's' || c[1] == 'd') && next != values.end()) {
            text += *next++;
            ++c;
        } else {
            text += *c;
        }
    }
    return text;
}

std::string num(int64_t value) {
    return std::to_string(value);
}

const std::vector<const char*> MISS_MESSAGES = {
    "You and the %s trade blows but neither connects!",
    "You and the %s circle each other warily...",
    "The %s's attack goes wide! Your counter misses too!",
};

}  // namespace

Combat::Combat(Player& p, std::vector<Enemy>& enemies, size_t index, MessageSink message_cb,
               bool player_attacks_first)
    : _message_callback(std::move(message_cb)),
      player(p),
      player_initiated(player_attacks_first),
      player_original_pos(p.pos),
      enemy_original_pos(enemies[index].pos),
      _enemies(&enemies),
      _enemy_index(index) {
    // The initialisers have already stored both original positions; _begin overwrites one of them,
    // so it must run last. The index is not checked and has to name an existing entry.
    _begin();
}

Combat::Combat(Player& p, Enemy& e, MessageSink message_cb, bool player_attacks_first)
    : _message_callback(std::move(message_cb)),
      player(p),
      player_initiated(player_attacks_first),
      player_original_pos(p.pos),
      enemy_original_pos(e.pos),
      _lone_enemy(&e) {
    _begin();
}

void Combat::_begin() {
    Enemy& enemy = get_enemy();
    if (player_initiated)
        player.pos = enemy.pos;
    else
        enemy.pos = player.pos;
    _send_message(fill("Combat with %s begins!", {enemy.display_name}), Colors::ORANGE);
    enemy.become_aware();
}

bool Combat::update(double delta) {
    if (!is_fighting)
        return false;
    // The timer starts at half of ROUND_DELAY, so the first round comes after about 1 second and
    // later ones about 2 seconds apart.
    round_timer -= delta;
    if (!GameConfig::timer_expired(round_timer))
        return false;
    _process_round();
    // A long frame fights one round only; the overshoot is dropped.
    round_timer = ROUND_DELAY;
    return true;
}

void Combat::_process_round() {
    Enemy& enemy = get_enemy();
    ++rounds_fought;
    last_blow = Blow::NONE;
    last_damage = 0;
    // The higher total strikes and a tie is a miss. With hero 12 + 3 = 15 against monster 9 + 2 =
    // 11 the difference is 4, and a damage draw of 3 then deals 7.
    int64_t player_roll = rng().range_int(1, 20) + player.battle_skill;
    int64_t enemy_roll = rng().range_int(1, 20) + enemy.battle_skill;
    const std::string& name = enemy.display_name;

    if (player_roll > enemy_roll) {
        int64_t damage = _calculate_damage(player_roll - enemy_roll);
        last_blow = Blow::HERO;
        last_damage = damage;
        // A kill leaves the round here, so the healing check below is not reached once the fight
        // is won.
        if (enemy.take_damage(damage)) {
            _on_enemy_defeated(damage);
            return;
        }
        _send_message(fill("You hit the %s for %d damage!", {name, num(damage)}),
                      Colors::LIGHT_GREEN);
    } else if (enemy_roll > player_roll) {
        // Drawn before the shield is looked at, so the draws do not depend on it.
        int64_t damage = _calculate_damage(enemy_roll - player_roll);
        if (player.is_shielded) {
            last_blow = Blow::SHIELD;
            _send_message(fill("Your shield absorbs the %s's attack!", {name}), Colors::CYAN);
        } else {
            last_blow = Blow::MONSTER;
            last_damage = damage;
            bool died = player.take_damage(damage);
            _send_message(fill("The %s hits you for %d damage!", {name, num(damage)}),
                          Colors::INDIAN_RED);
            if (died) {
                _on_player_defeated();
                return;
            }
        }
    } else {
        _send_message(fill(rng().element(MISS_MESSAGES), {name}), Colors::GRAY);
    }
    _check_auto_heal();
}

int64_t Combat::_calculate_damage(int64_t roll_difference) {
    // Both callers pass a difference of at least 1, so the smallest draw of 2 already gives 3; the
    // floor of 2 matters only for a smaller difference.
    return std::max<int64_t>(rng().range_int(2, 5) + roll_difference, 2);
}

void Combat::_check_auto_heal() {
    // A restored hero may carry a maximum of 0; no share of it is meaningful.
    if (player.hp <= 0 || player.max_hp <= 0 || player.healing_potions < 1)
        return;
    // The casts avoid integer division, which would give 0 for a wounded hero. At 5 of 20 HP the
    // share is 0.25 and a potion is drunk; at 6 of 20 it is 0.3 and none is.
    double share = static_cast<double>(player.hp) / static_cast<double>(player.max_hp);
    if (share > AUTO_HEAL_THRESHOLD)
        return;
    int64_t before = player.hp;
    player.use_healing_potion();
    _send_message(fill("You quaff a healing potion! (%d -> %d HP)", {num(before), num(player.hp)}),
                  Colors::MEDIUM_PURPLE);
}

void Combat::_on_enemy_defeated(int64_t killing_blow_damage) {
    const Enemy& enemy = get_enemy();
    is_fighting = false;
    result = CombatResult::PLAYER_VICTORY;
    // Experience is granted before the message is sent, so that a level gained can be added to the
    // same line.
    bool leveled = player.gain_xp(enemy.xp_value);
    player.record_kill();
    const std::string& name = enemy.display_name;
    std::string text = fill("You hit the %s for %d! %s defeated! +%d XP",
                            {name, num(killing_blow_damage), name, num(enemy.xp_value)});
    if (leveled)
        text += " - LEVEL UP!";
    _send_message(text, Colors::GOLD);
    // Two draws decide the loot: 0.3 that anything drops, then 0.5 for a potion. A victory so
    // yields a potion about 15% of the time and a scroll about as often.
    if (rng().real() < LOOT_CHANCE)
        _drop_loot();
    player.end_combat();
}

void Combat::_drop_loot() {
    if (rng().real() < POTION_LOOT_CHANCE) {
        ++player.healing_potions;
        pending_loot = {"potion", "", Color{}};
        return;
    }
    // The scrolls a monster carries, by their shares in the spells' order.
    const int64_t draw = static_cast<int64_t>(rng().next_u32() % fight_scroll_shares());
    const SpellKind& spell = SPELLS[spell_for_share<&SpellKind::fight_weight>(draw)];
    // charges is a pointer to a member of the hero, so this raises the counter belonging to the
    // drawn spell without a branch for each kind.
    player.*spell.charges += 1;
    pending_loot = {"spell", spell.scroll_name, spell.colour};
}

void Combat::_on_player_defeated() {
    is_fighting = false;
    result = CombatResult::PLAYER_DEFEATED;
    _send_message(fill("Slain by the %s! Press ACT to restart...", {get_enemy().display_name}),
                  Colors::RED);
}

bool Combat::attempt_flee() {
    if (!is_fighting)
        return true;
    const Enemy& enemy = get_enemy();
    // The chance is 0.7 with the higher battle skill, 0.5 with equal skill and 0.3 with the lower
    // one; the size of the gap does not count.
    double chance = BASE_FLEE_CHANCE;
    if (player.battle_skill > enemy.battle_skill)
        chance += FLEE_SKILL_BONUS;
    else if (player.battle_skill < enemy.battle_skill)
        chance -= FLEE_SKILL_BONUS;

    const std::string& name = enemy.display_name;
    if (rng().real() < chance) {
        is_fighting = false;
        result = CombatResult::PLAYER_FLED;
        _send_message(fill("You flee from the %s!", {name}), Colors::YELLOW);
        player.end_combat();
        return true;
    }

    _send_message(fill("The %s blocks your escape!", {name}), Colors::ORANGE);
    // Drawn even when a shield will stop the blow, so the shield does not shift later draws.
    int64_t blow = rng().range_int(1, 4);
    if (!player.is_shielded) {
        bool died = player.take_damage(blow);
        _send_message(fill("The %s strikes as you turn! (-%d HP)", {name, num(blow)}),
                      Colors::INDIAN_RED);
        if (died)
            _on_player_defeated();
    }
    return false;
}

LootRecord Combat::get_pending_loot() {
    return std::exchange(pending_loot, LootRecord{});
}

std::string Combat::get_status() const {
    if (!is_fighting)
        return "";
    const Enemy& enemy = get_enemy();
    return fill("Fighting %s (HP: %d/%d)", {enemy.display_name, num(enemy.hp), num(enemy.max_hp)});
}

void Combat::_send_message(const std::string& text, const Color& colour) {
    // An empty callback is allowed: the fight runs the same, without messages.
    if (_message_callback)
        _message_callback(text, colour, true);
}
