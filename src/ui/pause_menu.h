#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "ui/ui_common.h"

// The full-view pause menu: resume, save (on the temple only), quit to the title.
class PauseMenu : public Ui::OptionOverlay {
  public:
    enum MenuOption : int64_t { RESUME = 0, SAVE = 1, QUIT = 2 };
    static constexpr std::array<const char*, 3> MENU_OPTIONS{"RESUME", "SAVE GAME",
                                                             "QUIT TO TITLE"};
    static constexpr double BUTTON_SPACING = 20.0;
    static constexpr double BUTTON_OFFSET = 40.0;
    // What the player is told after a save at the temple, whichever way it went.
    static constexpr const char* SAVED_MESSAGE = "Game saved at the temple!";
    static constexpr const char* SAVE_FAILED_MESSAGE = "The game could not be saved!";

    // The font comes from the host's resources; the view size and the pointer are read from
    // the host at paint time.
    explicit PauseMenu(Host& host);

    // `save_cb` answers whether the game was written.
    void set_callbacks(Ui::BoolQuery save_cb, Ui::MessageCallback message_cb, Ui::Callback quit_cb,
                       Ui::Callback redraw_cb, Ui::RectQuery menu_btn_rect_cb,
                       Ui::Callback hide_touch_cb = {}, Ui::Callback show_touch_cb = {},
                       Ui::BoolQuery can_save_cb = {});

    void toggle();
    void open();
    // `mouse_position` is not needed: a release is located by its own position.
    void handle_input(const InputEvent& event, Vec2 mouse_position);
    void draw(Canvas& canvas, double anim_time);

    // The option rectangles for the view size of the last paint.
    std::vector<Rect> get_option_rects() const;
    nlohmann::json dump_state() const;

  private:
    void _execute(int64_t option);
    bool _can_save() const;

    Host& _host;
    Font _font;
    Ui::BoolQuery _save_callback;
    Ui::MessageCallback _message_callback;
    Ui::Callback _quit_callback;
    Ui::RectQuery _menu_button_rect_callback;
    Ui::BoolQuery _can_save_callback;
};
