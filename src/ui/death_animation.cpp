/*
 * Runs the death sequence as three phases that only move forward until reset() is called. update()
 * advances the timers and switches phase, the draw calls paint whatever state it left, and input
 * counts only in the last phase. The popup records the view size as it draws, and both the input
 * handling and the target list rebuild the button rects from that record, so a tap is judged by
 * the layout the player last saw.
 */
#include "ui/death_animation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

const Color RED_TINT{0.8, 0.1, 0.1, 1.0};
const Color POPUP_BACKGROUND{0.1, 0.02, 0.02, 1.0};
const Color POPUP_FRAME{0.5, 0.15, 0.15, 1.0};
const Ui::ButtonPalette PALETTE{
    {0.15, 0.05, 0.05, 1.0}, {0.28, 0.08, 0.08, 1.0}, {0.45, 0.2, 0.2, 1.0}, {1.0, 0.35, 0.3, 1.0}};
constexpr double BUTTON_SPACING = 20.0;
constexpr double BUTTON_BOTTOM_MARGIN = 80.0;
constexpr int STATS_SIZE = 24;

// Rounds up so that a strip narrower than a square at the right or bottom edge is covered too: a
// view 2.5 squares wide gives 3. A size of zero or less gives 0, which leaves the spiral without
// squares.
int64_t squares_across(double pixels) {
    if (pixels <= 0.0)
        return 0;
    return static_cast<int64_t>(
        std::ceil(pixels / static_cast<double>(DeathAnimation::SQUARE_SIZE)));
}

}  // namespace

DeathAnimation::DeathAnimation(Host& host, GameActions& actions)
    : _host(host), _font(host.resources().load_font(Ui::FONT_PATH)) {
    // Only the address is kept, so the actions must outlive this overlay or be replaced through
    // set_actions.
    set_actions(actions);
}

void DeathAnimation::reset() {
    anim_phase = RED_FADE;
    anim_timer = 0.0;
    red_alpha = 0.0;
    spiral_tiles.clear();
    spiral_index = 0;
    blacked_tiles.clear();
    spiral_timer = 0.0;
    selected_index = 0;
    _actions->show_touch_controls();
}

// Walks the border of the remaining rectangle, top row, right column, bottom row, left column, and
// pulls each side in once it is done, so no square is listed twice. For 3 by 2 squares the order
// is (0,0) (1,0) (2,0), (2,1), (1,1) (0,1), six in all.
void DeathAnimation::_build_spiral(Vec2 viewport_size) {
    spiral_tiles.clear();
    blacked_tiles.clear();
    spiral_index = 0;
    spiral_timer = 0.0;
    int64_t left = 0;
    int64_t right = squares_across(viewport_size.x) - 1;
    int64_t top = 0;
    int64_t bottom = squares_across(viewport_size.y) - 1;
    while (left <= right && top <= bottom) {
        for (int64_t c = left; c <= right; ++c)
            spiral_tiles.push_back({c, top});
        ++top;
        for (int64_t r = top; r <= bottom; ++r)
            spiral_tiles.push_back({right, r});
        --right;
        // Top and right have moved since the loop's test. With a single row left, walking the
        // bottom would go back over the row just listed; the test on left and right below does the
        // same for a single column.
        if (top <= bottom) {
            for (int64_t c = right; c >= left; --c)
                spiral_tiles.push_back({c, bottom});
            --bottom;
        }
        if (left <= right) {
            for (int64_t r = bottom; r >= top; --r)
                spiral_tiles.push_back({left, r});
            ++left;
        }
    }
}

void DeathAnimation::update(double delta, Vec2 viewport_size) {
    if (anim_phase == RED_FADE) {
        anim_timer += delta;
        // Rises in a straight line: after 0.75 s it is 0.75 / 1.5 * 0.6 = 0.3. The cap keeps a
        // long frame from pushing it past 0.6.
        red_alpha = std::min(anim_timer / DEATH_RED_FADE_DURATION, 1.0) * DEATH_RED_MAX_ALPHA;
        if (GameConfig::timer_expired(DEATH_RED_FADE_DURATION - anim_timer)) {
            anim_phase = SPIRAL;
            anim_timer = 0.0;  // time beyond the fade is dropped
            _actions->hide_touch_controls();
            _build_spiral(viewport_size);
        }
    } else if (anim_phase == SPIRAL) {
        spiral_timer += delta;
        const auto total = static_cast<int64_t>(spiral_tiles.size());
        // One frame may blacken several squares, so the pace doesn't hang on the frame rate.
        // Taking off one delay instead of zeroing the timer keeps the remainder: 0.020 s less
        // 0.008 s leaves 0.012 s, enough for another square.
        while (GameConfig::timer_expired(DEATH_SPIRAL_DELAY - spiral_timer) &&
               spiral_index < total) {
            blacked_tiles.push_back(spiral_tiles[static_cast<size_t>(spiral_index)]);
            ++spiral_index;
            spiral_timer -= DEATH_SPIRAL_DELAY;
        }
        // Stands outside the loop so that an empty spiral, from a view without area, still reaches
        // the popup.
        if (spiral_index >= total)
            anim_phase = POPUP;
    }
    _actions->request_redraw();
}

