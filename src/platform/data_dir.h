#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Files in the per-user data directory, addressed by plain file names (no folders).
class DataDir {
  public:
    // The save slots and their files' names: what copies saves as whole files (a recording's
    // head, a replay's folder) finds them here, without the save store.
    static constexpr int64_t SAVE_SLOT_COUNT = 1;
    static std::string save_name(int64_t slot) {
        return "savegame_" + std::to_string(slot + 1) + ".json";
    }
    static std::string backup_name(int64_t slot) { return save_name(slot) + ".bak"; }
    // Why a write fails while another running game owns the folder.
    static constexpr const char* HELD_ELSEWHERE_REASON =
        "another running game owns the data folder";

    virtual ~DataDir() = default;
    virtual bool exists(const std::string& name) const = 0;
    virtual std::optional<std::string> read_text(const std::string& name) const = 0;
    // Replaces the file atomically: the old content stays whole if anything fails. On failure
    // `error` names the step that failed.
    virtual bool write_atomic(const std::string& name, const std::string& content,
                              std::string& error) = 0;
    virtual bool remove(const std::string& name) = 0;
    virtual std::string full_path(const std::string& name) const = 0;
    // True when another running game owns the folder: this one then writes nothing there.
    virtual bool held_elsewhere() const { return false; }
    // True when nothing written here is kept (a browser that blocks or has no room for its
    // storage); a real folder is asked only when written.
    virtual bool keeps_nothing() const { return false; }
    // Why a write failed with `error`, in the player's words, or "" where the game's own
    // message says enough (the desktop's folders).
    virtual std::string failure_note(const std::string& /*error*/) const { return {}; }
    // Gives the file `from` the name `to`, replacing what had that name. This default copies
    // and removes; a real folder renames.
    virtual bool rename(const std::string& from, const std::string& to) {
        std::optional<std::string> text = read_text(from);
        std::string error;
        return text && write_atomic(to, *text, error) && remove(from);
    }
};
