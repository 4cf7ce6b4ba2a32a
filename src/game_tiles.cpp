// What the floor's special cells and the hero's scrolls do.
#include <algorithm>

#include "game.h"
#include "platform/random.h"
#include "spells.h"

namespace {
// The pattern must hold exactly one %lld: it comes in as a plain pointer, so nothing here checks
// it against the value. The cast makes the argument fit %lld wherever int64_t is another type than
// long long. Text past 159 characters is cut, not overrun.
std::string format_int(const char* pattern, int64_t value) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<long long>(value));
    return buffer;
}
std::string format_int2(const char* pattern, int64_t a, int64_t b) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<long long>(a),
                  static_cast<long long>(b));
    return buffer;
}
}  // namespace

// The order matters: gold picked up on the temple's cell is sacrificed in the same call, and the
// temple's save comes after the sacrifice, so it stores the hero as the sacrifice left him.
void GameScreen::_check_tile_interactions() {
    const GridPos cell = player.pos;
    if (dungeon->has_gold_at(cell)) {
        int64_t pile = dungeon->pickup_gold_at(cell);
        int64_t taken = player.add_gold(pile);
        // What the hero could not take goes back on the cell: of a pile of 50 with 30 taken, 20
        // stay.
        if (taken < pile) {
            dungeon->set_gold_at(cell, pile - taken);
            show_message(
                format_int("You pick up %lld gold. The remaining amount is too heavy!", taken),
                Colors::YELLOW);
        } else if (taken > 0) {
            show_message(format_int("You picked up %lld gold!", taken), Colors::YELLOW);
        }
    }

    bool on_temple = cell == dungeon->temple_pos;
    if (on_temple && player.gold > 0) {
        // Level and gold are read before the deposit, since the messages need the old values to
        // compare with and to report.
        int64_t level_before = player.level;
        int64_t amount = player.gold;
        player.deposit_gold_at_temple();
        show_message(format_int2("You sacrificed %lld gold, gained %lld XP!", amount, amount),
                     Colors::GOLD);
        if (player.level > level_before) {
            show_message(format_int("Level up! You are now level %lld!", player.level),
                         Colors::GREEN);
        }
    }
    // Only arriving on the temple saves. Without the test of the previous cell, each further call
    // while the hero stands there would write the save again.
    if (on_temple && _prev_player_pos != cell) {
        if (_save_game())
            post_answer(PauseMenu::SAVED_MESSAGE, Colors::GREEN);
        else
            post_answer(PauseMenu::SAVE_FAILED_MESSAGE, Colors::ORANGE);
    }

    // Clearing the position makes this run once. The flag is set before the save because
    // _load_from_save reads it to bring the victory screen back.
    if (dungeon->sword_pos != NO_POS && cell == dungeon->sword_pos) {
        player.has_sword_of_korvalen = true;
        dungeon->sword_pos = NO_POS;
        victory_screen.show(sword_level);
        if (!_save_game())
            post_answer(PauseMenu::SAVE_FAILED_MESSAGE, Colors::ORANGE);
    }
}

void GameScreen::_open_chest() {
    // No chest under the hero, nothing to draw: a prompt is never a free reward.
    if (!dungeon->open_chest_at(player.pos))
        return;
    if (rng().real() < 0.5) {
        // Half the present HP, rounded down but at least 1: 9 HP gives 4, and 1 HP gives 1, the
        // only case where the damage equals all the HP left.
        int64_t damage = std::max<int64_t>(1, player.hp / 2);
        player.take_damage(damage);
        post_answer(format_int("It was a trap! You take %lld damage!", damage), Colors::INDIAN_RED);
        if (player.hp <= 0)
            death_anim.reset();
    } else {
        int64_t gold = rng().range_int(10, 30);
        player.gold += gold;
        // The scrolls' shares first, in the spells' order, then the map and the clairvoyance.
        const int64_t draw = static_cast<int64_t>(rng().next_u32() % chest_treasure_shares());
        // A result of SPELL_COUNT or more means the draw lies past the scrolls' shares. With, say,
        // 10 shares of which 2 are other treasures, draws 0 to 7 give scrolls, 8 the map and 9 the
        // clairvoyance.
        const size_t spell = spell_for_share<&SpellKind::chest_weight>(draw);
        if (spell < SPELL_COUNT) {
            const SpellKind& kind = SPELLS[spell];
            // The spell's table entry names the hero's counter to raise, so a new spell needs no
            // branch here.
            player.*kind.charges += 1;
            post_answer(std::string("You found ") + kind.article + " " + kind.scroll_name +
                            format_int(" scroll and %lld gold!", gold),
                        kind.colour);
        } else if (draw == chest_treasure_shares() - CHEST_OTHER_TREASURES) {
            fog.reveal_all(dungeon->walkable_tiles);
            post_answer(format_int("Magic Map revealed! Also found %lld gold!", gold),
                        Colors::GOLD);
        } else {
            _activate_clairvoyance();
            post_answer(format_int("Clairvoyance! Also found %lld gold!", gold),
                        Colors::MEDIUM_ORCHID);
        }
    }
    _host.request_redraw();
}

