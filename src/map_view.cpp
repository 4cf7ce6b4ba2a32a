/*
 * Runs a screen where a hero walks a generated floor that is uncovered as he goes. start() builds
 * the floor, uncovers the cells around his first position and sets up the touch pad. A fresh press
 * arrives through handle_input() and a held one through update(); both end in step(), which moves
 * the hero, uncovers cells and asks for a redraw. draw() and dump_state() only read the resulting
 * state.
 */
#include "map_view.h"

#include <cmath>
#include <string>

#include "platform/random.h"

namespace {

constexpr Color BACKGROUND{0.0, 0.0, 0.0, 1.0};
// One index picks the action, arrow image, pad slot and entry of GameConfig::CARDINAL_DIRECTIONS,
// so these arrays must keep the same order or an arrow would walk the wrong way.
constexpr std::array<Action, 4> DIRECTION_ACTIONS{Action::UI_UP, Action::UI_DOWN, Action::UI_LEFT,
                                                  Action::UI_RIGHT};
constexpr std::array<const char*, 4> ARROW_PATHS{"assets/up.png", "assets/down.png",
                                                 "assets/left.png", "assets/right.png"};
constexpr double HALF_CELL = MapViewScreen::CELL_SIZE / 2.0;
constexpr double QUARTER_TURN = 1.5707963267948966;

nlohmann::json pos_json(const GridPos& p) {
    return nlohmann::json::array({p.x, p.y});
}

}  // namespace

MapViewScreen::MapViewScreen(Host& host) : _host(host) {
    Resources& res = host.resources();
    _floor_texture = res.load_texture("assets/floor-2.png");
    _wall_texture = res.load_texture("assets/walls.png");
    _stairs_texture = res.load_texture("assets/stairs.png");
    _temple_texture = res.load_texture("assets/temple.png");
    _hero_texture = res.load_texture("assets/hero-3.png");
    for (size_t i = 0; i < ARROW_PATHS.size(); ++i)
        _arrow_textures[i] = res.load_texture(ARROW_PATHS[i]);
}

void MapViewScreen::start() {
    _floor = MapViewGenerator().generate(rng());
    _hero = _floor.start_pos;
    _reveal_around(_hero);
    _place_pad();
    _host.request_redraw();
}

void MapViewScreen::_place_pad() {
    // Buttons already there are kept, so another start() attaches no second set to the host.
    if (pad_buttons[0])
        return;
    // A plus of four arrows in the bottom right corner, over the map: the plates let it show.
    const int64_t pitch = ARROW_SIZE + ARROW_SPACING;
    // For a 1152 x 608 view the plus starts at (988, 444) with a pitch of 52, so the right arrow
    // ends at 988 + 104 + 48 = 1140, 12 pixels from the edge.
    const int64_t left = GameConfig::SCREEN_WIDTH - PAD_MARGIN - 3 * ARROW_SIZE - 2 * ARROW_SPACING;
    const int64_t top = GameConfig::SCREEN_HEIGHT - PAD_MARGIN - 3 * ARROW_SIZE - 2 * ARROW_SPACING;
    const std::array<GridPos, 4> slots{{{1, 0}, {1, 2}, {0, 1}, {2, 1}}};
    for (size_t i = 0; i < pad_buttons.size(); ++i) {
        auto button = std::make_unique<TouchButton>();
        button->texture = _arrow_textures[i];
        button->position = {static_cast<double>(left + slots[i].x * pitch),
                            static_cast<double>(top + slots[i].y * pitch)};
        button->action = DIRECTION_ACTIONS[i];
        pad_buttons[i] = std::move(button);
        _host.attach_touch_button(pad_buttons[i].get());
    }
}

void MapViewScreen::update(double delta) {
    _anim_time += delta;
    if (is_revealed(_floor.temple_pos))
        _host.request_redraw();  // the temple's glow
    const std::optional<size_t> held = _held_direction();
    if (!held) {
        // With nothing held the timer stays full, so a hold found later waits the whole delay.
        _repeat_timer = STEP_REPEAT;
        return;
    }
    _repeat_timer -= delta;
    // With 0.05 left and a delta of 0.06 the timer falls to -0.01 and restarts at 0.19. A delta of
    // 1.0 leaves it negative even after the addition, so it starts afresh; either way one call
    // takes one step at most.
    if (_repeat_timer <= 0.0) {
        // Keeping the overshoot holds the pace steady; a long stall does not owe steps.
        _repeat_timer += STEP_REPEAT;
        if (_repeat_timer <= 0.0)
            _repeat_timer = STEP_REPEAT;
        step(GameConfig::CARDINAL_DIRECTIONS[*held]);
    }
}

std::optional<size_t> MapViewScreen::_held_direction() const {
    const Input& input = _host.input();
    // Pressing left while up is held thus goes left, and letting go of left resumes up.
    if (input.is_action_pressed(DIRECTION_ACTIONS[_last_direction]))
        return _last_direction;
    for (size_t i = 0; i < DIRECTION_ACTIONS.size(); ++i) {
        if (input.is_action_pressed(DIRECTION_ACTIONS[i]))
            return i;
    }
    return std::nullopt;
}

void MapViewScreen::handle_input(const InputEvent& event) {
    // Repeat events are dropped because update() does its own timing; both together would step too
    // often.
    if (event.type != InputType::ACTION_PRESS || event.repeat)
        return;
    for (size_t i = 0; i < DIRECTION_ACTIONS.size(); ++i) {
        if (event.action != DIRECTION_ACTIONS[i])
            continue;
        // The press steps at once; holding on steps again only after the repeat delay.
        _last_direction = i;
        _repeat_timer = STEP_REPEAT;
        step(GameConfig::CARDINAL_DIRECTIONS[i]);
    }
}

