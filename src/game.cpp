/*
 * Runs the dungeon screen: start loads or creates a game, and update then advances it tick by
 * tick. Each tick passes through gates, first overlays that freeze play, then the hero's death,
 * then a running fight, and only a tick that clears them all moves the fog, the monsters and the
 * hero. Messages share one row, on which answers to the player hold back a fight's news for a
 * moment. Leaving compares a fingerprint of the hero and the floor with the one last noted, to
 * decide whether to ask first.
 */
#include "game.h"

#include <utility>

#include "platform/random.h"
#include "save_manager.h"

using GameConfig::MOVE_DELAY;
using GameConfig::timer_expired;

// Only wires the parts together; music, textures, button callbacks and the floor itself wait for
// start. The overlay list points at this screen's own members, so it lives exactly as long as they
// do.
GameScreen::GameScreen(Host& host, SaveManager& saves)
    : touch_controls(host.resources()),
      pause_menu(host, *this),
      spell_menu(host, *this),
      chest_popup(host, *this),
      death_anim(host, *this),
      victory_screen(host, *this),
      message_log_page(host, message_log, *this),
      leave_dialog(host, *this),
      scanline_overlay(host),
      _host(host),
      _saves(saves),
      _overlays({&leave_dialog, &message_log_page, &pause_menu, &spell_menu, &chest_popup,
                 &death_anim, &victory_screen}) {}

GameScreen::~GameScreen() = default;

void GameScreen::start() {
    music_player = _host.create_music_player(DUNGEON_TRACK, MUSIC_VOLUME_DB);
    _start_music_deferred();
    music_player->set_on_finished([this] { _on_music_finished(); });
    victory_music_player = _host.create_music_player(VICTORY_TRACK, MUSIC_VOLUME_DB);
    victory_music_player->set_on_finished([this] { _on_victory_music_finished(); });

    _load_textures();
    _occupied.reserve(64);
    _directions.reserve(GameConfig::DIRECTIONS.size());
    touch_controls.setup(_host);
    _host.attach_layer(&scanline_overlay);
    touch_controls.set_menu_callback([this] { pause_menu.toggle(); });
    touch_controls.set_spells_callback([this] { spell_menu.toggle(); });

    auto document = _saves.load_game(_saves.active_slot);
    if (document) {
        _load_from_save(*document);
    } else {
        // Must be set before the floor is made, because _generate_new_level compares it with the
        // hero's level to decide whether the sword lies there.
        sword_level = rng().range_int(MIN_SWORD_LEVEL, MAX_DUNGEON_LEVEL);
        _generate_new_level();
    }
    if (_saves.held_elsewhere())
        show_message(SaveManager::HELD_ELSEWHERE_MESSAGE, Colors::ORANGE);
    // Comes after the hero and the floor are in place, since both go into the progress
    // fingerprint.
    _note_saved_progress();
    _host.request_redraw();
}

// Replaces the floor and puts the hero on it. player.dungeon_level, the hero's statistics and
// sword_level must already be right, as they are read here and shape the result.
void GameScreen::_generate_new_level(int64_t use_seed, bool skip_enemies) {
    // A press, tap or journey begun on the old floor would otherwise be carried out on the new
    // one, where its cells mean something else.
    _disarm_act();
    _tapped_direction = Action::NONE;
    _stop_travel();
    fog.reset();
    current_combat.reset();
    wander_timer = WANDER_INTERVAL;
    respawn_timer = RESPAWN_INTERVAL;
    // -1 asks for a fresh seed. A drawn one is an unsigned 32-bit number widened to 64 bits, so it
    // can never be -1 itself.
    dungeon_seed = use_seed == -1 ? int64_t(rng().next_u32()) : use_seed;
    rng().seed(uint64_t(dungeon_seed));

    bool with_sword = player.dungeon_level == sword_level && !player.has_sword_of_korvalen;
    DungeonGenerator generator;
    // The hero's skill and maximum hit points scale the monsters, so the same seed gives stronger
    // ones to a hero who is ahead of his depth.
    dungeon = generator.generate(player.dungeon_level, NO_POS, player.battle_skill, player.max_hp,
                                 skip_enemies, with_sword);
    pathfinder.build_from_dungeon(*dungeon);

    // Keeps the hero from starting on the stairs, the temple or a monster, unless no other cell is
    // left.
    std::vector<GridPos> excluded{dungeon->stairs_pos, dungeon->temple_pos};
    for (const GridPos& p : dungeon->get_enemy_positions())
        excluded.push_back(p);
    // Drawn before the reseed below, so the starting cell follows from the seed just as the floor
    // does.
    player.pos = dungeon->pick_random_walkable(excluded);
    fog.reveal_around(player.pos);
    rng().reseed_from_clock();
}

