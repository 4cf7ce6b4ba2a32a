#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "player.h"
#include "spells.h"
#include "ui/ui_common.h"

// The full-view list of the four castable spells with the hero's charges.
class SpellMenu : public Ui::OptionOverlay {
  public:
    // The rows of SPELLS by name.
    enum SpellType : int64_t { SHIELD = 0, TELEPORT = 1, REGENERATION = 2, INVISIBILITY = 3 };
    using SpellInfo = SpellKind;
    static constexpr const auto& SPELL_INFO = SPELLS;
    static_assert(std::string_view(SPELLS[SHIELD].name) == "SHIELD" &&
                      std::string_view(SPELLS[TELEPORT].name) == "TELEPORT" &&
                      std::string_view(SPELLS[REGENERATION].name) == "REGENERATION" &&
                      std::string_view(SPELLS[INVISIBILITY].name) == "INVISIBILITY",
                  "the named spells stand at their rows");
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
    // One callback for every spell, given the spell's row; when set, it takes the place of
    // the four cast callbacks above.
    void set_cast_callback(std::function<void(size_t spell)> cast_cb) {
        _cast_spell_callback = std::move(cast_cb);
    }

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
    std::function<void(size_t)> _cast_spell_callback;
    Ui::BoolQuery _is_in_combat_callback;
    Ui::RectQuery _spells_button_rect_callback;
};
