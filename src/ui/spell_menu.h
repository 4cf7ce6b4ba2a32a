#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "player.h"
#include "ui/ui_common.h"

// The full-view list of the four castable spells with the hero's charges.
class SpellMenu : public Ui::OptionOverlay {
  public:
    enum SpellType : int64_t { SHIELD = 0, TELEPORT = 1, REGENERATION = 2, INVISIBILITY = 3 };
    struct SpellInfo {
        const char* name;
        int64_t Player::*charges;  // read at the moment it is needed; the menu keeps no copy
        const char* description;
    };
    static constexpr std::array<SpellInfo, 4> SPELL_INFO{{
        {"SHIELD", &Player::spell_shield, "Invulnerable for one fight"},
        {"TELEPORT", &Player::spell_teleport, "Warp to a random location"},
        {"REGENERATION", &Player::spell_regeneration, "Double healing rate (stacks)"},
        {"INVISIBILITY", &Player::spell_invisibility, "Monsters ignore you"},
    }};
    static constexpr double BUTTON_SPACING = 15.0;
    static constexpr double BUTTON_OFFSET = 30.0;
    static constexpr double TITLE_BASELINE = 80.0;
    // A click counts only this far inside a painted button.
    static constexpr double CLICK_MARGIN_X = 50.0;
    static constexpr double CLICK_MARGIN_Y = 5.0;

    // `actions`: what it calls in the game; none until given here or by set_actions.
    explicit SpellMenu(Host& host, GameActions& actions = Ui::no_actions());

    // Opening is refused during a fight, with a message.
    void toggle() override;
    void open();
    bool freezes_play() const override { return true; }
    // The spells key (S or its action) or a press on the spells button.
    bool is_toggle_event(const InputEvent& event) const override;
    // `player` is the hero whose charges decide; without one, the game's hero.
    void handle_input(const InputEvent& event, const Player& player);
    void handle_input(const InputEvent& event) override { handle_input(event, _actions->hero()); }
    void draw(Canvas& canvas, const Player& player, double anim_time);
    void draw(Canvas& canvas, double anim_time) override {
        draw(canvas, _actions->hero(), anim_time);
    }
    std::string_view dump_name() const override { return "spell_menu"; }
    // {open, selected_index, refusal}
    nlohmann::json dump_state() const override;

    // The painted buttons and the smaller click rectangles, for the view size of the last paint.
    std::vector<Rect> get_button_rects() const;
    std::vector<Rect> get_click_rects() const;
    bool is_ignoring_next_release() const { return _ignore_next_release; }

    // The last refusal of a cast, said where the hint stands until the selection moves.
    std::string refusal;

  private:
    void _try_open();
    void _cast_selected_spell(const Player& player);

    Host& _host;
    Font _font;
    bool _ignore_next_release = false;
};
