#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "game_config.h"
#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "player.h"
#include "ui/ui_common.h"

// The hero's death over the whole view: a red fade, a clockwise spiral of black squares from
// the top-left corner inward, then the choice between TRY AGAIN and QUIT TO TITLE.
class DeathAnimation : public Overlay {
  public:
    static constexpr double DEATH_RED_FADE_DURATION = 1.5;
    static constexpr double DEATH_RED_MAX_ALPHA = 0.6;
    static constexpr double DEATH_SPIRAL_DELAY = 0.008;
    static constexpr int64_t SQUARE_SIZE = 2 * GameConfig::TILE_SIZE;
    enum DeathOption : int64_t { RESTART = 0, QUIT = 1 };
    static constexpr std::array<const char*, 2> DEATH_OPTIONS{"TRY AGAIN", "QUIT TO TITLE"};
    enum Phase : int64_t { RED_FADE = 0, SPIRAL = 1, POPUP = 2 };

    // `actions`: what it calls in the game; none until given here or by set_actions.
    explicit DeathAnimation(Host& host, GameActions& actions = Ui::no_actions());

    void set_actions(GameActions& actions) { _actions = &actions; }

    // Back to the state before a death; shows the touch controls again.
    void reset();
    // Called each frame while the hero is dead; `viewport_size` sizes the spiral.
    void update(double delta, Vec2 viewport_size);
    // Reacts only once the choice is shown.
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas, double anim_time, const Player& player);

    // It shows while the hero is dead, and holds the input from the first moment on.
    bool is_showing() const override { return _actions->hero().hp <= 0; }
    // From the spiral on; the red fade leaves the buttons be.
    bool hides_touch_controls() const override { return is_showing() && anim_phase != RED_FADE; }
    // The sequence cannot be left by Escape.
    void handle_back(const InputEvent& /*event*/) override {}
    void draw(Canvas& canvas, double anim_time) override {
        draw(canvas, anim_time, _actions->hero());
    }
    std::string_view dump_name() const override { return "death"; }
    nlohmann::json dump_state() const override;

    bool is_active() const { return anim_phase > RED_FADE || red_alpha > 0.0; }
    bool is_showing_popup() const { return anim_phase == POPUP; }
    std::vector<Rect> _get_button_rects_fullscreen(Vec2 viewport_size) const;
    // TRY AGAIN and QUIT TO TITLE, once they show.
    void list_targets(std::vector<TapTarget>& out) const override;
    Vec2 last_viewport_size() const { return _last_viewport_size; }

    int64_t anim_phase = RED_FADE;
    double anim_timer = 0.0;
    double red_alpha = 0.0;
    std::vector<GridPos> spiral_tiles;
    int64_t spiral_index = 0;
    std::vector<GridPos> blacked_tiles;
    double spiral_timer = 0.0;
    int64_t selected_index = 0;

  private:
    void _build_spiral(Vec2 viewport_size);
    void _execute(int64_t option);
    void _draw_popup(Canvas& canvas, double anim_time, const Player& player);

    Host& _host;
    Font _font;
    Vec2 _last_viewport_size = Ui::DEFAULT_VIEW_SIZE;
    GameActions* _actions = &Ui::no_actions();
};
