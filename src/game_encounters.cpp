// Monsters that see, hear, chase and wander; the start and end of fights.
#include <algorithm>
#include <cstdlib>

#include "game.h"
#include "platform/random.h"

namespace {
// Moves and spawns the monsters and carries a fight from its start to its settlement. A fight
// begins when the hero steps at a monster or a chasing monster's next step is the hero's cell;
// both ways lead through _start_combat, which fills current_combat. After a round the blow is
// copied into the hit fields that the drawing reads, and _on_combat_ended applies the outcome and
// clears the fight. Monsters do not move while a fight is active.
int64_t chebyshev(const GridPos& a, const GridPos& b) {
    return std::max(std::llabs(a.x - b.x), std::llabs(a.y - b.y));
}
// Counts steps without diagonals: cells 3 across and 4 down are 7 apart here but 4 by chebyshev,
// so spawning measures distance more generously than sight does.
int64_t manhattan(const GridPos& a, const GridPos& b) {
    return std::llabs(a.x - b.x) + std::llabs(a.y - b.y);
}
}  // namespace

// Walks a Bresenham line and fails at the first cell that cannot be walked on. The two end cells
// are not tested. From (0, 0) to (4, 2) it checks (1, 0), (2, 0) and (3, 1).
bool GameScreen::_has_line_of_sight(const GridPos& from_pos, const GridPos& to_pos,
                                    int64_t max_range) const {
    if (chebyshev(from_pos, to_pos) > max_range)
        return false;
    if (from_pos == to_pos)
        return true;
    int64_t x0 = from_pos.x, y0 = from_pos.y, x1 = to_pos.x, y1 = to_pos.y;
    bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
    // The loop advances along x, so a line taller than wide swaps its axes here and swaps them
    // back for each cell it tests.
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // Walking from the smaller x in both directions tests the same cells, so within equal ranges A
    // sees B exactly when B sees A.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int64_t dx = x1 - x0;
    int64_t dy = std::llabs(y1 - y0);
    int64_t error = dx / 2;
    int64_t y = y0;
    int64_t step = y0 < y1 ? 1 : -1;
    for (int64_t x = x0 + 1; x <= x1 - 1; ++x) {
        GridPos cell = steep ? GridPos{y, x} : GridPos{x, y};
        if (!dungeon->is_walkable(cell))
            return false;
        error -= dy;
        if (error < 0) {
            y += step;
            error += dx;
        }
    }
    return true;
}

// More than a question: a monster on the target starts a fight, and the false answer keeps the
// hero from also taking the step. Call it only for a step that is really meant.
bool GameScreen::_can_move_to(const GridPos& target) {
    if (!dungeon->is_walkable(target))
        return false;
    if (Enemy* enemy = dungeon->get_enemy_at(target)) {
        _start_combat(*enemy, true);
        return false;
    }
    return true;
}

void GameScreen::_start_combat(Enemy& enemy, bool player_initiated) {
    // Old messages go before anything new is shown; clearing later would also drop the line about
    // lost invisibility.
    message_queue.clear();
    // An answer to the player keeps its moment; the fight's opening follows it.
    if (_answer_hold <= 0.0) {
        current_message.clear();
        message_timer = 0.0;
    }
    touch_controls.set_fleeing(true);
    _hit_flash = 0.0;
    _hit_blow = Blow::NONE;
    if (player.is_invisible) {
        player.is_invisible = false;
        show_message("Combat breaks your invisibility!", Colors::ORANGE);
    }
    MessageSink sink = [this](const std::string& text, const Color& color, bool immediate) {
        show_message(text, color, immediate);
    };
    // The fight names the monster by its place in the floor's list, which a spawn may grow.
    std::vector<Enemy>& enemies = dungeon->enemies;
    // Searched by address. If the monster is not in the list, the index ends at the list's size
    // and the fight is given the monster itself.
    size_t index = 0;
    while (index < enemies.size() && &enemies[index] != &enemy)
        ++index;
    if (index < enemies.size())
        current_combat =
            std::make_unique<Combat>(player, enemies, index, std::move(sink), player_initiated);
    else
        current_combat = std::make_unique<Combat>(player, enemy, std::move(sink), player_initiated);
    _host.request_redraw();
}

void GameScreen::_on_round_fought() {
    _hit_blow = current_combat->last_blow;
    _hit_damage = current_combat->last_damage;
    // A round without a blow shows no flash; otherwise the full duration starts over, even if the
    // previous flash was still running.
    _hit_flash = _hit_blow == Blow::NONE ? 0.0 : HIT_FLASH_DURATION;
    _host.request_redraw();
}

void GameScreen::_update_hit_flash(double delta) {
    if (_hit_flash <= 0.0)
        return;
    _hit_flash -= delta;
    if (GameConfig::timer_expired(_hit_flash))
        _hit_flash = 0.0;
    // The number rises and fades while it shows; the last repaint takes it away.
    _host.request_animation_redraw();
}

// Any result other than victory or flight moves and removes nothing; the fight is just dropped.
// The hit fields are cleared even when there is no fight.
void GameScreen::_on_combat_ended() {
    _hit_flash = 0.0;
    _hit_blow = Blow::NONE;
    if (!current_combat)
        return;
    CombatResult result = current_combat->get_result();
    Enemy& enemy = current_combat->get_enemy();
    bool initiated = current_combat->was_player_initiated();
    if (result == CombatResult::PLAYER_VICTORY) {
        // The loot is read before the monster leaves the list, since removing it may leave the
        // enemy reference pointing elsewhere.
        LootRecord loot = current_combat->get_pending_loot();
        dungeon->remove_enemy(enemy);
        if (!loot.empty()) {
            pending_loot = loot;
            loot_timer = LOOT_MESSAGE_DELAY;
        }
    } else if (result == CombatResult::PLAYER_FLED) {
        // Whoever stepped in goes back to where it came from, so the two no longer share a cell.
        if (initiated) {
            player.pos = current_combat->get_player_original_pos();
        } else {
            enemy.pos = current_combat->get_enemy_original_pos();
        }
    }
    // Last, because the result, the loot and the original positions are all read from the fight.
    current_combat.reset();
    _host.request_redraw();
}

