#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/types.h"

// The messages of the adventure so far, the newest last, for the player to read back. Only the
// last CAPACITY are kept; nothing of it is saved.
class MessageLog {
  public:
    static constexpr size_t CAPACITY = 100;

    struct Entry {
        std::string text;
        Color color;
    };

    void add(const std::string& text, const Color& color);
    const std::deque<Entry>& entries() const { return _entries; }
    size_t size() const { return _entries.size(); }
    // How many messages were ever added: a change of it tells a reader the log changed.
    uint64_t added() const { return _added; }

  private:
    std::deque<Entry> _entries;
    uint64_t _added = 0;
};
