#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "enemy.h"
#include "game_config.h"

// One floor: its walkable cells in carving order, its fixed features and its movable contents.
struct DungeonData {
    // In carving order; every random pick of a cell indexes into this order. Cells are added
    // with add_walkable_tile (a list edited directly is re-indexed on the next lookup).
    std::vector<GridPos> walkable_tiles;
    // The floor image's rotation (0, pi/2, pi or 3pi/2) of each walkable cell, in the order
    // of walkable_tiles; a cell without an entry is drawn unrotated.
    std::vector<std::pair<GridPos, double>> floor_rotations;
    GridPos stairs_pos = NO_POS;  // NO_POS on the final level
    GridPos temple_pos = NO_POS;
    GridPos sword_pos = NO_POS;  // NO_POS when no sword lies here
    // Cell and amount, in the order the piles were laid.
    std::vector<std::pair<GridPos, int64_t>> gold_piles;
    // Unopened chests.
    std::vector<GridPos> chests;
    // A killed monster stays listed, not alive, until its fight ends.
    std::vector<Enemy> enemies;

    // Appends pos unless it is already walkable; returns whether it was added.
    bool add_walkable_tile(const GridPos& pos);
    bool is_walkable(const GridPos& pos) const { return walkable_index(pos) >= 0; }
    // Index of pos in walkable_tiles, -1 when it is not walkable.
    int64_t walkable_index(const GridPos& pos) const;
    // 0 for a cell without a rotation.
    double rotation_at(const GridPos& pos) const;

    // A uniformly random walkable cell not in exclude, or of all walkable cells when every one
    // is excluded: exactly one draw. NO_POS without a draw on a floor with no walkable cell.
    GridPos pick_random_walkable(const std::vector<GridPos>& exclude = {}) const;

    bool has_gold_at(const GridPos& pos) const;
    // Amount of the pile on pos, 0 when there is none.
    int64_t gold_at(const GridPos& pos) const;
    // Removes the pile on pos and returns its amount; 0 when there is none.
    int64_t pickup_gold_at(const GridPos& pos);
    // Sets the pile on pos (an existing pile keeps its place in the order); 0 or less removes it.
    void set_gold_at(const GridPos& pos, int64_t amount);

    // The first living monster on pos, in list order; nullptr when there is none.
    Enemy* get_enemy_at(const GridPos& pos);
    const Enemy* get_enemy_at(const GridPos& pos) const;
    // Removes that very monster (by identity); nothing when it is not listed.
    void remove_enemy(const Enemy& enemy);
    // Cells of the living monsters, in list order.
    std::vector<GridPos> get_enemy_positions() const;

    bool has_chest_at(const GridPos& pos) const;
    // Removes the chest on pos; false when there is none.
    bool open_chest_at(const GridPos& pos);

  private:
    void _sync_index() const;

    // Cell to index in walkable_tiles over the dungeon area, -1 for a wall.
    mutable std::vector<int32_t> _tile_index;
    mutable size_t _indexed_count = 0;
    // Walkable cells outside the dungeon area, found by a scan of the list.
    mutable size_t _outside_count = 0;
};

// Builds floors from rng(). The caller seeds rng() with the floor's seed right before
// generate and reseeds it from the clock right after, so a floor is a pure function of its
// seed and the arguments; the order of draws below is what saved games rely on.
class DungeonGenerator {
  public:
    static constexpr int64_t MIN_GOLD_PILES = 3;
    static constexpr int64_t MAX_GOLD_PILES = 6;
    static constexpr int64_t MIN_PILE_GOLD = 5;
    static constexpr int64_t MAX_PILE_GOLD = 25;
    static constexpr int64_t NUM_ENEMIES = 5;
    static constexpr int64_t NUM_CHESTS = 2;
    static constexpr int64_t MAX_REDRAWS = 20;
    static constexpr int64_t FINAL_LEVEL = 20;

    int64_t grid_width = GameConfig::GAMEPLAY_WIDTH;
    int64_t grid_height = GameConfig::GRID_HEIGHT;
    int64_t tunnel_count = GameConfig::TUNNEL_COUNT;
    int64_t tunnel_length = GameConfig::TUNNEL_LENGTH;
    std::vector<GameConfig::RoomConfig> room_configs{GameConfig::ROOM_CONFIGS.begin(),
                                                     GameConfig::ROOM_CONFIGS.end()};

    DungeonData generate(int64_t dungeon_level = 1, GridPos player_spawn_pos = NO_POS,
                         int64_t player_battle_skill = 10, int64_t player_max_hp = 16,
                         bool skip_enemies = false, bool place_sword = false) const;

  private:
    bool _is_valid_tunnel_position(const GridPos& pos) const;
    bool _is_valid_room_position(const GridPos& pos) const {
        return _is_valid_tunnel_position(pos);
    }

    void _carve_tunnels(DungeonData& data) const;
    void _carve_rooms(DungeonData& data) const;
    void _place_stairs_and_temple(DungeonData& data, int64_t dungeon_level) const;
    void _place_gold(DungeonData& data) const;
    void _place_enemies(DungeonData& data, const GridPos& player_spawn_pos, int64_t dungeon_level,
                        int64_t player_battle_skill, int64_t player_max_hp) const;
    void _place_chests(DungeonData& data, const GridPos& player_spawn_pos) const;
    void _assign_rotations(DungeonData& data) const;
};

// FNV-1a over everything a floor holds, in order: its cells, stairs, temple, sword, piles,
// monsters (kind, cell, statistics), chests and rotations. Pinned in the tests so that no
// change gives an old save's seed a different floor.
uint64_t fingerprint(const DungeonData& data);