bool MapViewScreen::step(const GridPos& direction) {
    // is_walkable() is false outside the grid as well, so the target needs no bounds check of its
    // own.
    const GridPos next = _hero + direction;
    if (!_floor.is_walkable(next))
        return false;
    _hero = next;
    ++_steps;
    _reveal_around(_hero);
    _host.request_redraw();
    return true;
}

void MapViewScreen::_reveal_around(const GridPos& center) {
    for (int64_t dy = -REVEAL_RADIUS; dy <= REVEAL_RADIUS; ++dy) {
        for (int64_t dx = -REVEAL_RADIUS; dx <= REVEAL_RADIUS; ++dx) {
            const GridPos p{center.x + dx, center.y + dy};
            // Counting only cells that flip from 0 to 1 keeps _revealed_count equal to the number
            // of uncovered cells. A hero at (1, 1) uncovers columns and rows 0 to 3, 16 cells; a
            // step to (2, 1) then adds just the 4 cells of column 4.
            if (!MapViewFloor::in_grid(p) || _revealed[MapViewFloor::index(p)] != 0)
                continue;
            _revealed[MapViewFloor::index(p)] = 1;
            ++_revealed_count;
        }
    }
}

void MapViewScreen::draw(Canvas& canvas) {
    canvas.fill_rect({0, 0, double(GameConfig::SCREEN_WIDTH), double(GameConfig::SCREEN_HEIGHT)},
                     BACKGROUND);
    for (int64_t y = 0; y < MapViewFloor::HEIGHT; ++y) {
        for (int64_t x = 0; x < MapViewFloor::WIDTH; ++x) {
            const GridPos p{x, y};
            if (!is_revealed(p))
                continue;
            if (_floor.is_walkable(p))
                _draw_cell(canvas, _floor_texture, p, _floor.floor_turns[MapViewFloor::index(p)]);
            else
                _draw_cell(canvas, _wall_texture, p, 0);
        }
    }
    if (is_revealed(_floor.stairs_pos))
        _draw_cell(canvas, _stairs_texture, _floor.stairs_pos, 0);
    if (is_revealed(_floor.temple_pos))
        _draw_temple(canvas);
    // The hero goes last so that neither the stairs nor the temple's glow can cover him.
    _draw_cell(canvas, _hero_texture, _hero, 0);
}

void MapViewScreen::_draw_cell(Canvas& canvas, const Texture& texture, const GridPos& p,
                               int turns) {
    if (!texture)
        return;
    const Vec2 origin = cell_origin(p);
    const Rect cell{-HALF_CELL, -HALF_CELL, double(CELL_SIZE), double(CELL_SIZE)};
    if (turns == 0) {
        canvas.draw_texture_rect(texture, {origin.x, origin.y, cell.w, cell.h}, Colors::WHITE);
        return;
    }
    // The rectangle is centred on zero, so the image turns about the middle of its cell and still
    // fills the same square. Without the reset, later draws would be moved and turned too.
    canvas.set_transform({origin.x + HALF_CELL, origin.y + HALF_CELL}, turns * QUARTER_TURN);
    canvas.draw_texture_rect(texture, cell, Colors::WHITE);
    canvas.reset_transform();
}

void MapViewScreen::_draw_temple(Canvas& canvas) {
    using namespace GameConfig;
    // The game's glow, at this view's cell size.
    const double g = TEMPLE_GLOW_MIN + (TEMPLE_GLOW_MAX - TEMPLE_GLOW_MIN) *
                                           (0.5 + 0.5 * std::sin(_anim_time * TEMPLE_GLOW_SPEED));
    const Vec2 origin = cell_origin(_floor.temple_pos);
    const Vec2 centre{origin.x + HALF_CELL, origin.y + HALF_CELL};
    // Largest square first: sides of 40.5, 33 and 25.5 pixels at alphas of g times 0.1, 0.15 and
    // 0.3. They overlap, so the glow grows denser towards the centre.
    for (int i = 3; i >= 1; --i) {
        const double side = CELL_SIZE * (0.6 + 0.25 * i);
        canvas.fill_rect({centre.x - side / 2, centre.y - side / 2, side, side},
                         TEMPLE_GLOW_COLOR.with_alpha(g * 0.3 / i));
    }
    _draw_cell(canvas, _temple_texture, _floor.temple_pos, 0);
}

void MapViewScreen::dump_state(nlohmann::json& out) const {
    // The floor as text, one string a row: '#' wall, '.' floor, '>' stairs, 'T' temple.
    nlohmann::json rows = nlohmann::json::array();
    for (int64_t y = 0; y < MapViewFloor::HEIGHT; ++y) {
        std::string row;
        for (int64_t x = 0; x < MapViewFloor::WIDTH; ++x) {
            const GridPos p{x, y};
            // Stairs and temple are floor cells too, so they are tested before is_walkable().
            // Cells not yet uncovered are written as well.
            row += p == _floor.stairs_pos   ? '>'
                   : p == _floor.temple_pos ? 'T'
                   : _floor.is_walkable(p)  ? '.'
                                            : '#';
        }
        rows.push_back(row);
    }
    out["map_view"] = {{"grid", {MapViewFloor::WIDTH, MapViewFloor::HEIGHT}},
                       {"cell_size", CELL_SIZE},
                       {"hero", pos_json(_hero)},
                       {"start", pos_json(_floor.start_pos)},
                       {"stairs", pos_json(_floor.stairs_pos)},
                       {"temple", pos_json(_floor.temple_pos)},
                       {"walkable_count", _floor.walkable_tiles.size()},
                       {"revealed_count", _revealed_count},
                       {"steps", _steps},
                       {"rows", rows}};
}
