// Handing the running game to the save store, and rebuilding a game from a saved document.
#include <algorithm>

#include "game.h"
#include "platform/random.h"
#include "save_manager.h"

static_assert(SaveManager::LAST_LEVEL == GameScreen::MAX_DUNGEON_LEVEL);

bool GameScreen::_save_game() {
    std::vector<nlohmann::json> enemies;
    enemies.reserve(dungeon->enemies.size());
    for (const Enemy& enemy : dungeon->enemies)
        enemies.push_back(enemy.to_save_data());
    const bool saved =
        _saves.save_to_active_slot(player.to_save_data(), dungeon_seed, fog.get_revealed_tiles(),
                                   enemies, sword_level, dungeon->gold_piles, dungeon->chests);
    if (saved)
        _note_saved_progress();
    return saved;
}

void GameScreen::_load_from_save(const nlohmann::json& document, bool clear_fog) {
    SaveContents contents = SaveManager::read_contents(document);
    const SavedHero saved = SaveManager::read_hero(contents.player);
    player = saved.hero;
    const bool too_deep = saved.too_deep;
    int64_t stored_sword = contents.sword_level
                               ? *contents.sword_level
                               : rng().range_int(MIN_SWORD_LEVEL, MAX_DUNGEON_LEVEL);
    // A sword not yet taken lies on this floor or deeper, or it could never be reached.
    const int64_t nearest_sword = player.has_sword_of_korvalen
                                      ? MIN_SWORD_LEVEL
                                      : std::max(MIN_SWORD_LEVEL, player.dungeon_level);
    sword_level = std::clamp(stored_sword, nearest_sword, MAX_DUNGEON_LEVEL);

    if (too_deep) {
        sword_level = MAX_DUNGEON_LEVEL;
        _generate_new_level();
        fog.reset();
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
        if (!clear_fog) {
            // A cell off the grid is no cell of the floor: skipped, as a misplaced chest is.
            for (const GridPos& cell : contents.revealed_tiles)
                if (cell.x >= 0 && cell.x < GameConfig::GRID_WIDTH && cell.y >= 0 &&
                    cell.y < GameConfig::GRID_HEIGHT)
                    fog.add_revealed_tile(cell);
        }
    }
    // The player comes back to a lit hero, not to a dark floor that the timed reveal would
    // uncover cell by cell (a save made right after a descent holds no revealed cell at all).
    fog.reveal_points_of_interest({player.pos});

    if (too_deep) {
        show_message("You've returned to level 20 - the Sword awaits!", Colors::GOLD);
    } else {
        show_message("Welcome back, adventurer!", Colors::GREEN);
    }
    // A game saved as the sword was taken is won: it continues to its victory, from which the
    // title is reached, not to an empty floor with nothing left to do.
    if (player.has_sword_of_korvalen)
        victory_screen.show(sword_level);
    _host.request_redraw();
}
