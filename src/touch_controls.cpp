/*
 * Makes the eleven on-screen buttons, lays them out for the usual screen or for one of two touch
 * arrangements, and swaps the picture on the action button. setup has to run first: it creates the
 * buttons, places them and gives their addresses to the host; until then null buttons are skipped
 * and their rectangles are empty. btn_up stands for the whole set in several of these checks.
 * place stores the layout it used in _layout, which follow_layout compares with the host's and the
 * rectangle getters read to choose a size.
 */
#include "touch_controls.h"

#include <algorithm>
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

// Takes the size from the caller because place leaves a button's own size at Vec2{} outside the
// touch layout. A null button gives an empty rectangle.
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

// Paints the menu picture in memory, three white bars on a dark square, so it needs no image file.
Texture TouchControls::_make_menu_texture() {
    constexpr int SIDE = static_cast<int>(ARROW_SIZE);
    constexpr int BAR_WIDTH = 28;
    constexpr int BAR_HEIGHT = 3;
    // (48 - 28) / 2 = 10, so the bars cover columns 10 to 37, with 10 columns free on either side.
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
            // Four bytes a pixel, row by row: x = 10, y = 14 starts at (14 * 48 + 10) * 4 = 2728.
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
    _host = &parent;
    btn_up = make_button(_up, 0, 0, Action::UI_UP);
    btn_down = make_button(_down, 0, 0, Action::UI_DOWN);
    btn_left = make_button(_left, 0, 0, Action::UI_LEFT);
    btn_right = make_button(_right, 0, 0, Action::UI_RIGHT);
    btn_up_left = make_button(_up_left, 0, 0, Action::UI_UP_LEFT);
    btn_up_right = make_button(_up_right, 0, 0, Action::UI_UP_RIGHT);
    btn_down_left = make_button(_down_left, 0, 0, Action::UI_DOWN_LEFT);
    btn_down_right = make_button(_down_right, 0, 0, Action::UI_DOWN_RIGHT);
    btn_action = make_button(_action, 0, 0, Action::UI_ACTION);
    btn_menu = make_button(_make_menu_texture(), 0, 0, Action::NONE);
    btn_spells = make_button(_spells, 0, 0, Action::NONE);
    // Placing comes before attaching, so the host receives buttons that already have their
    // position and size.
    place(parent.touch_layout());

    _for_each_button([&parent](TouchButton& button) { parent.attach_touch_button(&button); });
}

void TouchControls::follow_layout() {
    if (_host && btn_up && !(_host->touch_layout() == _layout))
        place(_host->touch_layout());
}

