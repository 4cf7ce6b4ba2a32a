/*
 * Turns a game into one JSON text per slot and back, with every member read from disk treated as
 * possibly malformed. Saving runs from save_game through to_text to the data directory's atomic
 * write. Reading goes through _read_document, which tests size, syntax, nesting and top-level
 * shape before a caller gets a tree. load_game hands that tree on with its cell lists normalised,
 * and read_contents and read_hero pick typed values out of it; get_slot_info uses the same two
 * readers, so a summary shows the hero by those rules. A successful load_game sets active_slot,
 * the slot that save_to_active_slot writes to.
 */
#include "save_manager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/clock.h"
#include "platform/log.h"

using nlohmann::json;

namespace {

const std::string PREFIX = "SaveManager: ";

// The earliest and latest whole seconds that still format as a four-digit year.
constexpr double EARLIEST_TIMESTAMP = -62135596800.0;  // 0001-01-01 00:00
constexpr double LATEST_TIMESTAMP = 253402300799.0;    // 9999-12-31 23:59:59

// Checks the text before any tree is built: records the parser's message, and stops at a
// nesting depth that no save has (a deep tree would be copied and freed recursively later).
class TextCheck : public nlohmann::json_sax<json> {
  public:
    // Stays empty while the text is acceptable; _read_document adds it to its log line once the
    // parse has stopped.
    std::string error;

    // Returning true tells the parser to go on. The values are dropped, so this pass builds no
    // tree however large the text is.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return _enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return _leave(); }
    bool start_array(std::size_t) override { return _enter(); }
    bool end_array() override { return _leave(); }
    // The parser calls this on a syntax error; returning false makes sax_parse return false as
    // well.
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

