#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/input.h"
#include "ui/ui_common.h"

// The prompt on a chest: open it (it may be trapped) or leave it. The game runs on behind it.
class ChestPopup : public Ui::OptionOverlay {
  public:
    enum ChestOption : int64_t { OPEN = 0, LEAVE = 1 };
    static constexpr std::array<const char*, 2> CHEST_OPTIONS{"OPEN CHEST", "LEAVE IT"};
    static constexpr double BUTTON_SPACING = 20.0;
    static constexpr double BUTTON_OFFSET = 60.0;

    // `actions`: what it calls in the game; none until given here or by set_actions.
    explicit ChestPopup(Host& host, GameActions& actions = Ui::no_actions());

    void open();
    // Escape closes it, as the prompt's own key.
    void handle_input(const InputEvent& event) override;
    void draw(Canvas& canvas, double anim_time) override;
    std::string_view dump_name() const override { return "chest_popup"; }

    std::vector<Rect> get_option_rects() const;
    // The touch layout's buttons, below the warning.
    static constexpr double TOUCH_BUTTONS_TOP = 208.0;
    // OPEN CHEST and LEAVE IT.
    void list_targets(std::vector<TapTarget>& out) const override;

  private:
    void _execute(int64_t option);

    Host& _host;
    Font _font;
};
