/*
 * Forwards static calls to the private members of a GameScreen, keeping no state of its own. A
 * test sets up the screen, calls one rule here and then reads the result from the screen, without
 * the rest of update() running around it. GameFixture goes through it too, under the alias Access.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "game.h"

// The game screen's private rules, opened to the tests so each one can be driven alone.
struct GameScreenAccess {
    // Forgets what earlier events left behind: the taken stroke and the armed act presses.
    static void forget_input(GameScreen& g) {
        g._taken_stroke = 0;
        g._disarm_act();
    }
    // Returns a reference so that the field can be written as well as read; GameFixture::set_floor
    // assigns NO_POS through it.
    static GridPos& prev_player_pos(GameScreen& g) { return g._prev_player_pos; }

    static void generate_new_level(GameScreen& g, int64_t seed, bool skip_enemies) {
        g._generate_new_level(seed, skip_enemies);
    }
    static void restart_game(GameScreen& g) { g._restart_game(); }
    // Here delta is the caller's own time step, so healing can be moved on by a chosen amount
    // without a whole game.update().
    static void update_healing(GameScreen& g, double delta) { g._update_healing(delta); }
    static void update_movement(GameScreen& g) { g._update_movement(); }
    static bool is_fight_active(const GameScreen& g) { return g._is_fight_active(); }
    static bool is_on_temple(const GameScreen& g) { return g._is_on_temple(); }
    static void quit_to_title(GameScreen& g) { g._quit_to_title(); }
    // What the game holds now counts as saved.
    static void note_saved_progress(GameScreen& g) { g._note_saved_progress(); }

    static bool has_line_of_sight(const GameScreen& g, GridPos from, GridPos to, int64_t range) {
        return g._has_line_of_sight(from, to, range);
    }
    static bool can_move_to(GameScreen& g, GridPos target) { return g._can_move_to(target); }
    // The enemy is passed on by reference. One taken from GameFixture::monster() must not be used
    // after set_floor, which replaces the floor that holds it.
    static void start_combat(GameScreen& g, Enemy& enemy, bool player_initiated) {
        g._start_combat(enemy, player_initiated);
    }
    static void on_combat_ended(GameScreen& g) { g._on_combat_ended(); }
    static void attempt_flee(GameScreen& g) { g._attempt_flee(); }
    static void display_pending_loot(GameScreen& g) { g._display_pending_loot(); }
    static void try_move_enemies(GameScreen& g) { g._try_move_enemies(); }
    static void try_spawn_enemy(GameScreen& g) { g._try_spawn_enemy(); }

    static void check_tile_interactions(GameScreen& g) { g._check_tile_interactions(); }
    static void open_chest(GameScreen& g) { g._open_chest(); }
    static void activate_clairvoyance(GameScreen& g) { g._activate_clairvoyance(); }
    static void cast_shield(GameScreen& g) { g._cast_shield(); }
    static void cast_teleport(GameScreen& g) { g._cast_teleport(); }
    static void cast_regeneration(GameScreen& g) { g._cast_regeneration(); }
    static void cast_invisibility(GameScreen& g) { g._cast_invisibility(); }
    static void descend(GameScreen& g) { g._descend(); }

    // Hands back the screen's own result, so a test can check a refused save as well as a good
    // one.
    static bool save_game(GameScreen& g) { return g._save_game(); }
    // Takes JSON that is already parsed, so a test can build or alter a document in code and load
    // it without writing a slot first.
    static void load_from_save(GameScreen& g, const nlohmann::json& document, bool clear_fog) {
        g._load_from_save(document, clear_fog);
    }
};