// Goes back to the last save in the active slot, or begins anew with a fresh hero when there is
// none.
void GameScreen::_restart_game() {
    death_anim.reset();
    message_queue.clear();
    // With the row empty, the next message is shown at once instead of being queued behind one
    // from the lost game.
    current_message.clear();
    message_timer = 0.0;
    _answer_hold = 0.0;
    // Together with the cleared hold, this keeps a fight's delayed news from surfacing after the
    // restart.
    _has_deferred_message = false;
    _disarm_act();

    auto document = _saves.load_game(_saves.active_slot);
    if (document) {
        _load_from_save(*document, true);
        show_message("Restored from last save!", Colors::GREEN);
        _note_saved_progress();
        _host.request_redraw();
        return;
    }
    player = Player();
    _generate_new_level();
    show_message("A new adventure begins!", Colors::GREEN);
    _note_saved_progress();
    _host.request_redraw();
}

// One tick. The order of the blocks is the rule for what may happen together: each early return
// stops all that stands below it, timers included.
void GameScreen::update(double delta) {
    anim_time += delta;
    touch_controls.follow_layout();
    _follow_touch_slop();
    // A press made before an overlay came up must not act on its release.
    if (_overlays.any_showing())
        _disarm_act();
    // A tap belongs to the moment it was made: not to after a menu, a death or a fight.
    if (_overlays.any_showing() || _is_fight_active()) {
        _tapped_direction = Action::NONE;
        _stop_travel();
    }
    if (_overlays.any_showing())
        _gestures.cancel();
    _refresh_action_label();
    if (_overlays.freezes_play()) {
        // Play is frozen: only the overlay's pulse moves.
        _host.request_animation_redraw();
        _host.idle_until_input();
        return;
    }
    move_timer -= delta;

    // What was queued for a living hero (healing, most of all) is no longer true.
    if (player.hp <= 0)
        message_queue.clear();
    // Placed above the check for death, so the last message still runs its time while the death
    // animation plays.
    _update_message_row(delta);

    if (player.hp <= 0) {
        death_anim.update(delta, _host.view_size());
        return;
    }
    if (std::optional<Vec2> look = _gestures.update(delta))
        _look_at(*look);
    // The prompt belongs to the chest under the hero; a teleport may have taken him away.
    if (chest_popup.is_open() && !dungeon->has_chest_at(player.pos))
        chest_popup.close();
    if (dungeon && fog.is_revealed(dungeon->temple_pos))
        _host.request_animation_redraw();  // the glow

    // Handled before healing, so the tick on which the spell ends already heals at the ordinary
    // rate.
    if (regen_timer > 0.0) {
        regen_timer -= delta;
        if (timer_expired(regen_timer)) {
            regen_timer = 0.0;
            player.is_regenerating = false;
            show_message("Regeneration spell has worn off.", Colors::GRAY);
        }
    }

    _update_healing(delta);

    if (_is_fight_active()) {
        _update_hit_flash(delta);
        // The round that decides a fight is handled as a round first and as the end of the fight
        // second, in the same tick.
        if (current_combat->update(delta))
            _on_round_fought();
        if (!current_combat->is_active())
            _on_combat_ended();
        // Fog, wandering, respawns, loot and movement all stand still during a fight and go on
        // from where they were.
        return;
    }
    if (fog.update(delta))
        _host.request_redraw();

    wander_timer -= delta;
    if (timer_expired(wander_timer)) {
        if (!_is_on_temple())
            _try_move_enemies();
        // Restarted on the temple too, so only the move is skipped there. The respawn timer below
        // differs: it stops while the hero is on the temple and resumes when he leaves.
        wander_timer = WANDER_INTERVAL;
    }

    if (!_is_on_temple()) {
        respawn_timer -= delta;
        if (timer_expired(respawn_timer)) {
            _try_spawn_enemy();
            respawn_timer = RESPAWN_INTERVAL;
        }
    }

    // A loot timer at 0 or below is idle; without this test an expired one would show the loot
    // again on every tick.
    if (loot_timer > 0.0) {
        loot_timer -= delta;
        if (timer_expired(loot_timer))
            _display_pending_loot();
    }

    // The chest prompt is a question: the hero stays on the chest until it is answered.
    if (timer_expired(move_timer) && !chest_popup.is_open()) {
        // A journey under way takes the place of held keys and taps, which _update_movement reads
        // only when there is no target.
        if (_travel_target != NO_POS)
            _travel_step();
        else
            _update_movement();
    }
}

