/*
 * Starts a game screen on the fake host and lets a test swap its generated floor for a drawn one.
 * The constructor wires host, saves and game together and starts the game; set_floor then turns a
 * picture into a DungeonData, installs it and clears what the old floor left behind. After that a
 * test steps the game with run() and reads the outcome from the game or its messages.
 */
#include "support/game_fixture.h"

#include "platform/log.h"

GameFixture::GameFixture(std::set<std::string> missing_assets)
    : saves(host.data), game(host, saves) {
    // Must come before start(), so that the loads made there already find these paths missing.
    host.res.missing = std::move(missing_assets);
    set_log_sink([this](bool, std::string_view line) { log_lines.emplace_back(line); });
    // The slot is static and outlives a fixture, so it is set here to keep one test's choice from
    // reaching the next.
    SaveManager::active_slot = 0;
    game.start();
}

GameFixture::~GameFixture() {
    // The sink captures this fixture; left in place, a later log line would write into a destroyed
    // object.
    set_log_sink({});
}

void GameFixture::set_floor(const std::vector<std::string>& rows, GridPos origin) {
    DungeonData floor;
    marks.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t j = 0; j < rows[i].size(); ++j) {
            const char c = rows[i][j];
            if (c == '#' || c == ' ')
                continue;
            // With the default origin {0, 2}, the character in row 1, column 3 becomes the cell
            // (3, 3).
            const GridPos cell{origin.x + int64_t(j), origin.y + int64_t(i)};
            floor.add_walkable_tile(cell);
            marks[c].push_back(cell);
            switch (c) {
                case 'T':
                    floor.temple_pos = cell;
                    break;
                case '>':
                    floor.stairs_pos = cell;
                    break;
                case '$':
                    floor.gold_piles.emplace_back(cell, 10);
                    break;
                case 'C':
                    floor.chests.push_back(cell);
                    break;
                case '!':
                    floor.sword_pos = cell;
                    break;
                case 'M': {
                    Enemy slime(EnemyType::SLIME, 1);
                    slime.pos = cell;
                    floor.enemies.push_back(slime);
                    break;
                }
                case '@':
                    // A picture without '@' leaves the hero at the old coordinates, which may not
                    // be walkable on the new floor.
                    game.player.pos = cell;
                    break;
                default:
                    break;
            }
        }
    }
    game.dungeon = std::move(floor);
    // Built from the installed dungeon, because floor has been moved from by now.
    game.pathfinder.build_from_dungeon(*game.dungeon);
    game.fog.reset();
    game.current_combat.reset();
    clear_messages();
    game.move_timer = 0.0;
    game.heal_timer = 0.0;
    game.wander_timer = GameScreen::WANDER_INTERVAL;
    game.respawn_timer = GameScreen::RESPAWN_INTERVAL;
    Access::prev_player_pos(game) = NO_POS;
}

std::vector<std::string> GameFixture::messages() const {
    std::vector<std::string> out;
    if (!game.current_message.empty())
        out.push_back(game.current_message);
    for (const auto& entry : game.message_queue)
        out.push_back(entry.first);
    return out;
}

std::string GameFixture::last_message() const {
    // Queued messages are newer than the shown one: with "A" shown and "B", "C" queued, this
    // returns "C". With none at all it returns an empty string.
    if (!game.message_queue.empty())
        return game.message_queue.back().first;
    return game.current_message;
}

void GameFixture::clear_messages() {
    game.message_queue.clear();
    game.current_message.clear();
    game.message_timer = 0.0;
}

void GameFixture::run(int frames, double delta) {
    // Steps the game alone; the host's timers move only through host.advance().
    for (int i = 0; i < frames; ++i)
        game.update(delta);
}
