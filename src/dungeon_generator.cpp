/*
 * Answers queries about a floor and builds new floors from random draws. generate() carves tunnels
 * and rooms first, then places features, gold, monsters and chests on the carved cells, each step
 * reading what earlier ones left in the shared DungeonData. Walkable cells are found through a
 * table that is built on demand, other things by scanning their lists. The steps draw from one
 * random generator, so reordering them changes the floor a seed gives. fingerprint() reduces a
 * floor to one number for comparison.
 */
#include "dungeon_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/random.h"

namespace {

constexpr int64_t AREA_WIDTH = GameConfig::GAMEPLAY_WIDTH;
constexpr int64_t AREA_HEIGHT = GameConfig::GRID_HEIGHT;

// Quarter turns in radians; fingerprint() divides by the same pi / 2 to get back 0, 1, 2 or 3.
constexpr std::array<double, 4> FLOOR_ROTATIONS{0.0, std::numbers::pi / 2.0, std::numbers::pi,
                                                3.0 * std::numbers::pi / 2.0};

bool in_area(const GridPos& pos) {
    return pos.x >= 0 && pos.x < AREA_WIDTH && pos.y >= 0 && pos.y < AREA_HEIGHT;
}

// Slots run row by row, so {3, 2} is slot 2 * AREA_WIDTH + 3. Callers check in_area first, because
// an outside cell would hit another cell's slot or leave the table.
size_t area_slot(const GridPos& pos) {
    return static_cast<size_t>(pos.y * AREA_WIDTH + pos.x);
}

GridPos random_direction() {
    return GameConfig::CARDINAL_DIRECTIONS[rng().index(GameConfig::CARDINAL_DIRECTIONS.size())];
}

}  // namespace

// ---- DungeonData ----

void DungeonData::_sync_index() const {
    // A slot of -1 means the cell is not walkable. The members are changed from a const method, as
    // the table is only a cache of walkable_tiles.
    if (_tile_index.empty())
        _tile_index.assign(static_cast<size_t>(AREA_WIDTH * AREA_HEIGHT), -1);
    // Only the length is compared, so a change in the number of tiles is what triggers the
    // rebuild.
    if (_indexed_count == walkable_tiles.size())
        return;
    // The list was edited directly: index it afresh.
    std::fill(_tile_index.begin(), _tile_index.end(), -1);
    _outside_count = 0;
    for (size_t i = 0; i < walkable_tiles.size(); ++i) {
        const GridPos& tile = walkable_tiles[i];
        // Outside cells have no slot and are merely counted. When a cell is listed twice the first
        // index is kept, the same answer a search from the front would give.
        if (!in_area(tile))
            ++_outside_count;
        else if (_tile_index[area_slot(tile)] < 0)
            _tile_index[area_slot(tile)] = static_cast<int32_t>(i);
    }
    _indexed_count = walkable_tiles.size();
}

int64_t DungeonData::walkable_index(const GridPos& pos) const {
    _sync_index();
    if (in_area(pos))
        return _tile_index[area_slot(pos)];
    // With no outside cells counted, the linear search below cannot find anything and is skipped.
    if (_outside_count == 0)
        return -1;
    // Outside the dungeon area only a hand-made floor has cells.
    auto it = std::find(walkable_tiles.begin(), walkable_tiles.end(), pos);
    return it == walkable_tiles.end() ? -1 : it - walkable_tiles.begin();
}

bool DungeonData::add_walkable_tile(const GridPos& pos) {
    // Refusing a known cell lets tunnels and rooms overlap without repeated entries, which would
    // make a cell more likely to be drawn.
    if (is_walkable(pos))
        return false;
    // The table, the outside count and _indexed_count are updated together with the push, so the
    // next lookup needs no rebuild while carving.
    walkable_tiles.push_back(pos);
    if (in_area(pos))
        _tile_index[area_slot(pos)] = static_cast<int32_t>(walkable_tiles.size() - 1);
    else
        ++_outside_count;
    _indexed_count = walkable_tiles.size();
    return true;
}

