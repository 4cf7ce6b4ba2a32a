// Handing the running game to the save store, and rebuilding a game from a saved document.
#include "game.h"
#include "platform/random.h"
#include "save_manager.h"

bool GameScreen::_save_game() {
    std::vector<nlohmann::json> enemies;
    enemies.reserve(dungeon->enemies.size());
    for (const Enemy& enemy : dungeon->enemies)
        enemies.push_back(enemy.to_save_data());
    return _saves.save_to_active_slot(player.to_save_data(), dungeon_seed, fog.get_revealed_tiles(),
                                      enemies, sword_level, dungeon->gold_piles, dungeon->chests);
}

void GameScreen::_load_from_save(const nlohmann::json& document, bool clear_fog) {
    SaveContents contents = SaveManager::read_contents(document);
    player.load_from_save_data(contents.player);
    const bool too_deep = player.dungeon_level > MAX_DUNGEON_LEVEL;
    if (too_deep)
        player.dungeon_level = MAX_DUNGEON_LEVEL;
    sword_level = contents.sword_level ? *contents.sword_level
                                       : rng().range_int(MIN_SWORD_LEVEL, MAX_DUNGEON_LEVEL);

    if (too_deep) {
        sword_level = MAX_DUNGEON_LEVEL;
        _generate_new_level();
    } else {
        _generate_new_level(contents.dungeon_seed, true);
        const GridPos placed = player.pos;
        const nlohmann::json& hero = contents.player;
        if (auto x = SaveManager::int_member(hero, "pos_x"))
            player.pos.x = *x;
        if (auto y = SaveManager::int_member(hero, "pos_y"))
            player.pos.y = *y;
        // A position that does not fit the regenerated floor (an edited save, or one from a
        // build whose floors differed) falls back to the cell a fresh floor gave the hero.
        if (!dungeon->is_walkable(player.pos))
            player.pos = placed;

        dungeon->enemies.clear();
        for (const nlohmann::json& record : contents.enemies) {
            auto enemy = Enemy::from_save_data(record);
            if (enemy && dungeon->is_walkable(enemy->pos))
                dungeon->enemies.push_back(*enemy);
        }
        dungeon->gold_piles.clear();
        for (const auto& pile : contents.gold_piles) {
            if (dungeon->is_walkable(pile.first) && pile.second > 0) {
                dungeon->set_gold_at(pile.first, pile.second);
            }
        }
        dungeon->chests.clear();
        for (const GridPos& chest : contents.chests) {
            if (dungeon->is_walkable(chest) && !dungeon->has_chest_at(chest)) {
                dungeon->chests.push_back(chest);
            }
        }
        fog.reset();
        if (clear_fog) {
            fog.reveal_around(player.pos);
        } else {
            for (const GridPos& cell : contents.revealed_tiles)
                fog.add_revealed_tile(cell);
        }
    }
    if (too_deep) {
        show_message("You've returned to level 20 - the Sword awaits!", Colors::GOLD);
    } else {
        show_message("Welcome back, adventurer!", Colors::GREEN);
    }
    _host.request_redraw();
}
