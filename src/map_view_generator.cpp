/*
 * Carves a floor out of solid wall and places the stairs, the temple and the hero's start on it.
 * generate() runs the tunnels first, because rooms and later tunnels grow from cells in
 * walkable_tiles. The random draws come in a fixed sequence, so reordering them changes the floor
 * that a given generator state yields.
 */
#include "map_view_generator.h"

#include <algorithm>

#include "platform/random.h"

void MapViewFloor::carve(const GridPos& p) {
    // A cell crossed twice is listed once, so a random pick does not favour it. The wall border is
    // not checked here; callers keep inside it.
    if (!in_grid(p) || _walkable[index(p)] != 0)
        return;
    _walkable[index(p)] = 1;
    walkable_tiles.push_back(p);
}

MapViewFloor MapViewGenerator::generate(Random& random) const {
    MapViewFloor floor;
    for (int64_t i = 0; i < TUNNEL_COUNT; ++i)
        _carve_tunnel(floor, random);
    for (int64_t i = 0; i < ROOM_COUNT; ++i)
        _carve_room(floor, random);
    floor.stairs_pos = _pick_free(floor, {}, random);
    floor.temple_pos = _pick_free(floor, {floor.stairs_pos}, random);
    floor.start_pos = _pick_free(floor, {floor.stairs_pos, floor.temple_pos}, random);
    // Turns are drawn for floor cells only, in carving order; walls keep 0.
    floor.floor_turns.assign(MapViewFloor::WIDTH * MapViewFloor::HEIGHT, 0);
    for (const GridPos& cell : floor.walkable_tiles)
        floor.floor_turns[MapViewFloor::index(cell)] = static_cast<uint8_t>(random.index(4));
    return floor;
}

void MapViewGenerator::_carve_tunnel(MapViewFloor& floor, Random& random) const {
    GridPos at;
    if (floor.walkable_tiles.empty()) {
        at.x = random.range_int(1, MapViewFloor::WIDTH - 2);
        at.y = random.range_int(1, MapViewFloor::HEIGHT - 2);
    } else {
        at = random.element(floor.walkable_tiles);
    }
    floor.carve(at);
    const auto& directions = GameConfig::CARDINAL_DIRECTIONS;
    GridPos direction = directions[random.index(directions.size())];
    // A turn counts as a step, as in the dungeon's tunnels; these also turn now and then in
    // open ground, so they wander instead of running along the border.
    for (int64_t step = 0; step < TUNNEL_LENGTH; ++step) {
        const GridPos next = at + direction;
        // Rolled on every step, even when the border already forces a turn. The new direction may
        // equal the old one.
        const bool turn = random.index(TURN_ODDS) == 0;
        if (is_interior(next) && !turn) {
            floor.carve(next);
            at = next;
        } else {
            direction = directions[random.index(directions.size())];
        }
    }
}

void MapViewGenerator::_carve_room(MapViewFloor& floor, Random& random) const {
    const GridPos anchor = random.element(floor.walkable_tiles);
    const int64_t width = random.range_int(ROOM_MIN_WIDTH, ROOM_MAX_WIDTH);
    const int64_t height = random.range_int(ROOM_MIN_HEIGHT, ROOM_MAX_HEIGHT);
    // The room lies around its anchor, pushed back inside the border where it would cross it;
    // it still holds the anchor, so it always joins what is already carved.
    const int64_t left = std::clamp(anchor.x - random.range_int(0, width - 1), int64_t{1},
                                    MapViewFloor::WIDTH - 1 - width);
    // With anchor.y = 18, height 5 and an offset of 0 the clamp gives 20 - 1 - 5 = 14, so the room
    // covers rows 14 to 18, the anchor's row included.
    const int64_t top = std::clamp(anchor.y - random.range_int(0, height - 1), int64_t{1},
                                   MapViewFloor::HEIGHT - 1 - height);
    for (int64_t y = top; y < top + height; ++y) {
        for (int64_t x = left; x < left + width; ++x)
            floor.carve({x, y});
    }
}

GridPos MapViewGenerator::_pick_free(const MapViewFloor& floor, const std::vector<GridPos>& taken,
                                     Random& random) {
    std::vector<GridPos> candidates;
    candidates.reserve(floor.walkable_tiles.size());
    for (const GridPos& cell : floor.walkable_tiles) {
        if (std::find(taken.begin(), taken.end(), cell) == taken.end())
            candidates.push_back(cell);
    }
    // Reached when every floor cell is in `taken`; the pick then repeats one of them.
    if (candidates.empty())
        return random.element(floor.walkable_tiles);
    return random.element(candidates);
}
