#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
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

    explicit ChestPopup(Host& host);

    void set_callbacks(Ui::Callback open_chest_cb, Ui::Callback redraw_cb,
                       Ui::Callback hide_touch_cb = {}, Ui::Callback show_touch_cb = {});

    void open();
    void handle_input(const InputEvent& event);
    void draw(Canvas& canvas, double anim_time);

    std::vector<Rect> get_option_rects() const;
    nlohmann::json dump_state() const;

  private:
    void _execute(int64_t option);

    Host& _host;
    Font _font;
    Ui::Callback _open_chest_callback;
};
