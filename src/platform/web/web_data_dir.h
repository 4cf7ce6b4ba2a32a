#pragma once

#include <string>

#include "platform/data_dir.h"

// The data directory in the browser's local storage: each file is one value under
// "<prefix><name>", written as a whole, so a reload at any moment finds the old text or the
// new one, never a mix.
class WebDataDir : public DataDir {
  public:
    explicit WebDataDir(std::string prefix);

    bool exists(const std::string& name) const override;
    std::optional<std::string> read_text(const std::string& name) const override;
    // On failure `error` is "write: <the browser's reason>" (storage full, or turned off).
    bool write_atomic(const std::string& name, const std::string& content,
                      std::string& error) override;
    bool remove(const std::string& name) override;
    // "localStorage:<prefix><name>", for messages.
    std::string full_path(const std::string& name) const override;
    // The browser refused a trial write when the page started (storage blocked or full).
    bool keeps_nothing() const override { return _keeps_nothing; }
    // The browser's reason in the player's words: full storage, or storage refused.
    std::string failure_note(const std::string& error) const override;

  private:
    std::string _key(const std::string& name) const { return _prefix + name; }

    std::string _prefix;
    bool _keeps_nothing = false;
};
