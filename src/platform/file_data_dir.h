#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/data_dir.h"

// The data directory as a folder of real files (POSIX). Writes go to a temporary file beside
// the target ("<name>.tmp-<pid>"), which is synced and renamed over it, so a crash or a full
// disk never leaves a half-written file behind. A target that is a symbolic link is followed:
// the file it leads to is replaced and the link stays. An empty folder name stands for "no
// data folder": nothing exists there and every write fails.
class FileDataDir : public DataDir {
  public:
    // Larger files are refused by read_text rather than pulled into memory.
    static constexpr size_t MAX_READ_BYTES = size_t{64} << 20;

    explicit FileDataDir(std::string folder);

    bool exists(const std::string& name) const override;
    // None when the file is missing, not a regular file, unreadable or too large; errno then
    // tells why.
    std::optional<std::string> read_text(const std::string& name) const override;
    // On failure `error` is "<step>: <reason>" with step "open", "write", "sync" or "rename".
    bool write_atomic(const std::string& name, const std::string& content,
                      std::string& error) override;
    bool remove(const std::string& name) override;
    // Empty when there is no data folder.
    std::string full_path(const std::string& name) const override;
    bool rename(const std::string& from, const std::string& to) override;

    const std::string& folder() const { return _folder; }

    // A plain file name: not empty, no '/', no NUL, not "." or "..".
    static bool is_plain_name(const std::string& name);
    // Creates the folder and its missing parents (mkdir -p); true when it is a folder afterwards.
    static bool ensure_folder(const std::string& path);

  private:
    static std::string _temp_prefix(const std::string& name) { return name + ".tmp-"; }
    // Unlinks the temporary files of `name` in `folder` that earlier writes left behind.
    static void _remove_leftovers(const std::string& folder, const std::string& name);
    // Sets errno and gives false when `name` is not plain or there is no data folder.
    bool _usable(const std::string& name) const;

    std::string _folder;
};