void GameScreen::_update_message_row(double delta) {
    if (_answer_hold > 0.0) {
        _answer_hold -= delta;
        if (timer_expired(_answer_hold)) {
            // Must be zeroed before show_message is called: with a hold still above 0, the message
            // would be deferred again instead of shown.
            _answer_hold = 0.0;
            if (_has_deferred_message) {
                _has_deferred_message = false;
                show_message(_deferred_message, _deferred_color, true);
            }
        }
    }
    // The row is freed by time alone. With nothing queued the old text stays in current_message,
    // and show_message counts the row as free because the timer has run out.
    if (!timer_expired(message_timer)) {
        message_timer -= delta;
        _host.request_redraw();
    } else if (!message_queue.empty()) {
        _show_next_message();
        _host.request_redraw();
    }
}

// Gives one hit point each time heal_timer runs out, then sets a new wait that depends on the
// temple, the spell and whether a fight is on.
void GameScreen::_update_healing(double delta) {
    if (player.hp >= player.max_hp) {
        // At full health the timer rests at 0, so outside a fight the first point after a wound
        // comes back without a wait.
        heal_timer = 0.0;
        return;
    }
    heal_timer -= delta;
    if (!timer_expired(heal_timer))
        return;

    bool on_temple = _is_on_temple();
    bool regenerating = regen_timer > 0.0;
    bool in_combat = _is_fight_active();
    if (in_combat && !regenerating) {
        // Without the spell nothing heals in a fight; the short wait only sets when to look again,
        // so ordinary healing starts soon after the fight ends.
        heal_timer = 0.5;
        return;
    }
    double interval = BASE_HEAL_INTERVAL;
    if (in_combat) {
        // The temple's bonus does not count in a fight. Outside one, both divisors apply, one
        // after the other, so temple and spell strengthen each other.
        interval /= REGEN_SPELL_MULTIPLIER;
    } else {
        if (on_temple)
            interval /= TEMPLE_HEAL_MULTIPLIER;
        if (regenerating)
            interval /= REGEN_SPELL_MULTIPLIER;
    }
    player.hp += 1;

    // Plain healing matches none of these branches and posts no message, which keeps the row free
    // for news.
    if (in_combat) {
        show_message("Regeneration heals you mid-combat! (+1 HP)", Colors::MEDIUM_PURPLE);
    } else if (on_temple && regenerating) {
        show_message("Powerful healing energy restores you! (+1 HP)", Colors::LIGHT_GREEN);
    } else if (on_temple) {
        show_message("The temple's light heals you... (+1 HP)", Colors::LIGHT_GREEN);
    } else if (regenerating) {
        show_message("Regeneration heals your wounds. (+1 HP)", Colors::MEDIUM_PURPLE);
    }
    // Varies the wait by a tenth either way: an interval of 2.0 becomes anything from 1.8 to 2.2.
    heal_timer = interval * rng().range_real(0.9, 1.1);
    _host.request_redraw();
}

