#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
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

    explicit SpellMenu(Host& host);

    void set_callbacks(Ui::MessageCallback message_cb, Ui::Callback redraw_cb,
                       Ui::Callback cast_shield_cb, Ui::Callback cast_teleport_cb,
                       Ui::Callback cast_regen_cb, Ui::Callback cast_invis_cb,
                       Ui::BoolQuery is_in_combat_cb, Ui::RectQuery spells_btn_rect_cb,
                       Ui::Callback hide_touch_cb = {}, Ui::Callback show_touch_cb = {});

    // Opening is refused during a fight, with a message.
    void toggle();
    void open();
    void handle_input(const InputEvent& event, const Player& player);
    void draw(Canvas& canvas, const Player& player, double anim_time);

    // The painted buttons and the smaller click rectangles, for the view size of the last paint.
    std::vector<Rect> get_button_rects() const;
    std::vector<Rect> get_click_rects() const;
    bool is_ignoring_next_release() const { return _ignore_next_release; }
    nlohmann::json dump_state() const;

  private:
    void _try_open();
    void _cast_selected_spell(const Player& player);

    Host& _host;
    Font _font;
    bool _ignore_next_release = false;
    Ui::MessageCallback _message_callback;
    std::array<Ui::Callback, 4> _cast_callbacks;
    Ui::BoolQuery _is_in_combat_callback;
    Ui::RectQuery _spells_button_rect_callback;
};
