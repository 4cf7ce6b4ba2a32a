/*
 * Skips empty messages and drops the oldest entry once CAPACITY is reached.
 */
#include "message_log.h"

void MessageLog::add(const std::string& text, const Color& color) {
    if (text.empty())
        return;
    if (_entries.size() >= CAPACITY)
        _entries.pop_front();
    _entries.push_back({text, color});
    ++_added;
}
