/*
 * Checks a parsed state dump or the text of a save file against fixed rules and returns a sentence
 * for the first one broken, or nothing. check_dump picks check_game or check_title by the dump's
 * screen; check_save_text loads the text through a SaveManager over an in-memory folder. Both the
 * game and the save path end in check_hero, so a hero is held to the same limits in play and on
 * disk. The small readers at the top turn missing or mistyped members into empty values, so a
 * broken document becomes a reported rule and not an exception.
 */
#include "soak/invariants.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "save_manager.h"

namespace soak {
namespace {

using Cell = std::pair<int64_t, int64_t>;

// Reads [x, y] pairs; a malformed entry makes the whole list unreadable.
std::optional<std::vector<Cell>> cells_of(const nlohmann::json& list) {
    // An empty array gives an empty list, which differs from no list: callers report only the
    // latter as malformed. Elements after the first two of an entry are ignored.
    if (!list.is_array())
        return std::nullopt;
    std::vector<Cell> cells;
    for (const nlohmann::json& entry : list) {
        if (!entry.is_array() || entry.size() < 2 || !entry[0].is_number_integer() ||
            !entry[1].is_number_integer())
            return std::nullopt;
        cells.emplace_back(entry[0].get<int64_t>(), entry[1].get<int64_t>());
    }
    return cells;
}

// A floating-point 3.0 counts as missing, as does any key looked up in a record that is not an
// object, since find then returns end().
std::optional<int64_t> int_of(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int64_t>();
}

// A member by reference (`value` would copy a whole floor); null when missing.
const nlohmann::json& member(const nlohmann::json& record, const char* key) {
    // Static, so the reference handed out for a missing member stays valid. Being null, it can be
    // passed to member again, which lets callers chain lookups without checking each level.
    static const nlohmann::json NONE;
    if (!record.is_object())
        return NONE;
    auto it = record.find(key);
    return it == record.end() ? NONE : *it;
}

// A missing or non-boolean member reads as false.
bool flag(const nlohmann::json& record, const char* key) {
    const nlohmann::json& value = member(record, key);
    return value.is_boolean() && value.get<bool>();
}

std::string cell_text(const Cell& cell) {
    return "[" + std::to_string(cell.first) + ", " + std::to_string(cell.second) + "]";
}

// Counters the rules never let fall below zero.
constexpr const char* NEVER_NEGATIVE[] = {"xp",
                                          "gold",
                                          "gold_deposited",
                                          "monsters_slain",
                                          "healing_potions",
                                          "magic_maps",
                                          "magic_sacks",
                                          "enchanted_weapons",
                                          "spell_drift",
                                          "spell_invisibility",
                                          "spell_light",
                                          "spell_regeneration",
                                          "spell_shield",
                                          "spell_teleport"};

// `dead`: the blow that ended the hero may leave its health below zero.
std::optional<std::string> check_hero(const nlohmann::json& hero, bool dead) {
    if (!hero.is_object())
        return "the hero record is not an object";
    for (const char* key : NEVER_NEGATIVE) {
        std::optional<int64_t> value = int_of(hero, key);
        if (!value)
            return std::string("the hero's ") + key + " is missing";
        if (*value < 0)
            return std::string("the hero's ") + key + " is " + std::to_string(*value);
    }
    std::optional<int64_t> hp = int_of(hero, "hp");
    std::optional<int64_t> max_hp = int_of(hero, "max_hp");
    // With max_hp 10, an hp of 10 passes and 11 fails in either case, while 0 or -3 passes only
    // for a dead hero. A missing value is printed as 0.
    if (!hp || !max_hp || *max_hp < 1 || *hp > *max_hp || (*hp < 1 && !dead))
        return "the hero's hp " + std::to_string(hp.value_or(0)) + " is outside 1.." +
               std::to_string(max_hp.value_or(0)) + (dead ? " while dead" : " while alive");
    std::optional<int64_t> gold = int_of(hero, "gold");
    std::optional<int64_t> capacity = int_of(hero, "gold_capacity");
    // gold can be dereferenced unchecked because the loop over NEVER_NEGATIVE has already returned
    // if it was missing; taking "gold" out of that list would break this.
    if (!capacity || *gold > *capacity)
        return "the hero carries " + std::to_string(*gold) + " gold, more than the capacity";
    std::optional<int64_t> level = int_of(hero, "level");
    std::optional<int64_t> depth = int_of(hero, "dungeon_level");
    if (!level || *level < 1)
        return "the hero's level is below 1";
    if (!depth || *depth < 1 || *depth > 20)
        return "the hero's dungeon_level is outside 1..20";
    return std::nullopt;
}

std::optional<std::string> check_game(const nlohmann::json& game) {
    const nlohmann::json& combat = member(game, "combat");
    const nlohmann::json& hero = member(game, "player");
    // Death is the hero's hp at or below 0; the blow may fall on the last frame before a dump,
    // when the death sequence has not had its first frame yet.
    std::optional<int64_t> hp_now = int_of(hero, "hp");
    // Any one of the three signs is enough. They can appear on different frames, and demanding all
    // of them would report a hero who has just died as having an impossible hp.
    const bool dead = flag(member(member(game, "overlays"), "death"), "active") ||
                      (combat.is_object() && member(combat, "result") == "PLAYER_DEFEATED") ||
                      (hp_now && *hp_now <= 0);

    if (std::optional<std::string> fault = check_hero(hero, dead))
        return fault;
    const nlohmann::json& floor = member(game, "floor");
    std::optional<std::vector<Cell>> walkable = cells_of(member(floor, "walkable_tiles"));
    if (!walkable)
        return "floor.walkable_tiles is missing or malformed";
    // A set, because the hero and each living monster are looked up in it.
    const std::set<Cell> open(walkable->begin(), walkable->end());
    // A missing coordinate becomes -1, so it is reported as a cell that is not walkable unless the
    // floor lists such a cell.
    const Cell hero_cell{int_of(hero, "pos_x").value_or(-1), int_of(hero, "pos_y").value_or(-1)};
    if (!open.count(hero_cell))
        return "the hero stands on " + cell_text(hero_cell) + ", not a walkable cell";

    const nlohmann::json& enemies = member(floor, "enemies");
    std::map<Cell, size_t> occupied;
    // A missing enemies member is null, whose size is 0, so the loop does not run and the floor
    // counts as having no monsters.
    for (size_t i = 0; i < enemies.size(); ++i) {
        const nlohmann::json& enemy = enemies[i];
        std::optional<int64_t> hp = int_of(enemy, "hp");
        std::optional<int64_t> max_hp = int_of(enemy, "max_hp");
        if (!hp || !max_hp || *hp < 0 || *hp > *max_hp)
            return "monster " + std::to_string(i) + " has hp outside 0..max_hp";
        // The hp range is checked for dead monsters too, but their position is not: a body may
        // share a cell with a living monster.
        if (!flag(enemy, "is_alive"))
            continue;
        const Cell cell{int_of(enemy, "pos_x").value_or(-1), int_of(enemy, "pos_y").value_or(-1)};
        if (!open.count(cell))
            return "monster " + std::to_string(i) + " stands on " + cell_text(cell) +
                   ", not a walkable cell";
        // emplace keeps the first monster on a cell, so the message can name both. Sharing is
        // tolerated while a fight is on.
        auto [it, fresh] = occupied.emplace(cell, i);
        if (!fresh && combat.is_null())
            return "monsters " + std::to_string(it->second) + " and " + std::to_string(i) +
                   " share " + cell_text(cell) + " outside a fight";
    }

    if (!combat.is_null()) {
        if (!combat.is_object())
            return "combat is neither null nor one fight";
        std::optional<int64_t> index = int_of(combat, "enemy");
        // The index counts into the floor's enemies: with 3 monsters, 0 to 2 pass and 3 fails. On
        // a floor without monsters no index passes.
        if (!index || *index < 0 || *index >= static_cast<int64_t>(enemies.size()))
            return "the fight names no monster of the floor";
    }

    std::optional<std::vector<Cell>> revealed =
        cells_of(member(member(game, "fog"), "revealed_tiles"));
    if (!revealed)
        return "fog.revealed_tiles is missing or malformed";
    std::set<Cell> seen;
    for (const Cell& cell : *revealed)
        if (!seen.insert(cell).second)
            return "fog.revealed_tiles lists " + cell_text(cell) + " twice";
    return std::nullopt;
}

std::optional<std::string> check_title(const nlohmann::json& title) {
    const nlohmann::json& buttons = member(title, "buttons");
    std::optional<int64_t> selected = int_of(title, "selected_index");
    // The slots, then INSTRUCTIONS and CREDITS.
    if (!buttons.is_array() || buttons.empty() || !selected || *selected < 0 ||
        *selected >= static_cast<int64_t>(buttons.size()) + 2)
        return "the title's selected_index is outside its buttons";
    // A missing delete_slot reads as -1 and so breaks this rule as a negative one does.
    if (flag(title, "confirming_delete") && int_of(title, "delete_slot").value_or(-1) < 0)
        return "the title confirms a deletion of no slot";
    return std::nullopt;
}

// The one file under test, kept in memory so a check never touches the game's folder.
class OneFileDir : public DataDir {
  public:
    OneFileDir(std::string name, std::string text)
        : _name(std::move(name)), _text(std::move(text)) {}
    bool exists(const std::string& name) const override { return name == _name; }
    std::optional<std::string> read_text(const std::string& name) const override {
        return name == _name ? std::optional<std::string>(_text) : std::nullopt;
    }
    // Refuses every write, so nothing the store does while loading can reach the disk or change
    // the text being checked.
    bool write_atomic(const std::string&, const std::string&, std::string& error) override {
        error = "read only";
        return false;
    }
    bool remove(const std::string&) override { return false; }
    std::string full_path(const std::string& name) const override { return "/check/" + name; }