// Each of the three branches works out the pad's top left corner and the rectangles of ACT, SPELLS
// and the menu; the shared end applies them. Coordinates are relative to the view and may lie
// outside it in the touch layouts.
void TouchControls::place(const Host::TouchLayout& layout) {
    if (!btn_up)
        return;
    using namespace GameConfig;
    const bool touch = layout.button > 0.0;
    _layout = touch ? layout : Host::TouchLayout{};
    double side = double(ARROW_SIZE);
    double pitch = double(ARROW_SIZE + BUTTON_SPACING);
    double pad_left = 0.0;
    double pad_top = 0.0;
    Rect action;
    Rect spells;
    Rect menu;
    if (!touch) {
        const int64_t sidebar_left = (GRID_WIDTH - SIDEBAR_WIDTH + 1) * TILE_SIZE;
        const int64_t sidebar_centre = sidebar_left + ((SIDEBAR_WIDTH - 1) * TILE_SIZE) / 2;
        // The top of the pad's middle row. The pad then ends 20 above the screen's bottom edge:
        // -120 + 48 + 4 + 48 = -20.
        const int64_t middle_row = SCREEN_HEIGHT - 2 * ARROW_SIZE - 24;
        // Half the pad's width is 48 + 4 + 24 = 76, so this centres the 152 wide pad on
        // sidebar_centre.
        pad_left = double(sidebar_centre - ARROW_SIZE - ARROW_SIZE / 2 - BUTTON_SPACING);
        pad_top = double(middle_row - ARROW_SIZE - BUTTON_SPACING);
        const double spells_top = pad_top - ACTION_HEIGHT - 8;
        const double action_top = spells_top - ACTION_HEIGHT - 4;
        const double wide_left = double(sidebar_centre - ACTION_WIDTH / 2);
        action = {wide_left, action_top, double(ACTION_WIDTH), double(ACTION_HEIGHT)};
        spells = {wide_left, spells_top, double(ACTION_WIDTH), double(ACTION_HEIGHT)};
        menu = {double(SCREEN_WIDTH - 12 - ARROW_SIZE), 12, side, side};
    } else if (layout.is_upright()) {
        // Everything in the area under the view, bottom-aligned: the pad under the left
        // thumb; ACT (lowest), SPELLS and the menu, in the top right corner, under the right.
        side = layout.button;
        pitch = layout.button + layout.gap;
        const double bottom = SCREEN_HEIGHT + layout.below - layout.margin;
        pad_left = layout.margin;
        pad_top = bottom - 3.0 * side - 2.0 * layout.gap;
        // No wider than their pictures' own shape (a wide tablet would stretch them).
        const double right = layout.below_width - layout.margin;
        // The pad itself ends after three sides and two gaps; counting four gaps keeps it two gaps
        // away from ACT even when ACT takes all the room.
        const double room = right - (pad_left + 3.0 * side + 4.0 * layout.gap);
        // 192 / 48 is 4, so a side of 60 caps the width at 240; with only 200 free, the buttons
        // shrink to 200.
        const double width = std::min(room, side * double(ACTION_WIDTH) / double(ACTION_HEIGHT));
        const double left = right - width;
        action = {left, bottom - side, width, side};
        spells = {left, action.y - layout.gap - side, width, side};
        menu = {layout.below_width - layout.margin - side, spells.y - layout.gap - side, side,
                side};
    } else {
        // The pad ends at the dungeon's outer wall columns (never walkable, so the hero is
        // never under it); the menu sits at the top of the same column.
        side = layout.button;
        pitch = layout.button + layout.gap;
        const double wall_right = 2.0 * TILE_SIZE;
        // Puts the pad's right edge one margin short of wall_right. When the pad is wider than the
        // space up to there, pad_left is negative and the pad reaches out to the left of the view.
        pad_left = wall_right - layout.margin - 3.0 * side - 2.0 * layout.gap;
        pad_top = SCREEN_HEIGHT - layout.margin - 3.0 * side - 2.0 * layout.gap;
        menu = {pad_left, layout.margin, side, side};
        // ACT last, nearest the thumb; both as wide as the sidebar's text.
        const double left = double((GRID_WIDTH - SIDEBAR_WIDTH + 1) * TILE_SIZE);
        const double width = SCREEN_WIDTH - layout.margin - left;
        action = {left, SCREEN_HEIGHT - layout.margin - side, width, side};
        spells = {left, action.y - layout.gap - side, width, side};
    }
    // Outside the touch layout the size is reset to Vec2{}; without that, a window leaving the
    // touch layout would keep the enlarged buttons.
    const Vec2 square = touch ? Vec2{side, side} : Vec2{};
    auto put = [&square](TouchButton& button, double x, double y) {
        button.position = {x, y};
        button.size = square;
    };
    // A grid of three by three cells, one pitch apart, whose centre cell holds no button.
    put(*btn_up_left, pad_left, pad_top);
    put(*btn_up, pad_left + pitch, pad_top);
    put(*btn_up_right, pad_left + 2 * pitch, pad_top);
    put(*btn_left, pad_left, pad_top + pitch);
    put(*btn_right, pad_left + 2 * pitch, pad_top + pitch);
    put(*btn_down_left, pad_left, pad_top + 2 * pitch);
    put(*btn_down, pad_left + pitch, pad_top + 2 * pitch);
    put(*btn_down_right, pad_left + 2 * pitch, pad_top + 2 * pitch);
    put(*btn_menu, menu.x, menu.y);
    btn_action->position = {action.x, action.y};
    btn_spells->position = {spells.x, spells.y};
    btn_action->size = touch ? Vec2{action.w, action.h} : Vec2{};
    btn_spells->size = touch ? Vec2{spells.w, spells.h} : Vec2{};
}

// Writes each rectangle as an array of x, y, width and height. The pad's buttons report their own
// rect(), while the other three go through the getters, which supply fixed sizes outside the touch
// layout.
nlohmann::json TouchControls::dump_state() const {
    nlohmann::json out = {{"visible", is_visible()},
                          {"action_label", label_name(_label)},
                          {"layout", is_touch_layout() ? "touch" : "usual"}};
    nlohmann::json buttons = nlohmann::json::object();
    const std::pair<const char*, const std::unique_ptr<TouchButton>*> named[] = {
        {"up", &btn_up},
        {"down", &btn_down},
        {"left", &btn_left},
        {"right", &btn_right},
        {"up_left", &btn_up_left},
        {"up_right", &btn_up_right},
        {"down_left", &btn_down_left},
        {"down_right", &btn_down_right}};
    for (const auto& [name, button] : named) {
        if (*button) {
            const Rect r = (*button)->rect();
            buttons[name] = {r.x, r.y, r.w, r.h};
        }
    }
    for (const auto& [name, r] : {std::pair{"action", get_action_button_rect()},
                                  std::pair{"spells", get_spells_button_rect()},
                                  std::pair{"menu", get_menu_button_rect()}}) {
        if (btn_up)
            buttons[name] = {r.x, r.y, r.w, r.h};
    }
    out["buttons"] = buttons;
    return out;
}

// Being const does not stop visit from changing a button, since a const unique_ptr still gives
// access to a mutable object. setup attaches the buttons through this method, so reordering the
// list also reorders what the host receives.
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

// A call before setup has no effect and is not remembered; the buttons made later start with their
// own default visibility.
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

// A repeated label returns at once, so the caller may set it every frame without reassigning the
// texture.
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

// The button carries a usable size only in the touch layout; otherwise the fixed one stands in.
// The getters for ACT and SPELLS follow the same pattern.
Rect TouchControls::get_menu_button_rect() const {
    if (btn_menu && is_touch_layout())
        return btn_menu->rect();
    return rect_at(btn_menu, ARROW_SIZE, ARROW_SIZE);
}

Rect TouchControls::get_action_button_rect() const {
    if (btn_action && is_touch_layout())
        return btn_action->rect();
    return rect_at(btn_action, ACTION_WIDTH, ACTION_HEIGHT);
}

Rect TouchControls::get_spells_button_rect() const {
    if (btn_spells && is_touch_layout())
        return btn_spells->rect();
    return rect_at(btn_spells, ACTION_WIDTH, ACTION_HEIGHT);
}
