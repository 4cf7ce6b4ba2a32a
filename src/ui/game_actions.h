#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "player.h"

// What the game screen's overlays may ask of the game, by name. Every action has a default that
// does nothing (a query answers its default), so an overlay that was never wired, or a test
// that wires only what it watches, works the same way.
class GameActions {
  public:
    virtual ~GameActions() = default;

    // The hero, read at the moment it is needed (charges, statistics).
    virtual const Player& hero() const;
    virtual void request_redraw() {}
    virtual void hide_touch_controls() {}
    virtual void show_touch_controls() {}
    // An answer to the player's own choice, on the message row.
    virtual void post_answer(const std::string& /*text*/, const Color& /*color*/) {}

    // The pause menu's.
    virtual bool save_game() { return false; }  // whether the game was written
    virtual bool can_save() const { return true; }
    virtual void quit_to_title() {}
    virtual Rect menu_button_rect() const { return {}; }
    // Leaves the game for the title, or closes the window, progress since the save lost.
    virtual void leave_dungeon(bool /*close_window*/) {}
    // Shows the messages of the adventure so far, over whatever shows.
    virtual void open_log() {}

    // The spell menu's.
    virtual bool is_in_combat() const { return false; }
    virtual void cast_spell(int64_t /*spell*/) {}  // an index of SpellMenu::SPELL_INFO
    virtual Rect spells_button_rect() const { return {}; }

    // The chest prompt's, the death sequence's and the victory screen's.
    virtual void open_chest() {}
    virtual void restart_game() {}
    virtual void stop_dungeon_music() {}
    virtual void play_victory_music() {}
};

namespace Ui {
// The actions of an overlay nobody wired: all defaults.
GameActions& no_actions();
}  // namespace Ui