std::vector<Rect> DeathAnimation::_get_button_rects_fullscreen(Vec2 viewport_size) const {
    if (Ui::is_touch_layout(_host)) {
        const auto count = static_cast<int64_t>(DEATH_OPTIONS.size());
        // Height of the stacked buttons: a gap follows each one but the last, so two make two
        // targets and one gap. Taking it off the view's height with the margin gives the top of
        // the stack.
        const double block =
            static_cast<double>(count) * (Ui::TOUCH_TARGET + Ui::TOUCH_GAP) - Ui::TOUCH_GAP;
        return Ui::touch_button_rects(count, viewport_size.y - BUTTON_BOTTOM_MARGIN - block);
    }
    return Ui::bottom_button_rects(viewport_size, DEATH_OPTIONS.size(), BUTTON_SPACING,
                                   BUTTON_BOTTOM_MARGIN);
}

void DeathAnimation::list_targets(std::vector<TapTarget>& out) const {
    if (anim_phase != POPUP)
        return;
    const std::vector<Rect> rects = _get_button_rects_fullscreen(_last_viewport_size);
    for (size_t i = 0; i < rects.size(); ++i)
        out.push_back({Ui::target_name(DEATH_OPTIONS[i]), rects[i]});
}

void DeathAnimation::handle_input(const InputEvent& event) {
    if (anim_phase != POPUP)
        return;
    // A release beside both buttons changes nothing.
    Ui::route_list_event(
        event, selected_index, _get_button_rects_fullscreen(_last_viewport_size),
        [this] { _actions->request_redraw(); }, [this](int64_t option) { _execute(option); });
}

// Leaves anim_phase alone: the popup stays until reset() runs. Any other option number is ignored.
void DeathAnimation::_execute(int64_t option) {
    if (option == RESTART) {
        _actions->restart_game();
        selected_index = 0;
    } else if (option == QUIT) {
        _actions->quit_to_title();
    }
}

void DeathAnimation::draw(Canvas& canvas, double anim_time, const Player& player) {
    const Vec2 view = _host.view_size();
    // The red stays at its final strength under the growing spiral, and the squares are painted
    // after it so that they come out fully black. The popup has its own backdrop and drops the
    // red.
    if (anim_phase != POPUP && red_alpha > 0.0)
        canvas.fill_rect({0.0, 0.0, view.x, view.y}, RED_TINT.with_alpha(red_alpha));
    if (anim_phase != RED_FADE) {
        const auto side = static_cast<double>(SQUARE_SIZE);
        for (const GridPos& square : blacked_tiles) {
            canvas.fill_rect({static_cast<double>(square.x) * side,
                              static_cast<double>(square.y) * side, side, side},
                             Colors::BLACK);
        }
    }
    if (anim_phase == POPUP)
        _draw_popup(canvas, anim_time, player);
}

void DeathAnimation::_draw_popup(Canvas& canvas, double anim_time, const Player& player) {
    // Must be stored on every popup frame, since handle_input and list_targets read it; before the
    // first one they would get the default size.
    _last_viewport_size = _host.view_size();
    const Vec2 view = _last_viewport_size;
    const Vec2 pointer = _host.pointer_position();
    Ui::draw_backdrop(canvas, view, POPUP_BACKGROUND, POPUP_FRAME, Ui::is_touch_layout(_host));
    Ui::draw_title(canvas, _font, "YOU HAVE FALLEN", view,
                   Colors::RED.with_alpha(Ui::pulse(0.6, 0.4, 2.0, anim_time)));
    const std::array<std::string, 3> stats{
        "Level " + std::to_string(player.level) + " Hero",
        "Depth " + std::to_string(player.dungeon_level) + " | " +
            std::to_string(player.monsters_slain) + " kills",
        "Gold deposited: " + std::to_string(player.gold_deposited)};
    // One baseline for each entry of `stats`; the two arrays must keep the same length.
    const std::array<double, 3> baselines{160.0, 195.0, 230.0};
    for (size_t i = 0; i < stats.size(); ++i) {
        Ui::draw_text_centered(canvas, _font, stats[i], view, baselines[i], STATS_SIZE,
                               Colors::LIGHT_GRAY);
    }
    const std::vector<Rect> rects = _get_button_rects_fullscreen(view);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Ui::ButtonStyle style =
            Ui::button_style(PALETTE, static_cast<int64_t>(i) == selected_index,
                             rects[i].contains(pointer), anim_time);
        Ui::draw_button(canvas, _font, rects[i], style, DEATH_OPTIONS[i]);
    }
}

nlohmann::json DeathAnimation::dump_state() const {
    return {{"active", is_active()},
            {"phase", anim_phase},
            {"red_alpha", red_alpha},
            {"spiral_index", spiral_index},
            {"blacked_count", blacked_tiles.size()},
            {"selected_index", selected_index}};
}
