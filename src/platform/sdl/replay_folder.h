#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_data_dir.h"

// The data folder a replay plays in, holding the saves its recording started from: a fresh
// temporary folder, removed with what the replay wrote in it, or a folder the player names
// that holds no save yet (a replay never overwrites a game).
//
// A temporary folder holds an owner file with the replay's process id, locked while it plays:
// a replay that was killed leaves its folder (with the reporter's save) behind, and the next
// replay removes it once that process is gone.
class ReplayFolder {
  public:
    // What a temporary folder is named, in $TMPDIR (else /tmp): this and six random characters.
    static constexpr std::string_view PREFIX = "mirethul-replay-";
    static constexpr const char* OWNER_FILE = ".owner";

    ReplayFolder() = default;
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    // `named` empty: a temporary folder. `saves` by slot; none: no file. False with `error`.
    bool prepare(const std::string& named, const std::vector<std::optional<std::string>>& saves,
                 std::string& error);
    const std::string& path() const { return _path; }

    // The folder temporary folders are made in.
    static std::string temporary_root();
    // Removes from `root` the temporary folders of replays whose process is gone: each a real
    // folder (no link) of this user that no one else may enter, whose owner file names a
    // process that no longer runs and is locked by no one. How many were removed.
    static int remove_abandoned(const std::string& root);

  private:
    std::string _path;
    bool _temporary = false;
    int _owner = -1;  // the owner file, locked while the replay plays
};

// A folder's name as a replay shows it in place of the recorded run's (in the state dump, in
// messages): unchanged when it is plain, else with every byte that could act where it is shown
// written %XX (control characters for a terminal, `$`, backquote, `!`, quotes and backslash for
// a shell, bidirectional marks for the eye, and `%` itself), and a byte of no UTF-8 character
// as U+FFFD, as the state dump writes it. A recording's folder is a stranger's text: it must not
// carry a payload into output.
std::string shown_folder_name(std::string_view folder);

// The replay's folder under the name the recorded run's folder had (a replay gives it through
// shown_folder_name): what the game shows and dumps of its save's place reads as it did. Every
// file goes to the real folder.
class ShownDataDir : public DataDir {
  public:
    ShownDataDir(DataDir& real, std::string shown_folder)
        : _real(real), _shown(std::move(shown_folder)) {}

    bool exists(const std::string& name) const override { return _real.exists(name); }
    std::optional<std::string> read_text(const std::string& name) const override {
        return _real.read_text(name);
    }
    bool write_atomic(const std::string& name, const std::string& content,
                      std::string& error) override {
        return _real.write_atomic(name, content, error);
    }
    bool remove(const std::string& name) override { return _real.remove(name); }
    bool rename(const std::string& from, const std::string& to) override {
        return _real.rename(from, to);
    }
    std::string full_path(const std::string& name) const override { return _shown.full_path(name); }
    bool held_elsewhere() const override { return _real.held_elsewhere(); }

  private:
    DataDir& _real;
    FileDataDir _shown;  // names only: nothing is read or written through it
};
