#pragma once

#include <cstdint>
#include <vector>

#include "game_config.h"

class Random;

// One floor of the early map view: walls and floor on a 36 x 20 grid, the stairs, the temple
// and the hero's first cell. Nothing else lives on it.
struct MapViewFloor {
    static constexpr int64_t WIDTH = 36;
    static constexpr int64_t HEIGHT = 20;

    // In carving order; every random pick of a cell indexes into it.
    std::vector<GridPos> walkable_tiles;
    // Quarter turns (0 to 3) of each cell's floor image, row-major over the whole grid.
    std::vector<uint8_t> floor_turns;
    GridPos stairs_pos = NO_POS;
    GridPos temple_pos = NO_POS;
    GridPos start_pos = NO_POS;

    static constexpr bool in_grid(const GridPos& p) {
        return p.x >= 0 && p.x < WIDTH && p.y >= 0 && p.y < HEIGHT;
    }
    static constexpr size_t index(const GridPos& p) {
        return static_cast<size_t>(p.y * WIDTH + p.x);
    }
    bool is_walkable(const GridPos& p) const { return in_grid(p) && _walkable[index(p)] != 0; }
    // Appends the cell to the floor unless it is already floor.
    void carve(const GridPos& p);

  private:
    std::vector<uint8_t> _walkable = std::vector<uint8_t>(WIDTH * HEIGHT, 0);
};

// Builds the map view's floors by simpler rules than the dungeon's: straight tunnels carved by
// random walks from cells already carved, rooms around carved cells, then the stairs, the
// temple and the hero's cell on three different floor cells. A floor is a pure function of
// the generator's state, and connected by orthogonal steps by construction.
class MapViewGenerator {
  public:
    static constexpr int64_t TUNNEL_COUNT = 22;
    static constexpr int64_t TUNNEL_LENGTH = 24;
    // One step in this many turns instead of going on.
    static constexpr size_t TURN_ODDS = 8;
    static constexpr int64_t ROOM_COUNT = 5;
    static constexpr int64_t ROOM_MIN_WIDTH = 3, ROOM_MAX_WIDTH = 7;
    static constexpr int64_t ROOM_MIN_HEIGHT = 3, ROOM_MAX_HEIGHT = 5;

    // A one-cell wall border surrounds the floor.
    static constexpr bool is_interior(const GridPos& p) {
        return p.x >= 1 && p.x <= MapViewFloor::WIDTH - 2 && p.y >= 1 &&
               p.y <= MapViewFloor::HEIGHT - 2;
    }

    MapViewFloor generate(Random& random) const;

  private:
    void _carve_tunnel(MapViewFloor& floor, Random& random) const;
    void _carve_room(MapViewFloor& floor, Random& random) const;
    // A uniformly random floor cell other than `taken`: exactly one draw.
    static GridPos _pick_free(const MapViewFloor& floor, const std::vector<GridPos>& taken,
                              Random& random);
};