void GameScreen::_attempt_flee() {
    if (!_is_fight_active())
        return;
    // A failed attempt's parting blow can end the fight too (the hero falls): drop it then.
    if (current_combat->attempt_flee() || !current_combat->is_active())
        _on_combat_ended();
    _host.request_redraw();
}

void GameScreen::_display_pending_loot() {
    if (pending_loot.empty())
        return;
    // Any type but "potion" is announced as a scroll, in the loot's own colour.
    if (pending_loot.type == "potion") {
        show_message("The enemy dropped a Health Potion!", Colors::LIGHT_GREEN);
    } else {
        std::string name = pending_loot.name.empty() ? "Unknown" : pending_loot.name;
        show_message("The enemy dropped a " + name + " scroll!", pending_loot.color);
    }
    // Emptied so the same drop is announced only once.
    pending_loot = LootRecord();
    _host.request_redraw();
}

void GameScreen::_try_move_enemies() {
    if (_is_fight_active())
        return;
    std::vector<GridPos>& occupied = _occupied;
    occupied.clear();
    // The hero's cell counts as taken, so a wandering monster never walks into the hero; only a
    // chasing one starts a fight.
    occupied.push_back(player.pos);
    for (const Enemy& enemy : dungeon->enemies) {
        if (enemy.is_alive)
            occupied.push_back(enemy.pos);
    }
    auto is_occupied = [&](const GridPos& p) {
        return std::find(occupied.begin(), occupied.end(), p) != occupied.end();
    };

    bool heard = false;
    for (Enemy& enemy : dungeon->enemies) {
        if (!enemy.is_alive)
            continue;
        if (!player.is_invisible) {
            // Refreshed only while the hero is visible. Under invisibility the old value stays,
            // and the test below makes the monster wander regardless.
            enemy.is_aware = _has_line_of_sight(enemy.pos, player.pos, enemy.sight_range);
        }
        GridPos next = enemy.pos;
        if (player.is_invisible || !enemy.is_aware) {
            // A draw above WANDER_CHANCE leaves the monster where it is this time.
            if (rng().real() > WANDER_CHANCE)
                continue;
            std::vector<GridPos>& directions = _directions;
            directions.assign(GameConfig::DIRECTIONS.begin(), GameConfig::DIRECTIONS.end());
            // A copy is shuffled, and the first free walkable neighbour wins, so no direction is
            // favoured.
            rng().shuffle(directions);
            for (const GridPos& d : directions) {
                GridPos cell = enemy.pos + d;
                if (dungeon->is_walkable(cell) && !is_occupied(cell)) {
                    next = cell;
                    break;
                }
            }
        } else {
            next = pathfinder.get_next_step(enemy.pos, player.pos);
        }
        if (next == enemy.pos)
            continue;
        // Must come before the test for taken cells, which includes the hero's cell and would
        // block every attack. The return ends the pass: the remaining monsters do not move.
        if (next == player.pos) {
            _start_combat(enemy, false);
            return;
        }
        if (is_occupied(next))
            continue;
        GridPos old = enemy.pos;
        enemy.pos = next;
        // Heard means stepping onto an unrevealed cell with a clear line to the hero in range;
        // several such monsters still give one message.
        if (!fog.is_revealed(next) && _has_line_of_sight(player.pos, next, HEARING_DISTANCE)) {
            heard = true;
        }
        // Kept current within the pass: a later monster may enter the cell just left but not the
        // one just taken.
        auto it = std::find(occupied.begin(), occupied.end(), old);
        if (it != occupied.end())
            *it = next;
    }
    if (heard)
        show_message("You hear something nearby...", Colors::DARK_GRAY);
    _host.request_redraw();
}

void GameScreen::_try_spawn_enemy() {
    int64_t alive = 0;
    for (const Enemy& e : dungeon->enemies)
        alive += e.is_alive ? 1 : 0;
    // Only living monsters count towards the limit.
    if (alive >= MAX_ENEMIES)
        return;

    std::vector<GridPos> excluded{player.pos, dungeon->stairs_pos, dungeon->temple_pos};
    for (const GridPos& p : dungeon->get_enemy_positions())
        excluded.push_back(p);
    for (const auto& pile : dungeon->gold_piles)
        excluded.push_back(pile.first);

    std::vector<GridPos> candidates;
    for (const GridPos& cell : dungeon->walkable_tiles) {
        if (std::find(excluded.begin(), excluded.end(), cell) != excluded.end())
            continue;
        if (manhattan(cell, player.pos) < RESPAWN_MIN_DISTANCE)
            continue;
        candidates.push_back(cell);
    }
    // With no cell both free and far enough away, nothing appears this time.
    if (candidates.empty())
        return;

    GridPos cell = rng().element(candidates);
    Enemy enemy = Enemy::create_random(player.dungeon_level, player.battle_skill, player.max_hp);
    enemy.pos = cell;
    // Growing the list can move its elements, so references to monsters taken before this line
    // must not be used after it.
    dungeon->enemies.push_back(enemy);
    // A monster arriving on an unrevealed cell comes without a message.
    if (fog.is_revealed(cell)) {
        show_message("A " + dungeon->enemies.back().display_name + " appears from the shadows!",
                     Colors::ORANGE);
    }
    _host.request_redraw();
}