// Uncovers the floor's contents as they are at this moment; the sword's cell is not among the
// points.
void GameScreen::_activate_clairvoyance() {
    std::vector<GridPos> points;
    for (const Enemy& enemy : dungeon->enemies)
        points.push_back(enemy.pos);
    // NO_POS stands for a feature the floor lacks and must not be passed on as a cell.
    if (dungeon->stairs_pos != NO_POS)
        points.push_back(dungeon->stairs_pos);
    if (dungeon->temple_pos != NO_POS)
        points.push_back(dungeon->temple_pos);
    for (const GridPos& chest : dungeon->chests)
        points.push_back(chest);
    for (const auto& pile : dungeon->gold_piles)
        points.push_back(pile.first);
    fog.reveal_points_of_interest(points);
}

// Refusals come first, so a bad index or a running fight costs no charge.
void GameScreen::_cast_spell(size_t spell) {
    // What each spell does once its charge is spent, in the order of SPELLS.
    static constexpr std::array SPELL_EFFECTS = {
        &GameScreen::_shield_effect,
        &GameScreen::_teleport_effect,
        &GameScreen::_regeneration_effect,
        &GameScreen::_invisibility_effect,
    };
    // This catches a missing effect, not a wrong order: two swapped entries would still compile
    // and give each spell the other's effect.
    static_assert(SPELL_EFFECTS.size() == SPELL_COUNT, "every spell needs its effect");
    if (spell >= SPELL_COUNT)
        return;
    if (_is_fight_active()) {
        post_answer("Can't cast spells during combat!", Colors::ORANGE);
        return;
    }
    // The effect runs only if the hero's own cast method reports success.
    if ((player.*SPELLS[spell].cast)())
        (this->*SPELL_EFFECTS[spell])();
    _host.request_redraw();
}

void GameScreen::_cast_shield() {
    _cast_spell(SpellMenu::SHIELD);
}

void GameScreen::_cast_teleport() {
    _cast_spell(SpellMenu::TELEPORT);
}

void GameScreen::_cast_regeneration() {
    _cast_spell(SpellMenu::REGENERATION);
}

void GameScreen::_cast_invisibility() {
    _cast_spell(SpellMenu::INVISIBILITY);
}

void GameScreen::_shield_effect() {
    post_answer("Shield activated! You are protected for one fight.", Colors::CYAN);
}

void GameScreen::_teleport_effect() {
    // The hero's own cell is listed so that the spell moves him, the monsters' cells so that he
    // does not land on one. Chests and gold are not listed.
    std::vector<GridPos> excluded{player.pos, dungeon->stairs_pos, dungeon->temple_pos};
    for (const GridPos& p : dungeon->get_enemy_positions())
        excluded.push_back(p);
    player.pos = dungeon->pick_random_walkable(excluded);
    fog.reveal_around(player.pos);
    post_answer("You teleport across the dungeon!", Colors::MEDIUM_PURPLE);
}

void GameScreen::_regeneration_effect() {
    // The timer is set, not added to: a second cast starts the full duration again.
    regen_timer = REGEN_SPELL_DURATION;
    post_answer("Regeneration activated for 30 seconds!", Colors::MEDIUM_PURPLE);
}

void GameScreen::_invisibility_effect() {
    for (Enemy& enemy : dungeon->enemies)
        enemy.is_aware = false;
    post_answer("You fade from sight! Monsters can't see you.", Colors::LIGHT_BLUE);
}

void GameScreen::_descend() {
    // A sword left behind could never be reached, so it moves below the hero. Leaving its floor 7
    // draws a new one from 8 down to the deepest; when the next floor is the deepest, nothing is
    // drawn. This must precede the depth change, which the comparison relies on.
    if (player.dungeon_level == sword_level && !player.has_sword_of_korvalen) {
        int64_t new_depth = player.dungeon_level + 1;
        sword_level = new_depth < MAX_DUNGEON_LEVEL ? rng().range_int(new_depth, MAX_DUNGEON_LEVEL)
                                                    : MAX_DUNGEON_LEVEL;
        show_message("You sense the sword has moved deeper...", Colors::GOLD);
    }
    player.dungeon_level += 1;
    _generate_new_level();
    // Saved once the new floor exists, so that the depth, seed and contents in the save belong
    // together.
    const bool saved = _save_game();
    show_message(format_int("Descending to level %lld...", player.dungeon_level), Colors::CYAN);
    if (!saved)
        post_answer(PauseMenu::SAVE_FAILED_MESSAGE, Colors::ORANGE);
    _host.request_redraw();
}
