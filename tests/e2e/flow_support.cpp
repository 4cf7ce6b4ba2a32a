/*
 * Drives a running game by text commands and reads JSON dumps back, so that a test can steer the
 * hero by goals instead of fixed key lists. A dump supplies the floor, a breadth-first search over
 * it gives a list of action names, and the first of them is played as one move. The walking loops
 * then dump again and plan afresh, so no plan outlives the state it was made from. The planning
 * functions are pure readers of a dump; the only shared state is the game process that FlowGame
 * owns.
 */
#include "flow_support.h"

#include <SDL2/SDL_image.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <utility>

using nlohmann::json;

namespace {

struct Direction {
    const char* action;
    Cell offset;
};

// y grows downwards, so up is -1. The order also breaks ties: of equally short walks, the search
// keeps the one whose directions it tried first.
constexpr std::array<Direction, 8> DIRECTIONS{{
    {"ui_up", {0, -1}},
    {"ui_down", {0, 1}},
    {"ui_left", {-1, 0}},
    {"ui_right", {1, 0}},
    {"ui_up_left", {-1, -1}},
    {"ui_up_right", {1, -1}},
    {"ui_down_left", {-1, 1}},
    {"ui_down_right", {1, 1}},
}};

// Cell has equality but no ordering, which std::set and std::map need for their keys.
std::pair<int64_t, int64_t> key_of(const Cell& c) {
    return {c.x, c.y};
}

// The script "-" makes the game read its commands from standard input, which is what lets send()
// steer it while it runs.
std::vector<std::string> flow_args(uint64_t seed, const std::string& data_dir) {
    return {"--headless", "--seed", std::to_string(seed),          "--data-dir",
            data_dir,     "--fps",  std::to_string(FlowGame::FPS), "--script",
            "-"};
}

std::vector<Cell> cells_of(const json& list) {
    std::vector<Cell> out;
    for (const json& item : list)
        out.push_back(cell_of(item));
    return out;
}

}  // namespace

nlohmann::json new_hero_record(Cell hero) {
    // Each inner pair begins with a string, so the JSON library builds an object here and not an
    // array of arrays.
    return {{"battle_skill", 10},
            {"dungeon_level", 1},
            {"gold", 0},
            {"gold_capacity", 100},
            {"gold_deposited", 0},
            {"hp", 16},
            {"level", 1},
            {"max_hp", 16},
            {"monsters_slain", 0},
            {"pos_x", hero.x},
            {"pos_y", hero.y},
            {"spell_shield", 0},
            {"spell_teleport", 0},
            {"xp", 0},
            {"xp_to_next_level", 200},
            {"spell_invisibility", 0},
            {"spell_regeneration", 0}};
}

Cell cell_of(const json& pair) {
    return {pair.at(0).get<int64_t>(), pair.at(1).get<int64_t>()};
}

// Needs a state with a game in it: operator[] on a const json must not be given a missing key,
// unlike at(), which throws.
Cell hero_cell(const json& state) {
    const json& hero = state["game"]["player"];
    return {hero["pos_x"].get<int64_t>(), hero["pos_y"].get<int64_t>()};
}

std::vector<Cell> monster_cells(const json& state) {
    std::vector<Cell> out;
    for (const json& e : state["game"]["floor"]["enemies"])
        if (e["is_alive"].get<bool>())
            out.push_back({e["pos_x"].get<int64_t>(), e["pos_y"].get<int64_t>()});
    return out;
}

std::vector<Cell> gold_cells(const json& state) {
    return cells_of(state["game"]["floor"]["gold_piles"]);
}

std::vector<Cell> chest_cells(const json& state) {
    return cells_of(state["game"]["floor"]["chests"]);
}

std::optional<std::vector<std::string>> plan_walk(const json& state, Cell target,
                                                  bool through_monsters) {
    std::set<std::pair<int64_t, int64_t>> open;
    for (const json& pair : state["game"]["floor"]["walkable_tiles"])
        open.insert(key_of(cell_of(pair)));
    // A monster on the target itself stays open, otherwise a walk to a monster could never be
    // planned.
    if (!through_monsters)
        for (const Cell& m : monster_cells(state))
            if (!(m == target))
                open.erase(key_of(m));

    const Cell start = hero_cell(state);
    // Each reached cell: the cell it was reached from and the step taken.
    std::map<std::pair<int64_t, int64_t>, std::pair<Cell, const char*>> came_from;
    // The start counts as reached even if it is not among the open tiles. Its null action is never
    // read, because the way back stops at the start.
    came_from[key_of(start)] = {start, nullptr};
    std::deque<Cell> frontier{start};
    // Every step costs one, so the first time the target is reached is by a shortest walk. A
    // target equal to the start skips the loop and gives an empty list, not nullopt.
    while (!frontier.empty() && !came_from.count(key_of(target))) {
        Cell at = frontier.front();
        frontier.pop_front();
        for (const Direction& d : DIRECTIONS) {
            // A diagonal step looks only at the cell it lands on, not at the two cells beside it.
            Cell next{at.x + d.offset.x, at.y + d.offset.y};
            if (!open.count(key_of(next)) || came_from.count(key_of(next)))
                continue;
            came_from[key_of(next)] = {at, d.action};
            frontier.push_back(next);
        }
    }
    if (!came_from.count(key_of(target)))
        return std::nullopt;
    std::vector<std::string> steps;
    // Follows the links back from the target, putting each action in front so that the list reads
    // from the hero outwards.
    for (Cell at = target; !(at == start);) {
        const auto& [from, action] = came_from.at(key_of(at));
        steps.insert(steps.begin(), action);
        at = from;
    }
    return steps;
}