  private:
    std::string _name;
    std::string _text;
};

}  // namespace

std::optional<std::string> check_dump(const nlohmann::json& dump) {
    if (!dump.is_object())
        return "the dump is not an object";
    const nlohmann::json& screen = member(dump, "screen");
    // A missing screen is null and equals neither name, so it falls through to the last message.
    if (screen == "game")
        return check_game(member(dump, "game"));
    if (screen == "title")
        return check_title(member(dump, "title"));
    return "the dump names no known screen";
}

std::optional<std::string> check_save_text(const std::string& text) {
    // The text is always presented as slot 0; the directory must answer to the very name the store
    // asks for when loading that slot.
    const std::string name = SaveManager::file_name(0);
    OneFileDir dir(name, text);
    SaveManager store(dir);
    // The sink drops what is logged during the two loads. It is reset right after them, ahead of
    // the first return, so that no path leaves the caller's log silenced.
    set_log_sink([](bool, std::string_view) {});
    std::optional<nlohmann::json> document = store.load_game(0);
    std::optional<SlotInfo> info = store.get_slot_info(0);
    set_log_sink(nullptr);
    if (!document || !info)
        return "the save file does not load";
    // Passing false for dead means a save must hold a living hero: an hp of 0 is reported here,
    // though a dump may show it.
    return check_hero(SaveManager::read_contents(*document).player, false);
}

}  // namespace soak
