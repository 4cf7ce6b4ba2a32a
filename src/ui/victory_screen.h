#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "player.h"
#include "ui/ui_common.h"

// The full view shown once the sword is taken: the run's statistics and one way on, back to
// the title screen.
class VictoryScreen : public Overlay {
  public:
    static constexpr double BUTTON_BOTTOM_MARGIN = 80.0;
    static constexpr double TOUCH_BUTTON_BOTTOM_MARGIN = 100.0;
    static constexpr const char* BUTTON_LABEL = "QUIT TO TITLE";

    // `actions`: what it calls in the game; none until given here or by set_actions.
    explicit VictoryScreen(Host& host, GameActions& actions = Ui::no_actions());

    void set_actions(GameActions& actions) { _actions = &actions; }

    // Opens with the level the sword lay on; hides the touch controls and swaps the music.
    void show(int64_t sword_level);
    void close();
    bool is_open() const { return is_open_state; }
    // The hit test uses the view size of the last paint.
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas, double anim_time, const Player& player);

    bool is_showing() const override { return is_open_state; }
    // Nothing may hurt a hero who has won.
    bool freezes_play() const override { return true; }
    // Escape is one more key of "press any key".
    void handle_back(const InputEvent& event) override { handle_input(event); }
    void draw(Canvas& canvas, double anim_time) override {
        draw(canvas, anim_time, _actions->hero());
    }
    std::string_view dump_name() const override { return "victory"; }
    nlohmann::json dump_state() const override;

    Rect get_button_rect() const;
    // QUIT TO TITLE.
    void list_targets(std::vector<TapTarget>& out) const override;
    Vec2 last_viewport_size() const { return _last_viewport_size; }

    bool is_open_state = false;
    int64_t sword_depth = 0;

  private:
    Host& _host;
    Font _font;
    Vec2 _last_viewport_size = Ui::DEFAULT_VIEW_SIZE;
    GameActions* _actions = &Ui::no_actions();
};
