#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/data_dir.h"

// The data directory as a folder of real files (POSIX). Writes go to a temporary file beside
// the target ("<name>.tmp-<pid>-<random>", created exclusively), which is synced and renamed
// over it, so a crash or a full disk never leaves a half-written file behind and two writers
// never share one temporary file. A target that is a symbolic link is followed: the file it
// leads to is replaced, with its permission bits (and its owner where allowed), and the link
// stays. An empty folder name stands for "no data folder": nothing exists there and every write
// fails.
class FileDataDir : public DataDir {
  public:
    // Larger files are refused by read_text rather than pulled into memory.
    static constexpr size_t MAX_READ_BYTES = size_t{64} << 20;
    // A temporary file this old is a crashed writer's leftover: a live write takes moments.
    static constexpr long LEFTOVER_AGE_SECONDS = 15 * 60;
    // The file whose advisory lock says which running game owns the folder.
    static constexpr const char* LOCK_NAME = "mirethul.lock";

    explicit FileDataDir(std::string folder);
    ~FileDataDir() override;
    FileDataDir(const FileDataDir&) = delete;
    FileDataDir& operator=(const FileDataDir&) = delete;

    bool exists(const std::string& name) const override;
    // None when the file is missing, not a regular file, unreadable or too large; errno then
    // tells why (EFBIG: too large; EISDIR: a folder; EINVAL: another kind of file). A FIFO or
    // a device is never opened in a way that waits.
    std::optional<std::string> read_text(const std::string& name) const override;
    std::optional<std::string> read_text(const std::string& name, size_t max_bytes) const;
    // On failure `error` is "<step>: <reason>" with step "open", "write", "sync" or "rename".
    // A data folder that has vanished is made again first.
    bool write_atomic(const std::string& name, const std::string& content,
                      std::string& error) override;
    bool remove(const std::string& name) override;
    // Empty when there is no data folder.
    std::string full_path(const std::string& name) const override;
    bool rename(const std::string& from, const std::string& to) override;
    bool held_elsewhere() const override { return _held_elsewhere; }

    // Makes this process the folder's owner for as long as the object lives: an advisory lock
    // on LOCK_NAME in it. False when another process holds that lock; every write, removal and
    // rename then fails (reads still work). A folder where no lock can be made (missing,
    // read-only) counts as owned: its writes fail by themselves.
    bool claim();

    const std::string& folder() const { return _folder; }

    // A plain file name: not empty, no '/', no NUL, not "." or "..".
    static bool is_plain_name(const std::string& name);
    // Creates the folder and its missing parents (mkdir -p); true when it is a folder afterwards.
    static bool ensure_folder(const std::string& path);

  private:
    static std::string _temp_prefix(const std::string& name) { return name + ".tmp-"; }
    // Unlinks the temporary files of `name` in `folder` that crashed writers left behind: every
    // one when `all_dead` (the folder this process owns, where no other game writes), else
    // those older than LEFTOVER_AGE_SECONDS (a younger one may be a live write). Only names of
    // this writer's own form are touched.
    static void _remove_leftovers(const std::string& folder, const std::string& name,
                                  bool all_dead);
    // Sets errno and gives false when `name` is not plain or there is no data folder.
    bool _usable(const std::string& name) const;
    // _usable, and this process may write here.
    bool _writable(const std::string& name) const;
    bool _take_lock();

    std::string _folder;
    int _lock_fd = -1;
    bool _claimed = false;
    bool _held_elsewhere = false;
};