void GameScreen::_update_movement() {
    _prev_player_pos = player.pos;
    struct Step {
        Action action;
        GridPos offset;
    };
    // The first match wins, so a diagonal goes before the straight directions that may be pressed
    // along with it. y grows downwards, which makes up -1.
    static constexpr Step STEPS[] = {
        {Action::UI_UP_LEFT, {-1, -1}},  {Action::UI_UP_RIGHT, {1, -1}},
        {Action::UI_DOWN_LEFT, {-1, 1}}, {Action::UI_DOWN_RIGHT, {1, 1}},
        {Action::UI_UP, {0, -1}},        {Action::UI_DOWN, {0, 1}},
        {Action::UI_LEFT, {-1, 0}},      {Action::UI_RIGHT, {1, 0}},
    };
    const Input& input = _host.input();
    // A tap is served by this tick whether a hold serves it too or not: one step at most.
    const Action tapped = std::exchange(_tapped_direction, Action::NONE);
    // A held direction ends the search even when its way is blocked: no other direction is tried
    // on this tick, and the tap is spent as well.
    for (const Step& step : STEPS) {
        if (input.is_action_pressed(step.action)) {
            _step_to(player.pos + step.offset);
            return;
        }
    }
    for (const Step& step : STEPS) {
        if (step.action == tapped) {
            _step_to(player.pos + step.offset);
            return;
        }
    }
}

// Tries to put the hero on target and lets the world respond. On false he has not moved and
// move_timer is not restarted, so another direction can be tried on the next tick.
bool GameScreen::_step_to(const GridPos& target) {
    if (!_can_move_to(target))
        return false;
    // Set first, because the fog, the tile check, the stairs hint and the temple test below all
    // read player.pos.
    player.pos = target;
    fog.reveal_around(player.pos);
    _check_tile_interactions();
    if (dungeon && player.pos == dungeon->stairs_pos) {
        // Space is a fixed key of the act, so it is always the one to name.
        const Input& input = _host.input();
        show_message(input.pad_in_use()     ? "Stairs down: press A or tap ACT to descend"
                     : input.touch_screen() ? "Stairs down: press Space or tap ACT to descend"
                                            : "Stairs down: press Space or click ACT to descend",
                     Colors::CYAN);
    }
    // Monsters also move in answer to each step, on top of their wander timer, but not while the
    // hero stands on the temple.
    if (!_is_on_temple())
        _try_move_enemies();
    move_timer = move_delay;
    _refresh_action_label();
    _host.request_redraw();
    return true;
}

void GameScreen::_refresh_action_label() {
    // In the order the world answers a tap on the button: the chest, the fight, the stairs.
    using Label = TouchControls::ActLabel;
    Label label = Label::ACT;
    if (dungeon && dungeon->has_chest_at(player.pos))
        label = Label::OPEN;
    else if (_is_fight_active())
        label = Label::FLEE;
    else if (dungeon && dungeon->stairs_pos != NO_POS && player.pos == dungeon->stairs_pos)
        label = Label::DESCEND;
    touch_controls.set_action_label(label);
}

// Every text is logged first, whatever becomes of it on the row. It is then deferred if it is
// immediate during an answer's hold, shown if it is immediate or the row is free, and queued
// otherwise.
void GameScreen::show_message(const std::string& text, const Color& color, bool immediate) {
    message_log.add(text, color);
    if (immediate && _answer_hold > 0.0) {
        // A fight's news waits for the answer's moment; a newer one replaces an older one.
        _deferred_message = text;
        _deferred_color = color;
        _has_deferred_message = true;
        return;
    }
    if (immediate || current_message.empty() || timer_expired(message_timer)) {
        current_message = text;
        message_color = color;
        message_timer = GameConfig::MESSAGE_DURATION;
        // Only ordinary news may be put back after an answer displaces it; _show_answer reads this
        // flag.
        _current_may_return = !immediate;
        _host.request_redraw();
        return;
    }
    message_queue.emplace_back(text, color);
}

// Shows the reply to something the player did, ahead of whatever is on the row. A failed save is
// recognised by its exact text, so callers must pass that very constant; with no note to add, the
// text is shown as it came.
void GameScreen::post_answer(const std::string& text, const Color& color) {
    // Where the place of the saves can say why a save failed (the browser's storage), the
    // message says it.
    if (text == PauseMenu::SAVE_FAILED_MESSAGE) {
        if (std::string note = _saves.last_failure_note(); !note.empty()) {
            const std::string told = "Not saved: " + note;
            message_log.add(told, color);
            _show_answer(told, color);
            return;
        }
    }
    message_log.add(text, color);
    _show_answer(text, color);
}

