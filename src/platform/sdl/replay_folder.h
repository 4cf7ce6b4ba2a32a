#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_data_dir.h"

// The data folder a replay plays in, holding the saves its recording started from: a fresh
// temporary folder, removed with what the replay wrote in it, or a folder the player names
// that holds no save yet (a replay never overwrites a game).
class ReplayFolder {
  public:
    ReplayFolder() = default;
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    // `named` empty: a temporary folder. `saves` by slot; none: no file. False with `error`.
    bool prepare(const std::string& named, const std::vector<std::optional<std::string>>& saves,
                 std::string& error);
    const std::string& path() const { return _path; }

  private:
    std::string _path;
    bool _temporary = false;
};

// The replay's folder under the name the recorded run's folder had: what the game shows and
// dumps of its save's place reads as it did. Every file goes to the real folder.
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