std::optional<Cell> nearest(const json& state,
                            const std::function<std::vector<Cell>(const json&)>& pick) {
    std::optional<Cell> best;
    size_t best_length = 0;
    for (const Cell& c : pick(state)) {
        auto walk = plan_walk(state, c, true);
        // Cells without a way are skipped, and the strict comparison keeps the first of equals:
        // walks of 5, 3 and 3 steps choose the second cell.
        if (walk && (!best || walk->size() < best_length)) {
            best = c;
            best_length = walk->size();
        }
    }
    return best;
}

bool in_fight(const json& state) {
    return !state["game"]["combat"].is_null();
}

bool hero_dead(const json& state) {
    return state["game"]["player"]["hp"].get<int64_t>() <= 0;
}

FlowGame::FlowGame(uint64_t seed, const std::string& data_dir, const std::string& stderr_path)
    : _game(flow_args(seed, data_dir), stderr_path) {}

json FlowGame::start() {
    send_all({"action ui_action", "frames 2"});
    return dump();
}

void FlowGame::send(const std::string& line) {
    _game.send(line);
}

void FlowGame::send_all(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        _game.send(line);
}

json FlowGame::dump() {
    // The first JSON object to arrive is taken as the reply, so a "dump -" sent through send()
    // would leave its answer to be returned, stale, by the next call here.
    _game.send("dump -");
    // Log lines share standard output with the dumps.
    while (auto line = _game.read_line()) {
        // With exceptions off, a line that is not JSON parses to a discarded value, which is no
        // object, and the loop reads on.
        json state = json::parse(*line, nullptr, false);
        if (state.is_object())
            return state;
    }
    return nullptr;
}

void FlowGame::step(const std::string& action) {
    // A move is 0.4 s apart; a little more lets the move timer run out whatever the rounding.
    send_all({"wait 0.45", "hold " + action, "frames 1", "release " + action});
}

json FlowGame::walk(const Goal& goal, int max_steps) {
    json state = dump();
    for (int i = 0; i < max_steps && state.is_object() && !in_fight(state); ++i) {
        // The goal is asked again on each round, so a target that moves, such as a monster, is
        // followed.
        std::optional<Cell> target = goal(state);
        if (!target || hero_cell(state) == *target)
            break;
        auto steps = plan_walk(state, *target);
        // When monsters block every way round, the walk goes through them rather than giving up.
        if (!steps)
            steps = plan_walk(state, *target, true);
        if (!steps)
            break;
        // The list cannot be empty here, since a hero already on the target has left the loop
        // above.
        step(steps->front());
        state = dump();
    }
    return state;
}

json FlowGame::walk_fighting(const Goal& goal, int max_steps) {
    json state = dump();
    for (int i = 0; i < max_steps && state.is_object() && !hero_dead(state); ++i) {
        if (in_fight(state)) {
            // Waiting out a fight uses up one of max_steps; a fight still going after 60 seconds
            // is waited for again on the next round.
            state = wait_until([](const json& s) { return !in_fight(s); }, 60.0);
            continue;
        }
        std::optional<Cell> target = goal(state);
        if (!target || hero_cell(state) == *target)
            break;
        state = walk(goal, 1);
        // Compares with the target chosen before the step, because on arrival a goal such as the
        // nearest gold may already name another cell.
        if (!in_fight(state) && hero_cell(state) == *target)
            break;
    }
    return state;
}

json FlowGame::wait_until(const std::function<bool(const json&)>& done, double max_seconds,
                          double step_seconds) {
    json state = dump();
    // The condition is tested before the first wait, and running out of time is not reported, so
    // callers must check the returned state. With steps of 0.25 a limit of 60 allows 240 waits.
    // step_seconds must be above zero, or the limit is never reached.
    for (double waited = 0.0; state.is_object() && !done(state) && waited < max_seconds;
         waited += step_seconds) {
        send("wait " + std::to_string(step_seconds));
        state = dump();
    }
    return state;
}

int FlowGame::quit() {
    _game.send("quit");
    return _game.finish();
}

std::string shot_path(const TempFolder& folder, const std::string& name) {
    const char* dir = std::getenv("MIRETHUL_SHOT_DIR");
    // A variable that is set but empty counts as unset; otherwise the path would begin at the root
    // folder.
    if (dir != nullptr && *dir != '\0')
        return std::string(dir) + "/" + name;
    return folder.file(name);
}

bool is_view_png(const std::string& path) {
    SDL_Surface* image = IMG_Load(path.c_str());
    if (image == nullptr)
        return false;
    // The size must be read before the surface is freed, as the pointer is invalid afterwards.
    bool fits = image->w == 1152 && image->h == 608;
    SDL_FreeSurface(image);
    return fits;
}