void GameScreen::_show_answer(const std::string& text, const Color& color) {
    // Queued news that the answer pushes off the row comes back after it; a fight's news or an
    // older answer is stale by then.
    if (_current_may_return && !current_message.empty() && !timer_expired(message_timer))
        message_queue.emplace_front(std::move(current_message), message_color);
    _current_may_return = false;
    current_message = text;
    message_color = color;
    message_timer = GameConfig::MESSAGE_DURATION;
    // While this runs, immediate messages are deferred; ordinary ones are queued anyway, since the
    // answer occupies the row.
    _answer_hold = ANSWER_HOLD;
    _host.request_redraw();
}

void GameScreen::_show_next_message() {
    if (message_queue.empty()) {
        current_message.clear();
        return;
    }
    current_message = std::move(message_queue.front().first);
    message_color = message_queue.front().second;
    message_queue.pop_front();
    message_timer = GameConfig::MESSAGE_DURATION;
    _current_may_return = true;
}

void GameScreen::_start_music_deferred() {
    // The host drops the timer with this screen, so it never fires on a screen that is gone.
    _host.start_timer(0.1, [this] {
        // Not over the victory music, should the sword be taken within the first moment.
        if (!_left && music_player && !victory_screen.is_open())
            music_player->play();
    });
}

void GameScreen::_on_music_finished() {
    if (!victory_screen.is_open() && music_player)
        music_player->play();
}

// Starts the track again each time it ends, so it loops until stopped.
void GameScreen::_on_victory_music_finished() {
    if (victory_music_player)
        victory_music_player->play();
}

void GameScreen::_stop_dungeon_music() {
    if (music_player)
        music_player->stop();
}

void GameScreen::_play_victory_music() {
    if (victory_music_player)
        victory_music_player->play();
}

void GameScreen::show_touch_controls() {
    // Closing a menu opened over another overlay leaves the buttons hidden under that one.
    if (!_overlays.hides_touch_controls())
        touch_controls.show();
}

void GameScreen::cast_spell(int64_t spell) {
    // Checked before the cast, which would turn a negative number into a huge index.
    if (spell >= 0)
        _cast_spell(static_cast<size_t>(spell));
}

void GameScreen::_quit_to_title() {
    // Set before the switch, so the delayed start of the music does nothing if it fires after the
    // player has left.
    _left = true;
    _host.switch_to_title();
}

// Both tests are needed: current_combat may be empty, or may still hold a fight that is already
// over.
bool GameScreen::_is_fight_active() const {
    return current_combat && current_combat->is_active();
}

void GameScreen::quit_to_title() {
    if (_has_unsaved_progress())
        leave_dialog.open(false);
    else
        _quit_to_title();
}

// Leaves without asking; the question belongs to quit_to_title and asks_before_closing.
void GameScreen::leave_dungeon(bool close_window) {
    if (close_window)
        _host.request_quit();
    else
        _quit_to_title();
}

bool GameScreen::asks_before_closing() const {
    // An open dialog is already asking, so a second request to close does not raise the question
    // again.
    return !leave_dialog.is_open() && _has_unsaved_progress();
}

// Decides what counts as progress: the hero's saved fields, the floor's seed, and the piles and
// chests still there. Monsters and fog are left out, so a change to them alone does not count. The
// library keeps object keys sorted, so equal states give equal text.
std::string GameScreen::_progress_fingerprint() const {
    nlohmann::json progress = {{"hero", player.to_save_data()}, {"seed", dungeon_seed}};
    if (dungeon) {
        nlohmann::json piles = nlohmann::json::array();
        for (const auto& pile : dungeon->gold_piles)
            piles.push_back({pile.first.x, pile.first.y, pile.second});
        nlohmann::json chests = nlohmann::json::array();
        for (const GridPos& chest : dungeon->chests)
            chests.push_back({chest.x, chest.y});
        progress["gold_piles"] = piles;
        progress["chests"] = chests;
    }
    return progress.dump();
}

bool GameScreen::_has_unsaved_progress() const {
    // A dead hero has lost it already; a won game was saved as the sword was taken.
    if (player.hp <= 0 || victory_screen.is_open())
        return false;
    return _progress_fingerprint() != _saved_progress;
}

// False as well before there is a floor, so callers need no check of their own.
bool GameScreen::_is_on_temple() const {
    return dungeon && player.pos == dungeon->temple_pos;
}
