// Where each input event goes: menus first, then the overlay that has the input, then the world.
#include "game.h"

namespace {
bool is_act_release(const InputEvent& e, const Rect& action_rect) {
    return e.is_key_up(Key::SPACE) || e.is_action_release(Action::UI_ACTION) ||
           (e.is_left_release() && action_rect.contains(e.position));
}
}  // namespace

void GameScreen::handle_input(const InputEvent& event) {
    const bool fight = _is_fight_active();
    const bool dead = player.hp <= 0;

    // Losing focus while exploring pauses, so a notification never costs a life.
    if (event.type == InputType::FOCUS_LOST) {
        if (!dead && !pause_menu.is_open() && !spell_menu.is_open() && !chest_popup.is_open() &&
            !victory_screen.is_open()) {
            pause_menu.toggle();
        }
        return;
    }

    if (fight && event.is_key_down(Key::ESCAPE))
        return;
    if (event.is_key_down(Key::ESCAPE)) {
        if (spell_menu.is_open()) {
            spell_menu.close();
        } else if (chest_popup.is_open()) {
            chest_popup.handle_input(event);
        } else if (victory_screen.is_open()) {
            victory_screen.handle_input(event, _host.view_size());
        } else if (!dead) {
            pause_menu.toggle();
        }
        return;
    }
    if (event.is_key_down(Key::S)) {
        if (!pause_menu.is_open() && !dead)
            spell_menu.toggle();
        return;
    }
    if (event.is_left_press()) {
        if (touch_controls.get_menu_button_rect().contains(event.position)) {
            if (!dead)
                pause_menu.toggle();
            return;
        }
        if (touch_controls.get_spells_button_rect().contains(event.position)) {
            if (!pause_menu.is_open() && !dead)
                spell_menu.toggle();
            return;
        }
    }
    const Rect action_rect = touch_controls.get_action_button_rect();
    if (event.is_left_release() && _act_release_frame == _frame_count &&
        action_rect.contains(event.position)) {
        return;
    }
    if (pause_menu.is_open()) {
        pause_menu.handle_input(event, _host.pointer_position());
        return;
    }
    if (spell_menu.is_open()) {
        spell_menu.handle_input(event, player);
        return;
    }
    if (chest_popup.is_open()) {
        chest_popup.handle_input(event);
        return;
    }
    if (dead) {
        death_anim.handle_input(event);
        return;
    }
    if (victory_screen.is_open()) {
        victory_screen.handle_input(event, _host.view_size());
        return;
    }

    if (fight) {
        // The flee key: one attempt per key-down, auto-repeats excluded.
        if (event.is_key_down(Key::F) && !event.repeat) {
            _attempt_flee();
            return;
        }
        if (event.is_key_down(Key::SPACE) || event.is_action_press(Action::UI_ACTION) ||
            (event.is_left_press() && action_rect.contains(event.position))) {
            return;
        }
    }
    if (dungeon->has_chest_at(player.pos) && is_act_release(event, action_rect)) {
        _act_release_frame = _frame_count;
        chest_popup.open();
        return;
    }
    if (!fight && dungeon->stairs_pos != NO_POS && player.pos == dungeon->stairs_pos &&
        is_act_release(event, action_rect)) {
        _act_release_frame = _frame_count;
        _descend();
    }
}
