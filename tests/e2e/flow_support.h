#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run_game.h"

// Helpers for player journeys through the real binary: reading the state dump's floor, planning a
// walk on it and playing it out over a running game.

struct Cell {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const Cell&) const = default;
};

Cell cell_of(const nlohmann::json& pair);  // an [x, y] array
// A new level-1 hero on `hero`, as a save keeps him (for planted saves).
nlohmann::json new_hero_record(Cell hero);
Cell hero_cell(const nlohmann::json& state);
// Living monsters' cells, in the order of floor.enemies.
std::vector<Cell> monster_cells(const nlohmann::json& state);

// The action names of a shortest eight-way walk from the hero to `target` over walkable_tiles,
// stepping around living monsters unless `through_monsters`; none when there is no way.
std::optional<std::vector<std::string>> plan_walk(const nlohmann::json& state, Cell target,
                                                  bool through_monsters = false);

// Where to go next, from the latest state; none to stop.
using Goal = std::function<std::optional<Cell>(const nlohmann::json&)>;

// The nearest cell by walk of those `pick` gives (monsters are stepped through), none if none.
std::optional<Cell> nearest(const nlohmann::json& state,
                            const std::function<std::vector<Cell>(const nlohmann::json&)>& pick);
std::vector<Cell> gold_cells(const nlohmann::json& state);
std::vector<Cell> chest_cells(const nlohmann::json& state);

// A game played over a pipe at a low frame rate, so a long journey stays quick on the wall clock.
class FlowGame {
  public:
    static constexpr int FPS = 20;

    // `stderr_path` names a file to keep the game's error log in; empty keeps the test's own.
    FlowGame(uint64_t seed, const std::string& data_dir, const std::string& stderr_path = "");

    // From the title screen, the slot button: a new game, or the saved one; the state after.
    nlohmann::json start();
    void send(const std::string& line);
    void send_all(const std::vector<std::string>& lines);
    // The state as it is now; null when the game has gone.
    nlohmann::json dump();
    // One move tick in a direction: waits until a move is due, then holds it for one frame, so
    // that a dump right after shows the state as the move left it.
    void step(const std::string& action);
    // Walks towards the goal, planning again from a fresh dump before every step since monsters
    // move. Stops on arrival, when the goal gives none, when a fight starts or after `max_steps`;
    // the last state.
    nlohmann::json walk(const Goal& goal, int max_steps = 60);
    // Like walk, but fights that start on the way are fought out; stops if the hero dies.
    nlohmann::json walk_fighting(const Goal& goal, int max_steps = 80);
    // Waits in steps of game time until `done` holds or `max_seconds` have passed; the last state.
    nlohmann::json wait_until(const std::function<bool(const nlohmann::json&)>& done,
                              double max_seconds, double step_seconds = 0.25);
    // Quits and waits; the exit status.
    int quit();

  private:
    GameProcess _game;
};

bool in_fight(const nlohmann::json& state);
bool hero_dead(const nlohmann::json& state);

// Where a screenshot goes: the folder named by MIRETHUL_SHOT_DIR when set, so that a developer can
// look at them, otherwise the test's own folder.
std::string shot_path(const TempFolder& folder, const std::string& name);
// The PNG exists and has the view's size.
bool is_view_png(const std::string& path);
