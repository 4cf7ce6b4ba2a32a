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
class VictoryScreen {
  public:
    static constexpr double BUTTON_BOTTOM_MARGIN = 80.0;

    explicit VictoryScreen(Host& host);

    void set_callbacks(Ui::Callback quit_cb, Ui::Callback redraw_cb,
                       Ui::Callback stop_dungeon_music_cb = {},
                       Ui::Callback play_victory_music_cb = {}, Ui::Callback hide_touch_cb = {});

    // Opens with the level the sword lay on; hides the touch controls and swaps the music.
    void show(int64_t sword_level);
    void close();
    bool is_open() const { return is_open_state; }
    // The hit test uses the view size of the last paint, not `viewport_size`.
    void handle_input(const InputEvent& event, Vec2 viewport_size);
    void draw(Canvas& canvas, double anim_time, const Player& player);

    Rect get_button_rect() const;
    Vec2 last_viewport_size() const { return _last_viewport_size; }
    nlohmann::json dump_state() const;

    bool is_open_state = false;
    int64_t sword_depth = 0;

  private:
    Host& _host;
    Font _font;
    Vec2 _last_viewport_size = Ui::DEFAULT_VIEW_SIZE;
    Ui::Callback _quit_callback;
    Ui::Callback _redraw_callback;
    Ui::Callback _stop_dungeon_music_callback;
    Ui::Callback _play_victory_music_callback;
    Ui::Callback _hide_touch_controls;
};
