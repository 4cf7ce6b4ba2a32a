#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/input.h"

// Counts the holds on each named action, so that several sources (a key, a finger, a pad
// button) may hold one: the press goes out on the first hold, the release on the last. Keeps
// the events since the last take and the stroke number they carry.
class ActionHolds {
  public:
    ActionHolds();

    void acquire(Action action);
    void drop(Action action);
    // Moves a source's hold from `held` to `next`: the new action is held before the old one
    // goes, so a move never sees a gap.
    void move(Action& held, Action next);
    // Emits the release of every held action and lets all of them go.
    void release_all();

    // Every event emitted until the next call shares a new stroke number.
    void begin_stroke() { _stroke = ++_last_stroke; }
    // The events emitted until the next stroke stand alone (stroke 0).
    void begin_unpaired() { _stroke = 0; }
    void emit(InputEvent event) {
        event.stroke = _stroke;
        _pending.push_back(event);
    }

    Input& input() { return _input; }
    const Input& input() const { return _input; }
    std::vector<InputEvent>& pending() { return _pending; }

  private:
    Input _input;
    std::array<int, ACTION_COUNT> _holds{};
    uint64_t _stroke = 0;
    uint64_t _last_stroke = 0;
    std::vector<InputEvent> _pending;
};