  private:
    // Counts the new level before testing it, so 32 nested arrays and objects pass and the 33rd
    // opening bracket stops the parse. The parser does not call parse_error when a callback
    // refuses, so the message has to be set here.
    bool _enter() {
        if (++_depth <= SaveManager::MAX_NESTING)
            return true;
        error = "nesting deeper than " + std::to_string(SaveManager::MAX_NESTING) + " levels";
        return false;
    }
    // Objects and arrays share the one counter. The parser reports an end only for a bracket it
    // has opened, so the depth cannot fall below zero.
    bool _leave() {
        --_depth;
        return true;
    }
    int64_t _depth = 0;
};

// The reason after "<step>: " in a data directory's error, or the whole text.
std::string reason_of(const std::string& error) {
    // Cuts at the first ": " only, so "open: a: b" gives "a: b" and colons inside the reason
    // survive.
    size_t colon = error.find(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}

std::string errno_text(int err) {
    // A FIFO, a device or a socket in a save's place is no file to read.
    if (err == EINVAL)
        return "it is not a regular file";
    // Zero means the failing call left no code; strerror(0) would describe a success, so a general
    // phrase is used.
    return err ? std::strerror(err) : "the file cannot be accessed";
}

}  // namespace

std::optional<int64_t> SaveManager::to_int(const json& value) {
    // is_number_integer() is also true for unsigned values, and the parser stores non-negative
    // integers as unsigned. Signed values are therefore singled out here, and the rest take the
    // range test below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // 2^63 itself is out of range; -2^63 is not.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. The range test has to come
        // first, because converting NaN or an out-of-range double to an integer is undefined.
        return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<int64_t> SaveManager::int_member(const json& record, const std::string& key) {
    if (!record.is_object())
        return std::nullopt;
    auto it = record.find(key);
    if (it == record.end())
        return std::nullopt;
    return to_int(*it);
}

std::vector<GridPos> SaveManager::cells_from_json(const json& list) {
    std::vector<GridPos> cells;
    if (!list.is_array())
        return cells;
    for (const json& element : list) {
        // Entries past the second are ignored, so [3, 4, 9] gives the cell (3, 4). Repeated cells
        // are kept, unlike in gold_piles_from_json.
        if (!element.is_array() || element.size() < 2)
            continue;
        auto x = to_int(element[0]);
        auto y = to_int(element[1]);
        if (x && y)
            cells.push_back({*x, *y});
    }
    return cells;
}

std::vector<std::pair<GridPos, int64_t>> SaveManager::gold_piles_from_json(const json& list) {
    std::vector<std::pair<GridPos, int64_t>> piles;
    if (!list.is_array())
        return piles;
    // Maps each cell to its position in piles, so a repeat is found without searching the list.
    std::map<GridPos, size_t> index;
    for (const json& element : list) {
        if (!element.is_array() || element.size() < 3)
            continue;
        auto x = to_int(element[0]);
        auto y = to_int(element[1]);
        auto amount = to_int(element[2]);
        if (!x || !y || !amount)
            continue;
        GridPos cell{*x, *y};
        // piles.size() is the position the new pile is about to take, so it must be read before
        // the push. For [1,1,5], [2,2,7], [1,1,9] the third triple finds position 0 and overwrites
        // 5, giving (1,1) with 9, then (2,2) with 7.
        auto [it, inserted] = index.try_emplace(cell, piles.size());
        if (inserted)
            piles.push_back({cell, *amount});
        else
            piles[it->second].second = *amount;
    }
    return piles;
}

json SaveManager::_serialize_vector_array(const std::vector<GridPos>& cells) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    json list = json::array();
    for (const GridPos& cell : cells)
        list.push_back(json::array({cell.x, cell.y}));
    return list;
}

namespace {
json serialize_gold_piles(const std::vector<std::pair<GridPos, int64_t>>& piles) {
    json list = json::array();
    for (const auto& [cell, amount] : piles)
        list.push_back(json::array({cell.x, cell.y, amount}));
    return list;
}
}  // namespace

SaveContents SaveManager::read_contents(const json& document) {
    SaveContents contents;
    if (!document.is_object())
        return contents;
    // Hands out references to avoid copying whole lists. The null value for a missing key is
    // static because the reference outlives the call; it fails the is_object and is_array tests,
    // so a missing member reads like one of the wrong type.
    auto member = [&](const char* key) -> const json& {
        static const json missing;
        auto it = document.find(key);
        return it == document.end() ? missing : *it;
    };
    if (member("player").is_object())
        contents.player = member("player");
    // Seeds are 32-bit; -1 stands for "no seed".
    auto seed = int_member(document, "dungeon_seed");
    // A seed outside the range, such as 4294967296, leaves the default 0, not the -1 that means
    // "no seed".
    if (seed && *seed >= -1 && *seed <= int64_t{UINT32_MAX})
        contents.dungeon_seed = *seed;
    contents.sword_level = int_member(document, "sword_level");
    contents.revealed_tiles = cells_from_json(member("revealed_tiles"));
    if (member("enemies").is_array()) {
        for (const json& record : member("enemies"))
            if (record.is_object())
                contents.enemies.push_back(record);
    }
    contents.gold_piles = gold_piles_from_json(member("gold_piles"));
    contents.chests = cells_from_json(member("chests"));
    return contents;
}

SavedHero SaveManager::read_hero(const json& record) {
    SavedHero saved;
    saved.hero.load_from_save_data(record);
    // A stored depth of 25 becomes 20 with too_deep set; the flag is the only trace that the depth
    // was changed.
    if (saved.hero.dungeon_level > LAST_LEVEL) {
        saved.too_deep = true;
        saved.hero.dungeon_level = LAST_LEVEL;
    }
    saved.hero.hp = std::max<int64_t>(saved.hero.hp, 1);
    return saved;
}

// The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw, so a
// malformed string in a record does not stop the save. Each nesting level is indented by one tab.
std::string SaveManager::to_text(const json& document) {
    // nlohmann's objects are sorted by key bytes, which for UTF-8 is code-point order.
    return document.dump(1, '\t', false, json::error_handler_t::replace);
}

bool SaveManager::save_game(int64_t slot, const json& player, int64_t dungeon_seed,
                            const std::vector<GridPos>& revealed_tiles,
                            const std::vector<json>& enemies, int64_t sword_level,
                            const std::vector<std::pair<GridPos, int64_t>>& gold_piles,
                            const std::vector<GridPos>& chests) {
    if (!_is_valid_slot(slot)) {
        log_error(PREFIX + "Invalid slot " + std::to_string(slot));
        return false;
    }
    json enemy_records = json::array();
    for (const json& record : enemies) {
        // Only a boolean false in "is_alive" drops a record. One without the key, or with another
        // type there, is written; so is a non-object, which read_contents skips later.
        if (record.is_object()) {
            auto alive = record.find("is_alive");
            if (alive != record.end() && alive->is_boolean() && !alive->get<bool>())
                continue;
        }
        enemy_records.push_back(record);
    }
    json document = json::object();
    document["version"] = SAVE_VERSION;
    document["timestamp"] = unix_time();
    document["player"] = player;
    document["dungeon_seed"] = dungeon_seed;
    document["revealed_tiles"] = _serialize_vector_array(revealed_tiles);
    document["chests"] = _serialize_vector_array(chests);
    document["enemies"] = std::move(enemy_records);
    document["sword_level"] = sword_level;
    document["gold_piles"] = serialize_gold_piles(gold_piles);

    std::string error;
    // The whole text is built before the write starts. On failure the error is also kept for
    // last_failure_note.
    if (!_data_dir.write_atomic(file_name(slot), to_text(document), error)) {
        _last_write_error = error;
        // The error starts with the step that failed. An "open" failure has its own wording, so
        // the step's name is cut off; for other steps it stays in the log line.
        if (error.compare(0, 4, "open") == 0)
            log_error(PREFIX + "Failed to open save file for writing: " + reason_of(error));
        else
            log_error(PREFIX + "Failed to write save file: " + error);
        return false;
    }
    // Slots count from 0 in the code and from 1 in logs and file names, so slot 0 is reported as
    // slot 1.
    log_info(PREFIX + "Game saved to slot " + std::to_string(slot + 1));
    return true;
}

bool SaveManager::save_to_active_slot(const json& player, int64_t dungeon_seed,
                                      const std::vector<GridPos>& revealed_tiles,
                                      const std::vector<json>& enemies, int64_t sword_level,
                                      const std::vector<std::pair<GridPos, int64_t>>& gold_piles,
                                      const std::vector<GridPos>& chests) {
    return save_game(active_slot, player, dungeon_seed, revealed_tiles, enemies, sword_level,
                     gold_piles, chests);
}

std::optional<json> SaveManager::_read_document(int64_t slot, bool quiet) const {
    auto fail = [&](const std::string& line) -> std::optional<json> {
        if (!quiet)
            log_error(PREFIX + line);
        return std::nullopt;
    };
    // Cleared so that a code left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    std::optional<std::string> text = _data_dir.read_text(file_name(slot));
    if (!text)
        return fail("Failed to open save file for reading: " + errno_text(errno));
    // The limit is 16 MiB, and a text of exactly 16777216 bytes still passes. The file is already
    // in memory here; the test spares the parser, not the read.
    if (text->size() > MAX_SAVE_BYTES)
        return fail("Failed to parse save file: the file is too large (" +
                    std::to_string(text->size()) + " bytes)");
    TextCheck check;
    // This first pass has to precede json::parse, which would build the tree whatever its depth.
    if (!json::sax_parse(*text, &check))
        return fail("Failed to parse save file: " + check.error);
    // With exceptions switched off, a failed parse gives a discarded value, tested next.
    json document = json::parse(*text, nullptr, false);
    if (document.is_discarded())
        return fail("Failed to parse save file: the text is not valid JSON");
    if (!document.is_object())
        return fail("Failed to parse save file: the document is not an object");
    // A missing hero record is accepted, and read_contents then supplies an empty object. One of
    // the wrong type makes the whole file unreadable, so clear_for_new_game keeps a copy of it.
    auto player = document.find("player");
    if (player != document.end() && !player->is_object())
        return fail("Failed to parse save file: the hero record is not an object");
    return document;
}

std::optional<json> SaveManager::load_game(int64_t slot) {
    if (!_is_valid_slot(slot)) {
        log_error(PREFIX + "Invalid slot " + std::to_string(slot));
        return std::nullopt;
    }
    // An empty slot is an ordinary case, so it is logged as information and not as an error.
    if (!_data_dir.exists(file_name(slot))) {
        log_info(PREFIX + "No save file found in slot " + std::to_string(slot + 1));
        return std::nullopt;
    }
    std::optional<json> document = _read_document(slot, false);
    if (!document)
        return std::nullopt;

    // A different version is logged but does not stop the load; a missing or unusable one counts
    // as 0.
    int64_t version = int_member(*document, "version").value_or(0);
    if (version != SAVE_VERSION)
        log_error(PREFIX + "Save file version mismatch (expected " + std::to_string(SAVE_VERSION) +
                  ", got " + std::to_string(version) + ")");

    json& doc = *document;
    // Returns a copy, so the member can be replaced while its old value is being read. A missing
    // key gives an empty array and a value of the wrong type reads as empty, so all three members
    // end up as arrays.
    auto list = [&](const char* key) -> json {
        auto it = doc.find(key);
        return it == doc.end() ? json::array() : *it;
    };
    doc["revealed_tiles"] = _serialize_vector_array(cells_from_json(list("revealed_tiles")));
    doc["gold_piles"] = serialize_gold_piles(gold_piles_from_json(list("gold_piles")));
    doc["chests"] = _serialize_vector_array(cells_from_json(list("chests")));

    // Set only once everything above has succeeded; a failed load leaves later saves going to the
    // previous slot.
    active_slot = slot;
    log_info(PREFIX + "Game loaded from slot " + std::to_string(slot + 1));
    return document;
}

std::optional<SlotInfo> SaveManager::get_slot_info(int64_t slot) const {
    if (!_is_valid_slot(slot) || !_data_dir.exists(file_name(slot)))
        return std::nullopt;
    // Read quietly: a damaged file gives no summary and no log line, the same result as an empty
    // slot.
    std::optional<json> document = _read_document(slot, true);
    if (!document)
        return std::nullopt;
    const Player hero = read_hero(read_contents(*document).player).hero;
    SlotInfo info;
    info.level = hero.level;
    info.dungeon_level = hero.dungeon_level;
    info.hp = hero.hp;
    info.max_hp = hero.max_hp;
    info.gold_deposited = hero.gold_deposited;
    info.monsters_slain = hero.monsters_slain;
    info.won = hero.has_sword_of_korvalen;
    auto stamp = document->find("timestamp");
    if (stamp != document->end() && stamp->is_number()) {
        double t = stamp->get<double>();
        // A stamp outside the range keeps the default 0.0, which also keeps the cast to whole
        // seconds below within bounds.
        if (t >= EARLIEST_TIMESTAMP && t <= LATEST_TIMESTAMP)
            info.timestamp = t;
    }
    UtcDateTime utc = to_utc(static_cast<int64_t>(info.timestamp));
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld",
                  static_cast<long long>(utc.year), static_cast<long long>(utc.month),
                  static_cast<long long>(utc.day), static_cast<long long>(utc.hour),
                  static_cast<long long>(utc.minute));
    info.formatted_time = text;
    return info;
}