double DungeonData::rotation_at(const GridPos& pos) const {
    int64_t index = walkable_index(pos);
    // _assign_rotations writes one entry per tile in the same order, so the tile's index normally
    // finds its angle at once. The comparison of cells catches lists that no longer run in
    // parallel, and the search below takes over.
    if (index >= 0 && static_cast<size_t>(index) < floor_rotations.size() &&
        floor_rotations[static_cast<size_t>(index)].first == pos)
        return floor_rotations[static_cast<size_t>(index)].second;
    for (const auto& [cell, angle] : floor_rotations) {
        if (cell == pos)
            return angle;
    }
    return 0.0;
}

GridPos DungeonData::pick_random_walkable(const std::vector<GridPos>& exclude) const {
    // An empty floor gives NO_POS without using a draw.
    if (walkable_tiles.empty())
        return NO_POS;
    // The k-th candidate is the k-th walkable cell once the excluded indices are skipped.
    std::vector<int64_t> skipped;
    skipped.reserve(exclude.size());
    for (const GridPos& cell : exclude) {
        // Excluded cells that are not walkable get -1 and are ignored, so they do not reduce the
        // number of candidates.
        int64_t index = walkable_index(cell);
        if (index >= 0)
            skipped.push_back(index);
    }
    // The walk below needs ascending indices, and a cell excluded twice must be subtracted from
    // the candidates only once.
    std::sort(skipped.begin(), skipped.end());
    skipped.erase(std::unique(skipped.begin(), skipped.end()), skipped.end());

    size_t candidates = walkable_tiles.size() - skipped.size();
    // When every cell is excluded the exclusions are dropped, so the result can be an excluded
    // cell. Callers that care must check it.
    if (candidates == 0)
        return walkable_tiles[rng().index(walkable_tiles.size())];
    auto k = static_cast<int64_t>(rng().index(candidates));
    // Each skipped index at or below k pushes k up by one. With 6 tiles and indices 1 and 3
    // skipped, the candidates are 0, 2, 4 and 5; a draw of k = 2 becomes 3, then 4, which is the
    // third candidate.
    for (int64_t index : skipped) {
        if (index > k)
            break;
        ++k;
    }
    return walkable_tiles[static_cast<size_t>(k)];
}

bool DungeonData::has_gold_at(const GridPos& pos) const {
    return std::any_of(gold_piles.begin(), gold_piles.end(),
                       [&](const auto& pile) { return pile.first == pos; });
}

int64_t DungeonData::gold_at(const GridPos& pos) const {
    for (const auto& [cell, amount] : gold_piles) {
        if (cell == pos)
            return amount;
    }
    return 0;
}

int64_t DungeonData::pickup_gold_at(const GridPos& pos) {
    auto it = std::find_if(gold_piles.begin(), gold_piles.end(),
                           [&](const auto& pile) { return pile.first == pos; });
    if (it == gold_piles.end())
        return 0;
    // Copied out first, because the erase invalidates the iterator.
    int64_t amount = it->second;
    gold_piles.erase(it);
    return amount;
}

void DungeonData::set_gold_at(const GridPos& pos, int64_t amount) {
    // Zero or less removes the pile, so a pile stored here holds a positive amount.
    if (amount <= 0) {
        pickup_gold_at(pos);
        return;
    }
    for (auto& pile : gold_piles) {
        if (pile.first == pos) {
            pile.second = amount;
            return;
        }
    }
    gold_piles.emplace_back(pos, amount);
}

Enemy* DungeonData::get_enemy_at(const GridPos& pos) {
    // Shares the const search below; const may be cast away because this overload is called on a
    // non-const object.
    return const_cast<Enemy*>(std::as_const(*this).get_enemy_at(pos));
}

