#pragma once

#include <cstddef>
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

  private:
    std::deque<Entry> _entries;
};
