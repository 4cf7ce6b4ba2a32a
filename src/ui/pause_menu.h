#pragma once

#include <array>
#include <cstdint>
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
    // `actions`: what it calls in the game; none until given here or by set_actions.
    explicit PauseMenu(Host& host, GameActions& actions = Ui::no_actions());

    void toggle() override;
    void open();
    bool freezes_play() const override { return true; }
    // A press on the menu button.
    bool is_toggle_event(const InputEvent& event) const override;
    void handle_back(const InputEvent& /*event*/) override { toggle(); }
    // A release is located by its own position.
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas, double anim_time) override;
    std::string_view dump_name() const override { return "pause_menu"; }

    // The option rectangles for the view size of the last paint.
    std::vector<Rect> get_option_rects() const;
    // The small MESSAGE LOG button in the frame's top-left corner, beside the three options and
    // not among them: the keys keep their three stops, the log has its own key.
    static constexpr Rect LOG_BUTTON_RECT{50.0, 35.0, 200.0, 50.0};
    static constexpr const char* LOG_LABEL = "MESSAGE LOG";
    // The touch layout's: the three options and the log as a fourth full button below them,
    // all in the column.
    static constexpr double TOUCH_TITLE_BASELINE = 64.0;
    static constexpr double TOUCH_BUTTONS_TOP = 88.0;
    // Where the log button is in the host's current layout.
    Rect log_button_rect() const;
    // The three options and the log button.
    void list_targets(std::vector<TapTarget>& out) const override;

  private:
    void _execute(int64_t option);

    Host& _host;
    Font _font;
};