const Enemy* DungeonData::get_enemy_at(const GridPos& pos) const {
    for (const Enemy& enemy : enemies) {
        // The dead are passed over, so a body still in the list does not occupy its cell. The
        // returned pointer is good only until the list grows or loses an entry.
        if (enemy.is_alive && enemy.pos == pos)
            return &enemy;
    }
    return nullptr;
}

void DungeonData::remove_enemy(const Enemy& enemy) {
    // Matches by address, so the argument must refer to an element of this list; an equal copy
    // removes nothing. The erase shifts later monsters down by one, which changes their indices
    // and what references to them name.
    auto it = std::find_if(enemies.begin(), enemies.end(),
                           [&](const Enemy& listed) { return &listed == &enemy; });
    if (it != enemies.end())
        enemies.erase(it);
}

std::vector<GridPos> DungeonData::get_enemy_positions() const {
    std::vector<GridPos> cells;
    for (const Enemy& enemy : enemies) {
        if (enemy.is_alive)
            cells.push_back(enemy.pos);
    }
    return cells;
}

bool DungeonData::has_chest_at(const GridPos& pos) const {
    return std::find(chests.begin(), chests.end(), pos) != chests.end();
}

bool DungeonData::open_chest_at(const GridPos& pos) {
    auto it = std::find(chests.begin(), chests.end(), pos);
    if (it == chests.end())
        return false;
    chests.erase(it);
    return true;
}

// ---- DungeonGenerator ----

bool DungeonGenerator::_is_valid_tunnel_position(const GridPos& pos) const {
    // Allows x from 2 to grid_width - 3 and y from 2 to grid_height - 2, the same ranges the first
    // tunnel cell is drawn from.
    return pos.x >= 2 && pos.x <= grid_width - 3 && pos.y >= 2 && pos.y < grid_height - 1;
}

DungeonData DungeonGenerator::generate(int64_t dungeon_level, GridPos player_spawn_pos,
                                       int64_t player_battle_skill, int64_t player_max_hp,
                                       bool skip_enemies, bool place_sword) const {
    DungeonData data;
    _carve_tunnels(data);
    _carve_rooms(data);
    _place_stairs_and_temple(data, dungeon_level);
    // The sword is placed before the gold, since the gold avoids sword_pos.
    if (place_sword)
        data.sword_pos = data.pick_random_walkable({data.stairs_pos, data.temple_pos});
    // Skipping enemies also leaves out gold and chests. The order matters: monsters avoid the
    // piles, and chests avoid both the piles and the monsters.
    if (!skip_enemies) {
        _place_gold(data);
        _place_enemies(data, player_spawn_pos, dungeon_level, player_battle_skill, player_max_hp);
        _place_chests(data, player_spawn_pos);
    }
    // Runs after all carving because it makes one entry for each walkable tile.
    _assign_rotations(data);
    return data;
}

void DungeonGenerator::_carve_tunnels(DungeonData& data) const {
    for (int64_t t = 0; t < tunnel_count; ++t) {
        GridPos current;
        // Only the first tunnel starts at a free draw. Later ones start on a carved cell, which
        // keeps all tunnels connected.
        if (data.walkable_tiles.empty()) {
            int64_t x = rng().range_int(2, grid_width - 3);
            int64_t y = rng().range_int(2, grid_height - 2);
            current = {x, y};
        } else {
            current = rng().element(data.walkable_tiles);
        }
        data.add_walkable_tile(current);
        GridPos direction = random_direction();
        // A turn takes a step too, so every tunnel is exactly tunnel_length steps long.
        for (int64_t step = 0; step < tunnel_length; ++step) {
            GridPos next = current + direction;
            if (_is_valid_tunnel_position(next)) {
                data.add_walkable_tile(next);
                current = next;
            } else {
                direction = random_direction();
            }
        }
    }
}

