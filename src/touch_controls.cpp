#include "touch_controls.h"

#include <array>
#include <vector>

#include "game_config.h"

namespace {

std::unique_ptr<TouchButton> make_button(const Texture& texture, int64_t x, int64_t y,
                                         Action action) {
    auto button = std::make_unique<TouchButton>();
    button->texture = texture;
    button->position = {static_cast<double>(x), static_cast<double>(y)};
    button->action = action;
    return button;
}

Rect rect_at(const std::unique_ptr<TouchButton>& button, int64_t w, int64_t h) {
    if (!button)
        return {};
    return {button->position.x, button->position.y, static_cast<double>(w), static_cast<double>(h)};
}

}  // namespace

TouchControls::TouchControls(Resources& resources)
    : _resources(resources),
      _up(resources.load_texture("assets/up.png")),
      _down(resources.load_texture("assets/down.png")),
      _left(resources.load_texture("assets/left.png")),
      _right(resources.load_texture("assets/right.png")),
      _up_left(resources.load_texture("assets/up-left.png")),
      _up_right(resources.load_texture("assets/up-right.png")),
      _down_left(resources.load_texture("assets/down-left.png")),
      _down_right(resources.load_texture("assets/down-right.png")),
      _action(resources.load_texture("assets/action.png")),
      _spells(resources.load_texture("assets/spells.png")),
      _flee(resources.load_texture("assets/flee.png")),
      _descend(resources.load_texture("assets/descend.png")),
      _open(resources.load_texture("assets/open.png")) {}

Texture TouchControls::_make_menu_texture() {
    constexpr int SIDE = static_cast<int>(ARROW_SIZE);
    constexpr int BAR_WIDTH = 28;
    constexpr int BAR_HEIGHT = 3;
    constexpr int BAR_LEFT = (SIDE - BAR_WIDTH) / 2;
    constexpr std::array<int, 3> BAR_TOPS{14, 24, 34};
    // Red 0.2, green 0.2, blue 0.25, alpha 0.9 as bytes.
    constexpr std::array<uint8_t, 4> FILL{51, 51, 64, 230};
    std::vector<uint8_t> rgba(static_cast<size_t>(SIDE * SIDE * 4));
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            bool bar = false;
            for (int top : BAR_TOPS)
                bar = bar || (y >= top && y < top + BAR_HEIGHT && x >= BAR_LEFT &&
                              x < BAR_LEFT + BAR_WIDTH);
            const size_t at = static_cast<size_t>((y * SIDE + x) * 4);
            for (size_t c = 0; c < 4; ++c)
                rgba[at + c] = bar ? 255 : FILL[c];
        }
    }
    return _resources.create_texture(SIDE, SIDE, rgba, "menu_button");
}

void TouchControls::setup(Host& parent) {
    // The host keeps the buttons' addresses; making them again would leave it dangling ones.
    if (btn_up)
        return;
    using namespace GameConfig;
    const int64_t sidebar_left = (GRID_WIDTH - SIDEBAR_WIDTH + 1) * TILE_SIZE;
    const int64_t sidebar_centre = sidebar_left + ((SIDEBAR_WIDTH - 1) * TILE_SIZE) / 2;
    const int64_t middle_row = SCREEN_HEIGHT - 2 * ARROW_SIZE - 24;
    const int64_t pad_left = sidebar_centre - ARROW_SIZE - ARROW_SIZE / 2 - BUTTON_SPACING;
    const int64_t pad_top = middle_row - ARROW_SIZE - BUTTON_SPACING;
    const int64_t pitch = ARROW_SIZE + BUTTON_SPACING;
    const int64_t spells_top = pad_top - ACTION_HEIGHT - 8;
    const int64_t action_top = spells_top - ACTION_HEIGHT - 4;
    const int64_t wide_left = sidebar_centre - ACTION_WIDTH / 2;

    btn_up = make_button(_up, pad_left + pitch, pad_top, Action::UI_UP);
    btn_down = make_button(_down, pad_left + pitch, pad_top + 2 * pitch, Action::UI_DOWN);
    btn_left = make_button(_left, pad_left, pad_top + pitch, Action::UI_LEFT);
    btn_right = make_button(_right, pad_left + 2 * pitch, pad_top + pitch, Action::UI_RIGHT);
    btn_up_left = make_button(_up_left, pad_left, pad_top, Action::UI_UP_LEFT);
    btn_up_right = make_button(_up_right, pad_left + 2 * pitch, pad_top, Action::UI_UP_RIGHT);
    btn_down_left = make_button(_down_left, pad_left, pad_top + 2 * pitch, Action::UI_DOWN_LEFT);
    btn_down_right =
        make_button(_down_right, pad_left + 2 * pitch, pad_top + 2 * pitch, Action::UI_DOWN_RIGHT);
    btn_action = make_button(_action, wide_left, action_top, Action::UI_ACTION);
    btn_menu = make_button(_make_menu_texture(), SCREEN_WIDTH - 12 - ARROW_SIZE, 12, Action::NONE);
    btn_spells = make_button(_spells, wide_left, spells_top, Action::NONE);

    _for_each_button([&parent](TouchButton& button) { parent.attach_touch_button(&button); });
}

template <typename F>
void TouchControls::_for_each_button(F&& visit) const {
    // The order of attachment: the pad's straight, then diagonal buttons, action, menu, spells.
    for (const auto* button :
         {&btn_up, &btn_down, &btn_left, &btn_right, &btn_up_left, &btn_up_right, &btn_down_left,
          &btn_down_right, &btn_action, &btn_menu, &btn_spells}) {
        if (*button)
            visit(**button);
    }
}

void TouchControls::show() {
    _for_each_button([](TouchButton& button) { button.visible = true; });
}

void TouchControls::hide() {
    _for_each_button([](TouchButton& button) { button.visible = false; });
}

void TouchControls::set_opacity(double alpha) {
    _for_each_button(
        [alpha](TouchButton& button) { button.modulate = Colors::WHITE.with_alpha(alpha); });
}

void TouchControls::set_action_label(ActLabel label) {
    if (label == _label)
        return;
    _label = label;
    // The rectangle stays that of ACT, whichever picture shows (all are 192 x 48).
    if (!btn_action)
        return;
    switch (label) {
        case ActLabel::ACT:
            btn_action->texture = _action;
            break;
        case ActLabel::FLEE:
            btn_action->texture = _flee;
            break;
        case ActLabel::DESCEND:
            btn_action->texture = _descend;
            break;
        case ActLabel::OPEN:
            btn_action->texture = _open;
            break;
    }
}

const char* TouchControls::label_name(ActLabel label) {
    switch (label) {
        case ActLabel::FLEE:
            return "FLEE";
        case ActLabel::DESCEND:
            return "DESCEND";
        case ActLabel::OPEN:
            return "OPEN";
        case ActLabel::ACT:
            break;
    }
    return "ACT";
}

Rect TouchControls::get_menu_button_rect() const {
    return rect_at(btn_menu, ARROW_SIZE, ARROW_SIZE);
}

Rect TouchControls::get_action_button_rect() const {
    return rect_at(btn_action, ACTION_WIDTH, ACTION_HEIGHT);
}

Rect TouchControls::get_spells_button_rect() const {
    return rect_at(btn_spells, ACTION_WIDTH, ACTION_HEIGHT);
}
