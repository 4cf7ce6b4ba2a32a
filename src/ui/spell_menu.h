#pragma once

#include <array>
#include <cstdint>
#include <string_view>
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
    // The touch layout's: the title higher, the buttons from here down the column, and a tap
    // counts on the whole button.
    static constexpr double TOUCH_TITLE_BASELINE = 64.0;
    static constexpr double TOUCH_BUTTONS_TOP = 88.0;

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
    // The painted buttons of `count` spells: full height up to four, lower beyond; `touch`:
    // the touch layout's.
    static std::vector<Rect> button_rects(Vec2 view_size, size_t count, bool touch = false);
    static constexpr size_t FULL_SIZE_SPELLS = 4;
    std::vector<Rect> get_click_rects() const;
    // The spells, by name, where a tap casts them.
    void list_targets(std::vector<TapTarget>& out) const override;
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