void DungeonGenerator::_carve_rooms(DungeonData& data) const {
    for (const GameConfig::RoomConfig& room : room_configs) {
        // The room's top left corner is an existing floor cell, so the room joins the tunnels. The
        // list must not be empty, hence tunnels first. The anchor is a copy, since adding tiles
        // can move the list's storage.
        GridPos anchor = rng().element(data.walkable_tiles);
        for (int64_t row = 0; row < room.height; ++row) {
            for (int64_t col = 0; col < room.width; ++col) {
                GridPos cell{anchor.x + col, anchor.y + row};
                // Cells that fail the check are left out, so a room that reaches past the limits
                // is cut short rather than moved.
                if (_is_valid_room_position(cell))
                    data.add_walkable_tile(cell);
            }
        }
    }
}

void DungeonGenerator::_place_stairs_and_temple(DungeonData& data, int64_t dungeon_level) const {
    bool final_level = dungeon_level >= FINAL_LEVEL;
    // The final level gets no stairs, and stairs_pos keeps its initial value.
    if (!final_level)
        data.stairs_pos = rng().element(data.walkable_tiles);
    data.temple_pos = rng().element(data.walkable_tiles);
    // Redraws without a limit, so ending depends on the floor having a cell other than the stairs.
    while (!final_level && data.temple_pos == data.stairs_pos)
        data.temple_pos = rng().element(data.walkable_tiles);
}

void DungeonGenerator::_place_gold(DungeonData& data) const {
    int64_t pile_count = rng().range_int(MIN_GOLD_PILES, MAX_GOLD_PILES);
    // Piles stay apart by re-draws only; they do not exclude one another.
    const std::vector<GridPos> excluded{data.stairs_pos, data.temple_pos, data.sword_pos};
    for (int64_t p = 0; p < pile_count; ++p) {
        GridPos cell = data.pick_random_walkable(excluded);
        for (int64_t redraws = 0; data.has_gold_at(cell) && redraws < MAX_REDRAWS; ++redraws)
            cell = data.pick_random_walkable(excluded);
        // A pile whose cell is still taken after MAX_REDRAWS is dropped, so a floor can hold fewer
        // piles than were drawn.
        if (!data.has_gold_at(cell))
            data.gold_piles.emplace_back(cell, rng().range_int(MIN_PILE_GOLD, MAX_PILE_GOLD));
    }
}

namespace {

// The cells no monster or chest may take: the fixed features, the hero's start and the piles.
std::vector<GridPos> occupied_cells(const DungeonData& data, const GridPos& player_spawn_pos) {
    std::vector<GridPos> cells{data.stairs_pos, data.temple_pos, data.sword_pos, player_spawn_pos};
    for (const auto& pile : data.gold_piles)
        cells.push_back(pile.first);
    return cells;
}

}  // namespace

void DungeonGenerator::_place_enemies(DungeonData& data, const GridPos& player_spawn_pos,
                                      int64_t dungeon_level, int64_t player_battle_skill,
                                      int64_t player_max_hp) const {
    std::vector<GridPos> excluded = occupied_cells(data, player_spawn_pos);
    for (int64_t e = 0; e < NUM_ENEMIES; ++e) {
        GridPos cell = data.pick_random_walkable(excluded);
        // Earlier monsters' cells are already excluded, so a taken cell comes up only through the
        // fallback in pick_random_walkable.
        for (int64_t redraws = 0; data.get_enemy_at(cell) && redraws < MAX_REDRAWS; ++redraws)
            cell = data.pick_random_walkable(excluded);
        // Placed even on a taken cell: that happens only when every cell is excluded.
        Enemy enemy = Enemy::create_random(dungeon_level, player_battle_skill, player_max_hp);
        enemy.pos = cell;
        data.enemies.push_back(enemy);
        // Keeps the next monsters off this cell.
        excluded.push_back(cell);
    }
}