bool SaveManager::delete_save(int64_t slot) {
    if (!_is_valid_slot(slot)) {
        log_error(PREFIX + "Invalid slot " + std::to_string(slot));
        return false;
    }
    const std::string name = file_name(slot);
    // A file that is already gone counts as deleted; clear_for_new_game relies on this after its
    // rename.
    if (!_data_dir.exists(name))
        return true;
    errno = 0;
    if (!_data_dir.remove(name)) {
        log_error(PREFIX + "Failed to delete save file: " + _write_refusal(errno));
        return false;
    }
    log_info(PREFIX + "Save file in slot " + std::to_string(slot + 1) + " deleted");
    return true;
}

bool SaveManager::clear_for_new_game(int64_t slot) {
    // Only a file that exists and cannot be read is set aside. A readable save goes straight to
    // delete_save, and so does an invalid slot, which is logged and refused there.
    if (_is_valid_slot(slot) && _data_dir.exists(file_name(slot)) && !_read_document(slot, true)) {
        errno = 0;
        // After a successful rename the slot's file no longer exists, so the final delete_save
        // finds nothing to remove and returns true.
        if (_data_dir.rename(file_name(slot), backup_name(slot))) {
            log_info(PREFIX + "Unreadable save file in slot " + std::to_string(slot + 1) +
                     " kept as " + backup_name(slot));
        } else {
            // Without its copy the file stays: the new game's first save replaces it anyway.
            log_error(PREFIX + "Failed to keep a copy of the unreadable save file: " +
                      _write_refusal(errno));
            return false;
        }
    }
    return delete_save(slot);
}

// Another game holding the folder takes precedence over the error code as the reason given.
std::string SaveManager::_write_refusal(int err) const {
    return held_elsewhere() ? DataDir::HELD_ELSEWHERE_REASON : errno_text(err);
}

// Tests existence only, so a damaged file counts as a save here although get_slot_info returns
// nothing for it.
bool SaveManager::has_save(int64_t slot) const {
    return _is_valid_slot(slot) && _data_dir.exists(file_name(slot));
}

bool SaveManager::has_any_save() const {
    for (int64_t slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        if (has_save(slot))
            return true;
    return false;
}
