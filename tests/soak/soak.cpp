/*
 * Plays the game at random through a GamePipe and checks its state after each step. Driver::run
 * sends the lines gathered in _step, reads back one dump, passes it and the save file through the
 * invariants, then lets the title, overlay or play step choose the next lines from that dump. The
 * choices come from a Dice seeded like the game. The run ends at the first broken rule, when the
 * game stops answering, or when the frame goal is reached and the game has quit; the Tally counts
 * what was met on the way.
 */
#include "soak/soak.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "platform/random.h"
#include "save_manager.h"
#include "soak/game_pipe.h"
#include "soak/invariants.h"

namespace soak {
namespace {

// The game's own generator, a separate stream: the same choices from a seed everywhere.
class Dice {
  public:
    explicit Dice(uint64_t seed) : _random(seed) {}
    // n must be at least 1, as the range ends at n - 1. The results serve as array indexes, so
    // they have to stay under n.
    int64_t below(int64_t n) { return _random.range_int(0, n - 1); }
    int64_t between(int64_t low, int64_t high) { return _random.range_int(low, high); }
    // For 15 percent, the rolls 0 to 14 of the hundred count as a hit.
    bool chance(int64_t percent) { return below(100) < percent; }

  private:
    Random _random;
};

constexpr int64_t VIEW_W = 1152;
constexpr int64_t VIEW_H = 608;
// The title's slot button, its delete corner and the confirmation's two answers.
constexpr int64_t SLOT_X = 276, SLOT_Y = 200, SLOT_W = 600, SLOT_H = 100;
// This point lies inside the slot button, which spans x 276 to 876 and y 200 to 300, so ordinary
// slot clicks have to keep clear of it.
constexpr int64_t DELETE_X = 851, DELETE_Y = 225;
constexpr int64_t YES_X = 501, NO_X = 651, ANSWER_Y = 349;

const char* const DIRECTIONS[] = {"ui_up",      "ui_down",     "ui_left",      "ui_right",
                                  "ui_up_left", "ui_up_right", "ui_down_left", "ui_down_right"};
// The order matters: the keyrepeat event draws from the first four entries only.
const char* const KEYS[] = {"Escape", "S", "F", "Space", "Return", "Y", "N", "E", "F11", "Q"};

// An overlay absent from the dump counts as closed. Death is read apart from the others because
// its member is called active, not open.
bool any_overlay_open(const nlohmann::json& overlays) {
    for (const char* name : {"pause_menu", "spell_menu", "chest_popup", "victory"})
        if (overlays.value(name, nlohmann::json::object()).value("open", false))
            return true;
    return overlays.value("death", nlohmann::json::object()).value("active", false);
}

// A file that cannot be opened gives nothing, while an empty one gives an empty string; _check
// takes the first as no save and the second as a save to be checked.
std::optional<std::string> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Driver {
  public:
    explicit Driver(const Options& options)
        : _options(options),
          _dice(options.seed),
          _save_path(options.data_dir + "/" + SaveManager::file_name(0)) {}

    Result run();

  private:
    // Nothing is sent here. Lines pile up in _step until run sends them together, followed by one
    // dump.
    void _line(const std::string& text) { _step << text << "\n"; }
    void _click_anywhere(const char* verb = "click") {
        _line(std::string(verb) + " " + std::to_string(_dice.below(VIEW_W)) + " " +
              std::to_string(_dice.below(VIEW_H)));
    }
    void _some_frames() {
        // Either 1 to 20 whole frames or a wait of 0.1 to 3.0.
        if (_dice.chance(50))
            _line("frames " + std::to_string(_dice.between(1, 20)));
        else
            _line("wait " + std::to_string(_dice.between(1, 30) / 10.0));
    }
    void _release_all() {
        // Sends a release for each held action before forgetting them, so that _held and the game
        // agree.
        for (const std::string& action : _held)
            _line("release " + action);
        _held.clear();
    }
    void _stray_event();
    void _title_step();
    void _overlay_step();
    void _play_step();
    void _weaken_saved_hero();
    std::vector<std::string> _route(const nlohmann::json& game, int64_t target_kind);
    std::optional<std::string> _check(const nlohmann::json& dump);

    // A reference, so the caller's Options must outlive the Driver.
    const Options& _options;
    Dice _dice;
    std::string _save_path;
    std::ostringstream _step;
    // Actions sent with hold and not yet released.
    std::set<std::string> _held;
    // The latest dump, from which the next step is chosen.
    nlohmann::json _state;
    // Kept between steps, so that the hero goes on towards one kind of target over several walks.
    int64_t _target_kind = 0;  // 0 monster, 1 stairs, 2 temple, 3 wander
    Tally _tally;
};

// Input a player might give at any moment, on any screen.
void Driver::_stray_event() {
    switch (_dice.below(9)) {
        case 0:
            _line(std::string("key ") + KEYS[_dice.below(std::size(KEYS))]);
            break;
        case 1:
            _click_anywhere();
            break;
        case 2:
            // Touch and untouch draw separate points, so the finger usually lifts somewhere else
            // than it landed; the press and unpress pair below works the same way.
            _click_anywhere("touch");
            _line("frames " + std::to_string(_dice.between(1, 30)));
            _click_anywhere("untouch");
            break;
        case 3:
            _line(_dice.chance(50) ? "wheel up" : "wheel down");
            break;
        case 4:
            _line("drag " + std::to_string(_dice.between(-400, 400)));
            break;
        case 5:
            _click_anywhere("move");
            break;
        case 6:
            _click_anywhere("press");
            _some_frames();
            _click_anywhere("unpress");
            break;
        case 7:
            _line("keyrepeat " + std::string(KEYS[_dice.below(4)]));
            break;
        default:
            _line("action ui_action");
            break;
    }
}

void Driver::_title_step() {
    const nlohmann::json title = _state.value("title", nlohmann::json::object());
    const bool page_open =
        title.value("instructions", nlohmann::json::object()).value("open", false) ||
        title.value("credits", nlohmann::json::object()).value("open", false);
    // Tested first, so an open confirmation gets an answer: two of the four rolls say yes and two
    // say no, by key or by click.
    if (title.value("confirming_delete", false)) {
        switch (_dice.below(4)) {
            case 0:
                _line("key Y");
                break;
            case 1:
                _line("click " + std::to_string(YES_X) + " " + std::to_string(ANSWER_Y));
                break;
            case 2:
                _line("key N");
                break;
            default:
                _line("click " + std::to_string(NO_X) + " " + std::to_string(ANSWER_Y));
                break;
        }
    } else if (page_open) {
        _stray_event();
    } else {
        // Of 100 rolls, 45 try to enter a slot, 10 click the delete corner, 10 rewrite the save
        // and 35 send a stray event.
        int64_t roll = _dice.below(100);
        if (roll < 45) {
            // The x range is 281 to 816, which stops short of the delete corner at 851.
            if (_dice.chance(60))
                _line("click " + std::to_string(_dice.between(SLOT_X + 5, SLOT_X + SLOT_W - 60)) +
                      " " + std::to_string(_dice.between(SLOT_Y + 5, SLOT_Y + SLOT_H - 5)));
            else
                _line(_dice.chance(50) ? "action ui_action" : "key Return");
        } else if (roll < 55) {
            _line("click " + std::to_string(DELETE_X) + " " + std::to_string(DELETE_Y));
        } else if (roll < 65) {
            _weaken_saved_hero();
        } else {
            _stray_event();
        }
    }
    _some_frames();
}

// Deaths and deep floors are rare in random play; a hero with little health on a random floor
// brings both within reach. The file is replaced whole, as the game itself writes it.
void Driver::_weaken_saved_hero() {
    std::optional<std::string> text = read_all(_save_path);
    if (!text)
        return;
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    // A save that does not parse or holds no player is left as it is; the rewrite needs an object
    // to put its values in.
    if (!document.is_object() || !document.contains("player") || !document["player"].is_object())
        return;
    // Both ranges stay within the limits check_hero sets for a living hero: hp at least 1 and
    // dungeon_level 1 to 20.
    document["player"]["hp"] = _dice.between(1, 3);
    document["player"]["dungeon_level"] = _dice.between(1, 20);
    // Written beside the save, so the rename stays in one folder and replaces the file in a single
    // move.
    const std::string temp = _save_path + ".soak";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << document.dump();
    }
    std::error_code error;
    // The error code form does not throw; if the rename fails, the old save stays.
    std::filesystem::rename(temp, _save_path, error);
}

void Driver::_overlay_step() {
    // Two rolls in seven move the selection, two confirm it, one presses Escape or Space and two
    // send a stray event.
    switch (_dice.below(7)) {
        case 0:
        case 1:
            _line(std::string("action ") + (_dice.chance(50) ? "ui_up" : "ui_down"));
            break;
        case 2:
        case 3:
            _line("action ui_action");
            break;
        case 4:
            _line(_dice.chance(50) ? "key Escape" : "key Space");
            break;
        default:
            _stray_event();
            break;
    }
    _some_frames();
}

void Driver::_play_step() {
    const nlohmann::json& game = _state["game"];
    // The ranges give 45 in 100 to walking, 10 to toggling a held direction, 17 to single keys or
    // the action and 18 to stray events. The last 10 send no input and just let frames pass.
    int64_t roll = _dice.below(100);
    if (roll < 45) {
        // Walk a stretch of the shortest way to something worth reaching: a monster, the
        // stairs, the temple or a random cell.
        if (_dice.chance(15))
            _target_kind = _dice.below(4);
        const std::vector<std::string> route = _route(game, _target_kind);
        // A direction still held from an earlier step would pull the hero off the route.
        _release_all();
        // At most eight cells are walked before the next dump, because monsters move and the route
        // has to be worked out anew. A route of 3 with a draw of 8 gives 3.
        const int64_t cells = std::min<int64_t>(_dice.between(1, 8), route.size());
        for (int64_t i = 0; i < cells; ++i)
            _line("hold " + route[i] + "\nwait 0.4\nrelease " + route[i]);
        // Empty when the hero is already on the goal or cannot reach it. A push in a random
        // direction for 0.4 to 1.6 keeps the hero from standing still.
        if (route.empty()) {
            const std::string direction = DIRECTIONS[_dice.below(std::size(DIRECTIONS))];
            _line("hold " + direction + "\nwait " + std::to_string(_dice.between(4, 16) / 10.0) +
                  "\nrelease " + direction);
        }
    } else if (roll < 55) {
        std::string direction = DIRECTIONS[_dice.below(std::size(DIRECTIONS))];
        // Toggles one direction and leaves it held over later steps, so several can be down at
        // once, opposite ones included.
        if (_held.count(direction)) {
            _line("release " + direction);
            _held.erase(direction);
        } else {
            _line("hold " + direction);
            _held.insert(direction);
        }
    } else if (roll < 60) {
        _line("key Escape");
    } else if (roll < 64) {
        _line("key S");
    } else if (roll < 67) {
        _line("key F");
    } else if (roll < 72) {
        _line(_dice.chance(50) ? "key Space" : "action ui_action");
    } else if (roll < 90) {
        _stray_event();
    }
    _some_frames();
}

// The moves of a shortest four-way path from the hero to the target over the floor's walkable
// cells; empty when there is none.
std::vector<std::string> Driver::_route(const nlohmann::json& game, int64_t target_kind) {
    using Cell = std::pair<int64_t, int64_t>;
    const nlohmann::json& floor = game["floor"];
    const nlohmann::json& tiles = floor["walkable_tiles"];
    // Must come before the random draw below, which needs at least one tile.
    if (tiles.empty())
        return {};
    std::set<Cell> open;
    for (const nlohmann::json& tile : tiles)
        open.emplace(tile[0].get<int64_t>(), tile[1].get<int64_t>());
    const Cell start{game["player"].value("pos_x", int64_t{0}),
                     game["player"].value("pos_y", int64_t{0})};
    // The random cell is the wander target and also the fallback when there is no living monster
    // or the wanted position is not a pair.
    const nlohmann::json& any = tiles[_dice.below(static_cast<int64_t>(tiles.size()))];
    Cell goal{any[0].get<int64_t>(), any[1].get<int64_t>()};
    if (target_kind == 0) {
        // Each living monster overwrites the goal, so the last one in the list is chosen, not the
        // nearest.
        for (const nlohmann::json& enemy : floor.value("enemies", nlohmann::json::array()))
            if (enemy.value("is_alive", false))
                goal = {enemy.value("pos_x", int64_t{0}), enemy.value("pos_y", int64_t{0})};
    } else if (target_kind < 3) {
        const nlohmann::json cell = floor[target_kind == 1 ? "stairs_pos" : "temple_pos"];
        if (cell.is_array() && cell.size() == 2)
            goal = {cell[0].get<int64_t>(), cell[1].get<int64_t>()};
    }
    static const struct {
        int64_t dx, dy;
        const char* name;
    } STEPS[] = {{0, -1, "ui_up"}, {0, 1, "ui_down"}, {-1, 0, "ui_left"}, {1, 0, "ui_right"}};
    // Serves both as the visited set and as the way back. The start maps to itself, so it is not
    // entered again from a neighbour.
    std::map<Cell, Cell> came_from{{start, start}};
    std::deque<Cell> frontier{start};
    while (!frontier.empty() && !came_from.count(goal)) {
        const Cell at = frontier.front();
        frontier.pop_front();
        for (const auto& step : STEPS) {
            const Cell next{at.first + step.dx, at.second + step.dy};
            // emplace fails for a cell already reached, which keeps its first and therefore
            // shortest way in.
            if (open.count(next) && came_from.emplace(next, at).second)
                frontier.push_back(next);
        }
    }
    std::vector<std::string> moves;
    if (!came_from.count(goal))
        return moves;
    // Follows the links back from goal to start, so the moves come out last first. On open ground
    // from [2, 2] to [3, 3] it collects ui_right, then ui_down, and the return turns them into
    // ui_down, ui_right. A goal equal to the start gives no moves.
    for (Cell at = goal; at != start; at = came_from[at]) {
        const Cell from = came_from[at];
        for (const auto& step : STEPS)
            if (from.first + step.dx == at.first && from.second + step.dy == at.second)
                moves.push_back(step.name);
    }
    return {moves.rbegin(), moves.rend()};
}

std::optional<std::string> Driver::_check(const nlohmann::json& dump) {
    // Comes first because the code after it, here and in run, indexes the dump on the strength of
    // these rules.
    if (std::optional<std::string> fault = check_dump(dump))
        return fault;
    std::optional<std::string> save = read_all(_save_path);
    // Having no save file breaks no rule by itself; only a file that exists has to load.
    if (save) {
        ++_tally.saves_checked;
        if (std::optional<std::string> fault = check_save_text(*save))
            return "the save file: " + *fault;
    }
    if (dump.value("screen", "") == "title") {
        const nlohmann::json buttons = dump["title"].value("buttons", nlohmann::json::array());
        // The two must be opposites: a save with is_new_game true, or no save with it false, is
        // reported. An empty button list is passed over.
        if (!buttons.empty() && buttons[0].value("is_new_game", false) == save.has_value())
            return save ? "the title offers NEW GAME beside a valid save"
                        : "the title offers CONTINUE without a save file";
    }
    return std::nullopt;
}

Result Driver::run() {
    Result result;
    std::ofstream script;
    if (!_options.script_path.empty())
        script.open(_options.script_path, std::ios::trunc);
    // The game gets the seed that Dice was given, so its own randomness and the driver's choices
    // both follow from one number.
    GamePipe game(_options.binary,
                  {"--headless", "--seed", std::to_string(_options.seed), "--data-dir",
                   _options.data_dir, "--script", "-"},
                  _options.stderr_path);
    if (!game.started()) {
        result.failure = "the game did not start";
        return result;
    }
    // The game is expected to open on the title, and starting from that value keeps the first dump
    // from counting as a return to it.
    std::string previous_screen = "title";
    bool was_dead = false;
    bool was_fighting = false;
    // One frame and no input, because the steps need a dump to choose from.
    _step << "frames 1\n";
    while (true) {
        // Takes the gathered lines and empties the stream, so the next step starts from nothing
        // and a failure can quote exactly what was sent last.
        const std::string lines = _step.str();
        _step.str("");
        // Flushed before sending, so that the script on disk already holds the step that ends the
        // game.
        if (script)
            script << lines << "dump -\n" << std::flush;
        std::optional<nlohmann::json> answer = game.dump_after(lines);
        if (!answer) {
            int status = game.finish();
            result.failure = "the game ended or stopped answering at step " +
                             std::to_string(_tally.steps) + " (status " + std::to_string(status) +
                             ") after:\n" + lines;
            break;
        }
        const nlohmann::json& dump = *answer;
        ++_tally.steps;
        // Copied, since answer is gone at the end of this round while the step functions read the
        // state through _state.
        _state = dump;
        _tally.frames = dump.value("frame", int64_t{0});
        if (std::optional<std::string> fault = _check(dump)) {
            result.failure = "step " + std::to_string(_tally.steps) + ", frame " +
                             std::to_string(_tally.frames) + ": " + *fault + "\nafter:\n" + lines;
            break;
        }
        const std::string screen = dump.value("screen", "");
        if (screen != previous_screen) {
            ++(screen == "game" ? _tally.games_entered : _tally.titles_entered);
            // Cleared without sending releases, unlike _release_all.
            _held.clear();  // a new screen starts with nothing held
        }
        previous_screen = screen;
        if (screen == "game") {
            const nlohmann::json& game_state = dump["game"];
            bool dead = game_state["overlays"]["death"].value("active", false);
            bool fighting = !game_state["combat"].is_null();
            // Adds 1 only on the change from alive to dead, so a death shown in five dumps in a
            // row counts once; fights are counted the same way.
            _tally.deaths += dead && !was_dead;
            _tally.fights += fighting && !was_fighting;
            was_dead = dead;
            was_fighting = fighting;
            _tally.deepest_floor = std::max(
                _tally.deepest_floor, game_state["player"].value("dungeon_level", int64_t{0}));
        }
        // The test for a positive interval also guards the remainder against division by zero; 0
        // turns progress off.
        if (_options.progress_every > 0 && _tally.steps % _options.progress_every == 0)
            std::printf("soak: %s\n", describe(_tally).c_str()), std::fflush(stdout);
        // Reached only after this dump has passed its checks, so the last state counts as well.
        if (_tally.frames >= _options.frames) {
            _release_all();
            _step << "quit\n";
            if (script)
                script << _step.str();
            game.send(_step.str());
            // The quit step asks for no dump, so the exit status is the verdict: 0 is success, and
            // a signal shows as 128 plus its number.
            int status = game.finish();
            result.ok = status == 0;
            if (!result.ok)
                result.failure = "the game exited with status " + std::to_string(status);
            break;
        }
        // Any screen other than the title is the game here, since check_dump rejects unknown
        // names.
        if (screen == "title")
            _title_step();
        else if (any_overlay_open(dump["game"]["overlays"]))
            _overlay_step();
        else
            _play_step();
    }
    // Filled in after a failure too, so the caller can see how far the run came.
    result.tally = _tally;
    return result;
}

}  // namespace

Result run(const Options& options) {
    return Driver(options).run();
}

std::string describe(const Tally& tally) {
    std::ostringstream out;
    out << tally.frames << " frames, " << tally.steps << " steps, " << tally.games_entered
        << " games entered, " << tally.titles_entered << " returns to the title, " << tally.fights
        << " fights, " << tally.deaths << " deaths, deepest floor " << tally.deepest_floor << ", "
        << tally.saves_checked << " save checks";
    return out.str();
}

}  // namespace soak
