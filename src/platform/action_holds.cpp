/*
 * Turns holds from several sources into single press and release events by counting them per
 * action.
 */
#include "platform/action_holds.h"

#include <utility>

ActionHolds::ActionHolds() {
    // Sized once so that steady frames never allocate.
    _pending.reserve(64);
}

void ActionHolds::acquire(Action action) {
    if (action == Action::NONE)
        return;
    if (_holds[static_cast<size_t>(action)]++ == 0) {
        _input.set_action(action, true);
        emit(InputEvent::action_press(action));
    }
}

void ActionHolds::drop(Action action) {
    if (action == Action::NONE)
        return;
    int& count = _holds[static_cast<size_t>(action)];
    // A drop with no hold left, as after release_all(), does nothing.
    if (count > 0 && --count == 0) {
        _input.set_action(action, false);
        emit(InputEvent::action_release(action));
    }
}

void ActionHolds::move(Action& held, Action next) {
    if (next == held)
        return;
    // `held` is the caller's own record and is updated before any event goes out.
    Action old = std::exchange(held, next);
    acquire(next);
    drop(old);
}

void ActionHolds::release_all() {
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        auto action = static_cast<Action>(i);
        // The events go out first, since clearing _input would leave nothing here to find.
        if (_input.is_action_pressed(action))
            emit(InputEvent::action_release(action));
    }
    _input.release_all();
    _holds.fill(0);
}
