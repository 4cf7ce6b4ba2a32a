#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_config.h"
#include "platform/data_dir.h"
#include "player.h"

// The short summary of a saved game that the title screen shows.
struct SlotInfo {
    int64_t level = 1;
    int64_t dungeon_level = 1;
    int64_t hp = 16;
    int64_t max_hp = 16;
    int64_t gold_deposited = 0;
    int64_t monsters_slain = 0;
    double timestamp = 0.0;
    std::string formatted_time;  // "YYYY-MM-DD HH:MM", UTC
    bool won = false;            // the hero holds the sword: the adventure is over

    bool operator==(const SlotInfo&) const = default;
};

// What a restore takes from a loaded document, every member read by the store's shape rule:
// a member of the wrong type counts as missing, a malformed list element is skipped.
struct SaveContents {
    nlohmann::json player = nlohmann::json::object();     // always an object
    int64_t dungeon_seed = 0;                             // -1: no seed, draw a fresh one
    std::optional<int64_t> sword_level;                   // none: missing or unusable
    std::vector<GridPos> revealed_tiles;                  // reveal order
    std::vector<nlohmann::json> enemies;                  // the object records, document order
    std::vector<std::pair<GridPos, int64_t>> gold_piles;  // one per cell, first-seen order
    std::vector<GridPos> chests;

    bool operator==(const SaveContents&) const = default;
};

// The hero as every reader of a save sees it: the record read by the hero's own rules, a depth
// past the last floor brought back to it, and at least one hit point, so that a restore never
// brings back a hero who is already dead.
struct SavedHero {
    Player hero;
    bool too_deep = false;  // the record's depth lay past the last floor
};

// Writes, reads, summarises and deletes the slot files in the data directory. The hero's and
// monsters' records come in and go out as JSON objects (their own classes build and read them).
class SaveManager {
  public:
    static constexpr int64_t SAVE_SLOT_COUNT = DataDir::SAVE_SLOT_COUNT;
    static constexpr int64_t SAVE_VERSION = 1;
    // A save is a few kilobytes; anything far larger is refused unparsed.
    static constexpr size_t MAX_SAVE_BYTES = size_t{16} << 20;
    // A save nests three deep; deeper text is refused before it is built into a tree.
    static constexpr int64_t MAX_NESTING = 32;
    // The deepest floor a saved hero can stand on.
    static constexpr int64_t LAST_LEVEL = 20;

    // What the player reads while another running game owns the data folder.
    static constexpr const char* HELD_ELSEWHERE_MESSAGE =
        "Another window is playing this save: this one cannot save.";

    // What the title says when the place of the saves keeps nothing (the browser's storage).
    static constexpr const char* NOT_KEEPING_MESSAGE = "This browser is not keeping saves";

    // Shared by every store, so it survives the switch between the title and the game screen.
    static inline int64_t active_slot = 0;

    explicit SaveManager(DataDir& data_dir) : _data_dir(data_dir) {}

    // Monster records whose "is_alive" is false are left out.
    bool save_game(int64_t slot, const nlohmann::json& player, int64_t dungeon_seed,
                   const std::vector<GridPos>& revealed_tiles,
                   const std::vector<nlohmann::json>& enemies = {}, int64_t sword_level = -1,
                   const std::vector<std::pair<GridPos, int64_t>>& gold_piles = {},
                   const std::vector<GridPos>& chests = {});
    bool save_to_active_slot(const nlohmann::json& player, int64_t dungeon_seed,
                             const std::vector<GridPos>& revealed_tiles,
                             const std::vector<nlohmann::json>& enemies = {},
                             int64_t sword_level = -1,
                             const std::vector<std::pair<GridPos, int64_t>>& gold_piles = {},
                             const std::vector<GridPos>& chests = {});

    // The document with "revealed_tiles" and "chests" as clean [x, y] integer pairs and
    // "gold_piles" as clean [x, y, amount] triples, one per cell; none when unreadable.
    std::optional<nlohmann::json> load_game(int64_t slot);
    std::optional<SlotInfo> get_slot_info(int64_t slot) const;
    bool delete_save(int64_t slot);
    // Empties a slot for a new game. A file there that is not a readable save is kept as
    // "<file>.bak" (replacing an older one) rather than lost.
    bool clear_for_new_game(int64_t slot);
    bool has_save(int64_t slot) const;
    // Another running game owns the data folder: this store reads, but every write fails.
    bool held_elsewhere() const { return _data_dir.held_elsewhere(); }
    // Nothing written is kept (see DataDir::keeps_nothing).
    bool keeps_nothing() const { return _data_dir.keeps_nothing(); }
    // Why the last save failed, in the player's words; "" when the game's message says enough.
    std::string last_failure_note() const { return _data_dir.failure_note(_last_write_error); }
    bool has_any_save() const;

    // "savegame_%d.json" with slot + 1.
    static std::string file_name(int64_t slot) { return DataDir::save_name(slot); }
    static std::string backup_name(int64_t slot) { return DataDir::backup_name(slot); }
    std::string get_save_path(int64_t slot) const { return _data_dir.full_path(file_name(slot)); }

    // Readers of a document's members by the shape rule, for the game screen's restore.
    static SaveContents read_contents(const nlohmann::json& document);
    // The restore's and the title's one reader of a hero record.
    static SavedHero read_hero(const nlohmann::json& record);
    // An integer field: a JSON integer, or a real truncated toward zero; none when missing,
    // of another type, or outside the 64-bit range.
    static std::optional<int64_t> int_member(const nlohmann::json& record, const std::string& key);
    static std::optional<int64_t> to_int(const nlohmann::json& value);
    // Arrays of at least two integer entries, in order; other elements are skipped.
    static std::vector<GridPos> cells_from_json(const nlohmann::json& list);
    // Arrays of at least three integer entries; a later triple for a cell replaces the
    // amount of the earlier one and keeps its place.
    static std::vector<std::pair<GridPos, int64_t>> gold_piles_from_json(
        const nlohmann::json& list);

    // The exact text written to a slot file.
    static std::string to_text(const nlohmann::json& document);

  private:
    static bool _is_valid_slot(int64_t slot) { return slot >= 0 && slot < SAVE_SLOT_COUNT; }
    // Reads and parses a slot file; `quiet` keeps it from logging.
    std::optional<nlohmann::json> _read_document(int64_t slot, bool quiet) const;
    // Why a removal or rename failed.
    std::string _write_refusal(int err) const;
    static nlohmann::json _serialize_vector_array(const std::vector<GridPos>& cells);

    DataDir& _data_dir;
    std::string _last_write_error;
};
