#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "enemy.h"
#include "game_config.h"
#include "platform/types.h"
#include "player.h"

using MessageSink =
    std::function<void(const std::string& text, const Color& colour, bool immediate)>;

enum class CombatResult : int64_t {
    ONGOING = 0,
    PLAYER_VICTORY = 1,
    PLAYER_DEFEATED = 2,
    PLAYER_FLED = 3,
};

// What a defeated monster left; the item is already the hero's, this only feeds the notice.
struct LootRecord {
    std::string type;  // "potion", "spell", or empty for no loot
    std::string name;  // the scroll: "Shield", "Teleport" or "Regeneration"
    Color color{};     // the scroll's colour

    bool empty() const { return type.empty(); }
    bool operator==(const LootRecord&) const = default;
};

// Who landed the last blow of a fight, for the picture of the fight.
enum class Blow : int64_t {
    NONE = 0,     // no round yet, or neither connected
    HERO = 1,     // the hero hit the monster
    MONSTER = 2,  // the monster hit the hero
    SHIELD = 3,   // the monster struck, the shield took it
};

// One automatic fight between the hero and one monster: a dice contest every ROUND_DELAY
// seconds until one side dies or the hero flees.
class Combat {
  private:
    MessageSink _message_callback;

  public:
    static constexpr double ROUND_DELAY = 2.0;
    static constexpr double AUTO_HEAL_THRESHOLD = 0.25;
    static constexpr double LOOT_CHANCE = 0.3;
    static constexpr double POTION_LOOT_CHANCE = 0.5;
    static constexpr double BASE_FLEE_CHANCE = 0.5;
    static constexpr double FLEE_SKILL_BONUS = 0.2;

    // Puts both on one cell: the hero onto the monster's when it attacked, else the reverse.
    // The monster is the floor's list entry at `index`: the fight keeps the list and the
    // place, never the address of an element that a growing list would move.
    Combat(Player& p, std::vector<Enemy>& enemies, size_t index, MessageSink message_cb,
           bool player_attacks_first = true);
    // A monster that lives in no list, held by reference.
    Combat(Player& p, Enemy& e, MessageSink message_cb, bool player_attacks_first = true);

    Player& player;
    bool is_fighting = true;
    double round_timer = ROUND_DELAY * 0.5;
    int64_t rounds_fought = 0;
    CombatResult result = CombatResult::ONGOING;
    LootRecord pending_loot;
    // The last round's blow and its damage (0 when nothing was taken).
    Blow last_blow = Blow::NONE;
    int64_t last_damage = 0;
    bool player_initiated = true;
    GridPos player_original_pos;
    GridPos enemy_original_pos;

    // Whether a round was fought during this call.
    bool update(double delta);
    // One attempt to get away; true when the hero escaped or the fight had already ended.
    bool attempt_flee();
    // Hands over the loot once; later calls give an empty record.
    LootRecord get_pending_loot();

    bool is_active() const { return is_fighting; }
    CombatResult get_result() const { return result; }
    Enemy& get_enemy() { return _enemies ? (*_enemies)[_enemy_index] : *_lone_enemy; }
    const Enemy& get_enemy() const { return _enemies ? (*_enemies)[_enemy_index] : *_lone_enemy; }
    bool was_player_initiated() const { return player_initiated; }
    GridPos get_player_original_pos() const { return player_original_pos; }
    GridPos get_enemy_original_pos() const { return enemy_original_pos; }
    std::string get_status() const;

  private:
    void _begin();
    void _process_round();
    int64_t _calculate_damage(int64_t roll_difference);
    void _check_auto_heal();
    void _on_enemy_defeated(int64_t killing_blow_damage);
    void _drop_loot();
    void _on_player_defeated();
    void _send_message(const std::string& text, const Color& colour);

    std::vector<Enemy>* _enemies = nullptr;
    size_t _enemy_index = 0;
    Enemy* _lone_enemy = nullptr;
};
