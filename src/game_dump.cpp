// The game screen's part of the headless state dump.
#include "game.h"
#include "save_manager.h"
#include "ui/ui_common.h"

namespace {

// Writes a snapshot of the game as JSON without changing the game: the state goes under "game" and
// what the top overlay offers to a finger under "targets". The helpers turn enums into names,
// cells into [x, y] pairs and raw path bytes into valid text. Parts that may be absent, such as
// the floor, the fight and the waiting loot, appear as null, so their keys stay in place.
const char* blow_name(Blow blow) {
    switch (blow) {
        case Blow::HERO:
            return "HERO";
        case Blow::MONSTER:
            return "MONSTER";
        case Blow::SHIELD:
            return "SHIELD";
        default:
            return "NONE";
    }
}
// NO_POS gets no special form: a missing staircase or sword appears as that marker's plain
// coordinates.
nlohmann::json pos_json(const GridPos& p) {
    return nlohmann::json::array({p.x, p.y});
}

template <typename Cells>
nlohmann::json positions_json(const Cells& cells) {
    // Made an array at once, because a default JSON value is null and an empty list would then be
    // dumped as null instead of [].
    nlohmann::json out = nlohmann::json::array();
    for (const GridPos& p : cells)
        out.push_back(pos_json(p));
    return out;
}

const char* result_name(CombatResult result) {
    switch (result) {
        case CombatResult::ONGOING:
            return "ONGOING";
        case CombatResult::PLAYER_VICTORY:
            return "PLAYER_VICTORY";
        case CombatResult::PLAYER_DEFEATED:
            return "PLAYER_DEFEATED";
        case CombatResult::PLAYER_FLED:
            return "PLAYER_FLED";
    }
    // Reached only by a value outside the cases above.
    return "ONGOING";
}

// A path's bytes need not be UTF-8 (a folder named in Latin-1, a recording's folder text); a
// dump holds text, so each byte that is not UTF-8 reads as U+FFFD instead of stopping the dump.
std::string as_utf8(const std::string& bytes) {
    // Writing with the replace handler swaps the bad bytes, where the default handler would throw.
    // The result is a quoted and escaped JSON string, so it is parsed again to get the plain text
    // back.
    const std::string quoted =
        nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Parsing with exceptions off gives a discarded value on failure, which is not a string and so
    // becomes empty text below.
    const nlohmann::json text = nlohmann::json::parse(quoted, nullptr, false);
    return text.is_string() ? text.get<std::string>() : std::string();
}

// A player that was never created counts as stopped.
const char* music_state(const std::unique_ptr<MusicPlayer>& player) {
    return player && player->is_playing() ? "playing" : "stopped";
}
}  // namespace

void GameScreen::dump_state(nlohmann::json& out) const {
    nlohmann::json game;
    // The save record is the base, and the flags below are set on top of it.
    nlohmann::json hero = player.to_save_data();
    hero["is_shielded"] = player.is_shielded;
    hero["is_invisible"] = player.is_invisible;
    hero["is_regenerating"] = player.is_regenerating;
    hero["has_light"] = player.has_light;
    hero["has_drift"] = player.has_drift;
    game["player"] = hero;
    game["dungeon_seed"] = dungeon_seed;
    game["sword_level"] = sword_level;

    // Stays null when there is no dungeon.
    nlohmann::json floor;
    if (dungeon) {
        floor["walkable_tiles"] = positions_json(dungeon->walkable_tiles);
        floor["stairs_pos"] = pos_json(dungeon->stairs_pos);
        floor["temple_pos"] = pos_json(dungeon->temple_pos);
        floor["sword_pos"] = pos_json(dungeon->sword_pos);
        nlohmann::json piles = nlohmann::json::array();
        for (const auto& pile : dungeon->gold_piles) {
            // Each pile is a flat triple, its cell followed by its value: 25 at cell (4, 7) gives
            // [4, 7, 25].
            piles.push_back({pile.first.x, pile.first.y, pile.second});
        }
        floor["gold_piles"] = piles;
        floor["chests"] = positions_json(dungeon->chests);
        nlohmann::json enemies = nlohmann::json::array();
        for (const Enemy& enemy : dungeon->enemies) {
            nlohmann::json record = enemy.to_save_data();
            record["name"] = enemy.display_name;
            enemies.push_back(record);
        }
        floor["enemies"] = enemies;
    }
    game["floor"] = floor;

    nlohmann::json fog_json;
    fog_json["revealed_tiles"] = positions_json(fog.get_revealed_tiles());
    fog_json["reveal_queue"] = positions_json(fog.get_reveal_queue());
    game["fog"] = fog_json;

    nlohmann::json queue = nlohmann::json::array();
    // Only the text of a waiting message is listed, in queue order.
    for (const auto& entry : message_queue)
        queue.push_back(entry.first);
    // A braced list made only of pairs that start with a string becomes a JSON object; other lists
    // become arrays.
    game["message"] = {{"text", current_message}, {"timer", message_timer}, {"queue", queue}};
    game["timers"] = {{"move_timer", move_timer},       {"heal_timer", heal_timer},
                      {"regen_timer", regen_timer},     {"wander_timer", wander_timer},
                      {"respawn_timer", respawn_timer}, {"loot_timer", loot_timer}};
    game["music"] = {{"music_player", music_state(music_player)},
                     {"victory_music_player", music_state(victory_music_player)}};

    if (current_combat && dungeon) {
        nlohmann::json combat;
        // The monster is named by its place in "enemies" above, found by address. It stays -1 when
        // the fight's monster is not an element of that list.
        int64_t index = -1;
        for (size_t i = 0; i < dungeon->enemies.size(); ++i) {
            if (&dungeon->enemies[i] == &current_combat->get_enemy())
                index = int64_t(i);
        }
        combat["enemy"] = index;
        combat["result"] = result_name(current_combat->get_result());
        combat["player_initiated"] = current_combat->was_player_initiated();
        combat["round_timer"] = current_combat->round_timer;
        combat["rounds_fought"] = current_combat->rounds_fought;
        combat["last_blow"] = blow_name(current_combat->last_blow);
        combat["last_damage"] = current_combat->last_damage;
        combat["hit_flash"] = _hit_flash;
        game["combat"] = combat;
    } else {
        game["combat"] = nullptr;
    }
    if (pending_loot.empty()) {
        game["pending_loot"] = nullptr;
    } else {
        const Color& c = pending_loot.color;
        game["pending_loot"] = {{"type", pending_loot.type},
                                {"name", pending_loot.name},
                                {"color", {c.r, c.g, c.b, c.a}}};
    }

    // Starts as an empty object for the overlays to fill; the touch controls are added afterwards
    // under their own key.
    nlohmann::json overlays = nlohmann::json::object();
    _overlays.dump_state(overlays);
    overlays["touch_controls"] = touch_controls.dump_state();
    game["overlays"] = overlays;
    // Converted because a string that is not UTF-8 would make a later default dump of the whole
    // document throw.
    game["save_path"] = as_utf8(_saves.get_save_path(_saves.active_slot));
    game["travel"] = _travel_dump();
    out["game"] = game;
    // What the top overlay offers to a finger; the touch buttons are listed with their controls.
    out["targets"] = Ui::targets_json(_overlays.targets());
}
