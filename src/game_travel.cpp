// Walking to a tapped cell, and telling what a pressed or pointed-at cell holds.
#include <algorithm>
#include <string>

#include "game.h"

namespace {
// The hero notices a monster as far as the keenest monster sees him.
constexpr int64_t TRAVEL_SIGHT = Enemy::ASSASSIN_SIGHT_RANGE;
const Color TRAVEL_MARK{1.0, 0.85, 0.3, 0.16};
const Color TRAVEL_MARK_EDGE{1.0, 0.85, 0.3, 0.45};
// On a small touch screen a press may wander a fifth of a thumb-sized button (about 10 CSS px,
// as phones allow) and still be a tap or a long press.
constexpr double TOUCH_SLOP_SHARE = 0.2;
}  // namespace

void GameScreen::_follow_touch_slop() {
    const double button = _host.touch_layout().button;
    _gestures.set_still_radius(std::max(PointerGestures::STILL_RADIUS, button * TOUCH_SLOP_SHARE));
}

std::optional<GridPos> GameScreen::_cell_at(Vec2 point) const {
    if (point.x < 0.0 || point.y < 0.0)
        return std::nullopt;
    const GridPos cell{static_cast<int64_t>(point.x) / GameConfig::TILE_SIZE,
                       static_cast<int64_t>(point.y) / GameConfig::TILE_SIZE};
    if (!GameConfig::is_in_bounds(cell))
        return std::nullopt;
    return cell;
}

void GameScreen::_route_pointer(const InputEvent& event, bool& taken) {
    taken = false;
    if (event.is_left_press()) {
        if (_cell_at(event.position))
            _gestures.press(event.position);
        else
            _gestures.cancel();
    } else if (event.type == InputType::POINTER_MOTION) {
        if (_cell_at(event.position) || _gestures.is_pressed())
            _gestures.motion(event.position);
        else
            _gestures.cancel();
    } else if (event.type == InputType::TOUCH_DRAG) {
        // A finger trembles: only a drag that leaves the press's spot stops being a tap.
        if (_gestures.is_pressed())
            _gestures.motion(event.position);
    } else if (event.is_left_release()) {
        if (std::optional<Vec2> tap = _gestures.release())
            taken = _on_tap(*tap);
    }
}

bool GameScreen::_on_tap(Vec2 point) {
    const std::optional<GridPos> cell = _cell_at(point);
    if (!cell || !dungeon || _is_fight_active() || !fog.is_revealed(*cell))
        return false;
    if (*cell == player.pos) {
        // The act key where the hero stands: the chest's question, or the stairs.
        _disarm_act();
        if (dungeon->has_chest_at(player.pos)) {
            chest_popup.open();
            return true;
        }
        if (dungeon->stairs_pos != NO_POS && player.pos == dungeon->stairs_pos) {
            _descend();
            return true;
        }
        return false;
    }
    if (!dungeon->is_walkable(*cell))
        return false;
    _travel_target = *cell;
    _travel_seen = _monsters_in_sight();
    _host.request_redraw();
    return true;
}

void GameScreen::_stop_travel() {
    if (_travel_target == NO_POS)
        return;
    _travel_target = NO_POS;
    _travel_seen = 0;
    _host.request_redraw();  // the mark goes
}

uint64_t GameScreen::_monsters_in_sight() const {
    uint64_t seen = 0;
    for (size_t i = 0; i < dungeon->enemies.size() && i < 64; ++i) {
        const Enemy& enemy = dungeon->enemies[i];
        if (enemy.is_alive && fog.is_revealed(enemy.pos) &&
            _has_line_of_sight(player.pos, enemy.pos, TRAVEL_SIGHT))
            seen |= uint64_t(1) << i;
    }
    return seen;
}