void DungeonGenerator::_place_chests(DungeonData& data, const GridPos& player_spawn_pos) const {
    std::vector<GridPos> excluded = occupied_cells(data, player_spawn_pos);
    for (const GridPos& cell : data.get_enemy_positions())
        excluded.push_back(cell);
    for (int64_t c = 0; c < NUM_CHESTS; ++c) {
        GridPos cell = data.pick_random_walkable(excluded);
        for (int64_t redraws = 0; data.has_chest_at(cell) && redraws < MAX_REDRAWS; ++redraws)
            cell = data.pick_random_walkable(excluded);
        // Unlike monsters, chests never share a cell with their own kind: if no free one turned
        // up, this chest is left out.
        if (!data.has_chest_at(cell)) {
            data.chests.push_back(cell);
            excluded.push_back(cell);
        }
    }
}

void DungeonGenerator::_assign_rotations(DungeonData& data) const {
    // Starts afresh and follows the order of walkable_tiles, which rotation_at relies on for its
    // direct lookup.
    data.floor_rotations.clear();
    data.floor_rotations.reserve(data.walkable_tiles.size());
    for (const GridPos& cell : data.walkable_tiles)
        data.floor_rotations.emplace_back(cell,
                                          FLOOR_ROTATIONS[rng().index(FLOOR_ROTATIONS.size())]);
}

// ---- fingerprint ----

namespace {

// A 64-bit FNV-1a hash over integers. Each value goes in as eight bytes, lowest first, so the
// result does not depend on the machine's byte order.
class Fnv1a {
  public:
    void add(int64_t value) {
        // Converted to unsigned so that negative coordinates shift and mask as plain bits.
        auto bits = static_cast<uint64_t>(value);
        for (int byte = 0; byte < 8; ++byte) {
            _hash ^= (bits >> (8 * byte)) & 0xFFU;
            _hash *= 0x100000001B3ULL;
        }
    }
    void add(const GridPos& pos) {
        add(pos.x);
        add(pos.y);
    }
    uint64_t value() const { return _hash; }

  private:
    uint64_t _hash = 0xCBF29CE484222325ULL;
};

}  // namespace

uint64_t fingerprint(const DungeonData& data) {
    Fnv1a hash;
    // Each list is preceded by its length, so the same values divided differently between lists
    // feed different input. The order of entries counts too.
    hash.add(static_cast<int64_t>(data.walkable_tiles.size()));
    for (const GridPos& cell : data.walkable_tiles)
        hash.add(cell);
    hash.add(data.stairs_pos);
    hash.add(data.temple_pos);
    hash.add(data.sword_pos);
    hash.add(static_cast<int64_t>(data.gold_piles.size()));
    for (const auto& [cell, amount] : data.gold_piles) {
        hash.add(cell);
        hash.add(amount);
    }
    hash.add(static_cast<int64_t>(data.enemies.size()));
    for (const Enemy& enemy : data.enemies) {
        hash.add(static_cast<int64_t>(enemy.type));
        hash.add(enemy.pos);
        // The order of these stats is part of the result; moving or adding one changes the
        // fingerprint of floors that hold monsters.
        for (int64_t stat : {enemy.hp, enemy.max_hp, enemy.battle_skill, enemy.xp_value,
                             enemy.gold_drop, enemy.spawn_level, enemy.sight_range})
            hash.add(stat);
        hash.add(enemy.is_alive ? 1 : 0);
    }
    hash.add(static_cast<int64_t>(data.chests.size()));
    for (const GridPos& cell : data.chests)
        hash.add(cell);
    hash.add(static_cast<int64_t>(data.floor_rotations.size()));
    for (const auto& [cell, angle] : data.floor_rotations) {
        hash.add(cell);
        // Quarter turns, so the pin does not hang on the last bit of pi.
        hash.add(static_cast<int64_t>(std::lround(angle / (std::numbers::pi / 2.0))));
    }
    return hash.value();
}
