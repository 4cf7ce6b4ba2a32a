// Where each input event goes: menus first, then the overlay that has the input, then the world.
#include <utility>

#include "game.h"
#include "volume_control.h"

namespace {
bool is_direction(Action action) {
    return action <= Action::UI_DOWN_RIGHT;
}
}  // namespace

void GameScreen::handle_input(const InputEvent& event) {
    // One physical press or release chooses once, wherever its first taken event went.
    if (event.stroke != 0 && event.stroke == _taken_stroke)
        return;
    if (_route_input(event))
        _taken_stroke = event.stroke;
}

bool GameScreen::_route_input(const InputEvent& event) {
    const bool fight = _is_fight_active();
    const bool dead = player.hp <= 0;

    // A walk to a tapped cell ends with any other input; a new tap starts a new one on release.
    switch (event.type) {
        case InputType::KEY_DOWN:
        case InputType::ACTION_PRESS:
        case InputType::MOUSE_PRESS:
        case InputType::WHEEL_UP:
        case InputType::WHEEL_DOWN:
        case InputType::TOUCH_DRAG:
        case InputType::FOCUS_LOST:
        case InputType::TOUCH_CANCEL:
            if (event.key != Key::MODIFIER)
                _stop_travel();
            break;
        default:
            break;
    }

    // The world waits while the player is away, so a notification never costs a life. The
    // spell menu and the victory screen freeze it already; elsewhere the pause menu opens, over
    // the chest prompt too (it is drawn on top of it).
    if (event.type == InputType::FOCUS_LOST) {
        _disarm_act();
        _tapped_direction = Action::NONE;
        _gestures.cancel();
        if (!dead && !_overlays.freezes_play())
            pause_menu.open();
        return true;
    }
    if (event.type == InputType::FOCUS_GAINED)
        return false;
    // The window's close: asked first while progress would be lost; a second close leaves.
    if (event.type == InputType::CLOSE_REQUEST) {
        _disarm_act();
        if (leave_dialog.is_open() || !_has_unsaved_progress())
            _host.request_quit();
        else
            leave_dialog.open(true);
        return true;
    }
    // A touch the system took back (an edge swipe, a call) was no tap: it lets go of what it
    // held, and what its press toggled goes back.
    if (event.type == InputType::TOUCH_CANCEL) {
        _disarm_act();
        _tapped_direction = Action::NONE;
        _gestures.cancel();
        if (Overlay* toggled = std::exchange(_toggled_by_press, nullptr))
            toggled->toggle();
        return true;
    }
    if (event.is_left_release()) {
        // The release of the press that opened the pause menu ends that press wherever it
        // lands: the page may have moved the menu under a finger held a moment, and the
        // release must neither close the menu again nor pick one of its options.
        Overlay* toggled = std::exchange(_toggled_by_press, nullptr);
        if (toggled == &pause_menu && pause_menu.is_showing())
            return true;
    }

    // The music keys answer in every situation, before any overlay sees them.
    if (std::optional<std::string> answer = apply_volume_input(_host, event)) {
        _show_answer(*answer, Colors::LIGHT_GRAY);
        return true;
    }

    // The pause key: the "ui_pause" action (its auto-repeat toggles too, as the key did before
    // it was bound), or Escape while it is bound to nothing (it stays a fixed key of the menus);
    // bound to the pause action, as by default, Escape is left to it. The pad's B sends Escape
    // as its way back: it closes what is open, and opens nothing.
    const bool escape = event.is_key_down(Key::ESCAPE);
    if (escape && event.action == Action::UI_PAUSE)
        return false;
    const bool pause =
        (event.type == InputType::ACTION_PRESS && event.action == Action::UI_PAUSE) ||
        (escape && event.action == Action::NONE);
    const bool back = escape && event.action != Action::NONE;
    Overlay* top = _overlays.top();
    if (fight && (pause || back) && !(top && top->closes_in_a_fight()))
        return false;
    if (pause || (back && top)) {
        _disarm_act();
        // The overlay on top is the one Escape closes; with none, it opens the pause menu.
        if (top)
            top->handle_back(event);
        else
            pause_menu.toggle();
        return true;
    }
    // An overlay's own key or touch button opens and closes it from anywhere below it; nothing
    // opens over the death sequence.
    Overlay* claimed = nullptr;
    if (event.is_left_press()) {
        for (Overlay* layer : _overlays.layers()) {
            if (layer->is_toggle_event(event)) {
                claimed = layer;
                break;
            }
        }
    }
    const bool was_showing = claimed && claimed->is_showing();
    if (_overlays.route_toggle(event, !dead)) {
        if (claimed && claimed->is_showing() != was_showing)
            _toggled_by_press = claimed;
        return true;
    }
    if (top) {
        _disarm_act();
        top->handle_input(event);
        return true;
    }
    return _route_to_world(event);
}

bool GameScreen::_route_to_world(const InputEvent& event) {
    // A tap on the message row reads back what it said.
    const Rect message_row{0.0, 0.0, double(GameConfig::GAMEPLAY_WIDTH * GameConfig::TILE_SIZE),
                           double(GameConfig::TILE_SIZE)};
    if (event.is_left_press() && message_row.contains(event.position)) {
        _disarm_act();
        message_log_page.open();
        return true;
    }
    const bool fight = _is_fight_active();
    if (event.type == InputType::ACTION_PRESS && !event.repeat && is_direction(event.action))
        _tapped_direction = event.action;
    // Taps and long presses on the dungeon's cells, and the pointer resting on one.
    bool tapped = false;
    _route_pointer(event, tapped);
    if (tapped)
        return true;
    const bool on_button = touch_controls.get_action_button_rect().contains(event.position);

    // A press arms the release of the same source; a release spends its own arm.
    bool armed_release = false;
    if (event.is_key_down(Key::SPACE)) {
        _act_armed.space = true;
    } else if (event.is_action_press(Action::UI_ACTION)) {
        _act_armed.action = true;
    } else if (event.is_left_press()) {
        _act_armed.button = on_button;
    } else if (event.is_key_up(Key::SPACE)) {
        armed_release = std::exchange(_act_armed.space, false);
    } else if (event.is_action_release(Action::UI_ACTION)) {
        armed_release = std::exchange(_act_armed.action, false);
    } else if (event.is_left_release()) {
        armed_release = std::exchange(_act_armed.button, false) && on_button;
    }

    if (fight) {
        // The flee action: one attempt per press, auto-repeats excluded.
        if (event.is_action_press(Action::UI_FLEE)) {
            _attempt_flee();
            return true;
        }
        // Presses of the act are swallowed; their releases may still act below.
        if (event.is_key_down(Key::SPACE) || event.is_action_press(Action::UI_ACTION) ||
            (event.is_left_press() && on_button)) {
            return false;
        }
    }
    if (!armed_release)
        return false;
    if (dungeon->has_chest_at(player.pos)) {
        _disarm_act();
        chest_popup.open();
        return true;
    }
    // A mouse or touch player has no flee key: the ACT button reads FLEE during a fight.
    if (fight && event.is_left_release()) {
        _disarm_act();
        _attempt_flee();
        return true;
    }
    if (!fight && dungeon->stairs_pos != NO_POS && player.pos == dungeon->stairs_pos) {
        _disarm_act();
        _descend();
        return true;
    }
    return false;
}