void GameScreen::_travel_step() {
    _prev_player_pos = player.pos;
    if (player.pos == _travel_target) {
        _stop_travel();
        return;
    }
    // A monster that has come into sight since the last step ends the walk; those in sight when
    // it began do not (the player saw them and chose to go).
    const uint64_t seen = _monsters_in_sight();
    if ((seen & ~_travel_seen) != 0) {
        _stop_for_monster(seen & ~_travel_seen);
        return;
    }
    _travel_seen = seen;
    // Only over the cells the hero knows: a walk never finds a way through the dark.
    for (size_t i = 0; i < _travel_passable.size(); ++i)
        _travel_passable[i] = false;
    for (const GridPos& cell : dungeon->walkable_tiles) {
        if (TravelPlanner::in_area(cell) && fog.is_revealed(cell))
            _travel_passable[TravelPlanner::index(cell)] = true;
    }
    const GridPos next = _travel_planner.next_step(player.pos, _travel_target, _travel_passable);
    // Blocked: no known way, or a monster on the next cell (a walk never starts a fight).
    if (next == player.pos || dungeon->get_enemy_at(next) || !_step_to(next)) {
        _stop_travel();
        return;
    }
    if (player.pos == _travel_target) {
        _stop_travel();
        return;
    }
    if (const uint64_t now = _monsters_in_sight() & ~_travel_seen; now != 0)
        _stop_for_monster(now);
}

void GameScreen::_stop_for_monster(uint64_t newly_seen) {
    _stop_travel();
    // Tell why the walk ended: the first monster that came into sight.
    for (size_t i = 0; i < dungeon->enemies.size() && i < 64; ++i) {
        if ((newly_seen >> i) & 1u) {
            show_message(dungeon->enemies[i].display_name + " in sight!", Colors::ORANGE);
            return;
        }
    }
}

void GameScreen::_look_at(Vec2 point) {
    const std::optional<GridPos> cell = _cell_at(point);
    if (!cell || !dungeon || !fog.is_revealed(*cell))
        return;
    const std::string text = _describe_cell(*cell);
    if (!text.empty())
        post_answer(text, Colors::LIGHT_GRAY);
}

std::string GameScreen::_describe_cell(const GridPos& cell) const {
    if (const Enemy* enemy = dungeon->get_enemy_at(cell)) {
        return enemy->display_name + ", level " + std::to_string(enemy->spawn_level) + ", HP " +
               std::to_string(enemy->hp) + "/" + std::to_string(enemy->max_hp);
    }
    if (dungeon->sword_pos != NO_POS && cell == dungeon->sword_pos)
        return "The Sword of Mirethul!";
    if (dungeon->has_chest_at(cell))
        return "A chest";
    if (dungeon->has_gold_at(cell))
        return "Gold";
    if (dungeon->stairs_pos != NO_POS && cell == dungeon->stairs_pos)
        return "Stairs down to depth " + std::to_string(player.dungeon_level + 1);
    if (cell == dungeon->temple_pos)
        return "The temple: heals you and keeps your game";
    if (cell == player.pos) {
        return "You, level " + std::to_string(player.level) + ", HP " + std::to_string(player.hp) +
               "/" + std::to_string(player.max_hp);
    }
    return dungeon->is_walkable(cell) ? "Floor" : "Wall";
}

void GameScreen::_draw_travel_mark(Canvas& canvas) {
    if (_travel_target == NO_POS)
        return;
    const double size = static_cast<double>(GameConfig::TILE_SIZE);
    const Rect rect{static_cast<double>(_travel_target.x) * size,
                    static_cast<double>(_travel_target.y) * size, size, size};
    canvas.fill_rect(rect, TRAVEL_MARK);
    canvas.fill_rect({rect.x, rect.y, rect.w, 1.0}, TRAVEL_MARK_EDGE);
    canvas.fill_rect({rect.x, rect.y + rect.h - 1.0, rect.w, 1.0}, TRAVEL_MARK_EDGE);
    canvas.fill_rect({rect.x, rect.y + 1.0, 1.0, rect.h - 2.0}, TRAVEL_MARK_EDGE);
    canvas.fill_rect({rect.x + rect.w - 1.0, rect.y + 1.0, 1.0, rect.h - 2.0}, TRAVEL_MARK_EDGE);
}

nlohmann::json GameScreen::_travel_dump() const {
    nlohmann::json target = nullptr;
    if (_travel_target != NO_POS)
        target = nlohmann::json::array({_travel_target.x, _travel_target.y});
    return {{"target", target}};
}
