#pragma once

// Feeds arbitrary bytes to the save store's load and slot summary paths and checks that a
// loaded document survives a save and a second load unchanged; a document that loads is then
// restored by a game screen, as CONTINUE does, so the floor, the monsters and the fog are
// fuzzed with it. Shared by the libFuzzer target, the plain replay program and the corpus
// replay test.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "game.h"
#include "platform/data_dir.h"
#include "platform/log.h"
#include "platform/random.h"
#include "save_manager.h"
#include "support/fake_platform.h"

namespace save_fuzz {

// One folder's worth of files in memory: the fuzzer runs far faster without the disk.
class InMemoryDataDir : public DataDir {
  public:
    bool exists(const std::string& name) const override { return files.count(name) > 0; }
    std::optional<std::string> read_text(const std::string& name) const override {
        auto it = files.find(name);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool write_atomic(const std::string& name, const std::string& content, std::string&) override {
        files[name] = content;
        return true;
    }
    bool remove(const std::string& name) override { return files.erase(name) > 0; }
    std::string full_path(const std::string& name) const override { return "/fuzz/" + name; }

    std::map<std::string, std::string> files;
};

// The summary's members that come from the file (the save rewrites the timestamp).
inline bool same_hero_summary(const SlotInfo& a, const SlotInfo& b) {
    return a.level == b.level && a.dungeon_level == b.dungeon_level && a.hp == b.hp &&
           a.max_hp == b.max_hp && a.gold_deposited == b.gold_deposited &&
           a.monsters_slain == b.monsters_slain;
}

// False when an invariant breaks; crashes and sanitizer reports speak for themselves.
inline bool run_input(const uint8_t* data, size_t size) {
    set_log_sink([](bool, std::string_view) {});
    InMemoryDataDir dir;
    const std::string name = SaveManager::file_name(0);
    dir.files[name].assign(reinterpret_cast<const char*>(data), size);
    SaveManager store(dir);

    std::optional<SlotInfo> info = store.get_slot_info(0);
    std::optional<nlohmann::json> document = store.load_game(0);
    bool ok = info.has_value() == document.has_value();
    if (ok && document) {
        SaveContents contents = SaveManager::read_contents(*document);
        // The store leaves the dead out of what it writes.
        std::vector<nlohmann::json> living;
        for (const nlohmann::json& record : contents.enemies) {
            auto alive = record.find("is_alive");
            if (alive == record.end() || !alive->is_boolean() || alive->get<bool>())
                living.push_back(record);
        }
        contents.enemies = living;
        contents.sword_level = contents.sword_level.value_or(-1);
        ok = store.save_game(0, contents.player, contents.dungeon_seed, contents.revealed_tiles,
                             contents.enemies, *contents.sword_level, contents.gold_piles,
                             contents.chests);
        std::optional<nlohmann::json> again = store.load_game(0);
        std::optional<SlotInfo> info_again = store.get_slot_info(0);
        ok = ok && again && info_again && SaveManager::read_contents(*again) == contents &&
             same_hero_summary(*info, *info_again);

        // The restore, on the fakes: a fixed seed, so a failure replays.
        rng().seed(1);
        FakeHost host;
        host.data.files[name].assign(reinterpret_cast<const char*>(data), size);
        SaveManager::active_slot = 0;
        SaveManager saves(host.data);
        GameScreen screen(host, saves);
        screen.start();
        screen.update(1.0 / 60.0);
    }
    set_log_sink(nullptr);
    return ok;
}

}  // namespace save_fuzz
