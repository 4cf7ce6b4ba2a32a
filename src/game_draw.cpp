// Painting the dungeon area, the sidebar, the message row and the open overlays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game.h"
#include "ui/ui_common.h"

using GameConfig::TILE_SIZE;

namespace {
// Paints one frame from back to front, so the order of the calls decides what covers what:
// background, dungeon, sidebar, message row, then overlays. The textures and the font must be
// loaded before the first frame; the dungeon is then drawn from the floor's data, with the fog
// deciding which cells and monsters show. Outside a fight the hero stands centred on its cell,
// while in a fight one shared layout puts hero and monster on opposite sides of it. The glows
// pulse with the running animation time, and the hit effects follow the remaining flash time that
// the fight code sets after a round.
constexpr Color BACKGROUND{0.05, 0.05, 0.07, 1.0};

// Text of a grid row (the message row, the sidebar, a glyph on a cell) sits inside its row.
double row_baseline(Canvas& canvas, const Font& font, double row_top) {
    return Ui::centered_baseline(canvas, font, int(TILE_SIZE), row_top, double(TILE_SIZE));
}
}  // namespace

void GameScreen::_load_textures() {
    Resources& res = _host.resources();
    _font = res.load_font("fonts/alagard.ttf");
    _hero_texture = res.load_texture("assets/hero-3.png");
    _floor_texture = res.load_texture("assets/floor-2.png");
    _wall_texture = res.load_texture("assets/walls.png");
    _stairs_texture = res.load_texture("assets/stairs.png");
    _temple_texture = res.load_texture("assets/temple.png");
    _gold_texture = res.load_texture("assets/gold.png");
    _chest_texture = res.load_texture("assets/chest.png");
    // Emptied first, because the loop below appends: loading twice would otherwise leave two sets
    // in the list.
    _enemy_sprites.clear();
    // The place in this list is the sprite's key: _get_enemy_sprite indexes it with the numeric
    // value of EnemyType, so ENEMY_DATA must keep the order of that enum or monsters get each
    // other's pictures.
    for (const EnemyKind& kind : ENEMY_DATA)
        _enemy_sprites.push_back(res.load_texture(std::string("assets/") + kind.sprite + ".png"));
}

void GameScreen::draw(Canvas& canvas) {
    canvas.fill_rect({0, 0, double(GameConfig::SCREEN_WIDTH), double(GameConfig::SCREEN_HEIGHT)},
                     BACKGROUND);
    _draw_game_world(canvas);
    _draw_sidebar(canvas);
    _draw_message_row(canvas);
    // The overlay that takes the input is drawn last, on top.
    _overlays.draw(canvas, anim_time);
}

// Layers go down as ground, fixed things, loot, marks, monsters and hero. Moving a block changes
// what hides what, since nothing here sorts by depth.
void GameScreen::_draw_game_world(Canvas& canvas) {
    const DungeonData& d = *dungeon;
    // Row 0 is left out: it is the strip whose taps open the message log.
    for (int64_t y = 1; y <= 18; ++y) {
        for (int64_t x = 0; x < GameConfig::GAMEPLAY_WIDTH; ++x) {
            GridPos cell{x, y};
            // Walls have no list of their own: a revealed cell that cannot be walked on is one.
            if (!d.is_walkable(cell) && fog.is_revealed(cell)) {
                _draw_tile_texture(canvas, _wall_texture, x, y);
            }
        }
    }
    for (const GridPos& cell : d.walkable_tiles) {
        if (!fog.is_revealed(cell))
            continue;
        _draw_tile_texture_rotated(canvas, _floor_texture, cell.x, cell.y, d.rotation_at(cell));
    }
    // NO_POS means the floor has no such thing at the moment, so it is tested before the fog is
    // asked about the cell.
    if (d.stairs_pos != NO_POS && fog.is_revealed(d.stairs_pos)) {
        _draw_tile_texture(canvas, _stairs_texture, d.stairs_pos.x, d.stairs_pos.y);
    }
    if (fog.is_revealed(d.temple_pos))
        _draw_temple(canvas, d.temple_pos.x, d.temple_pos.y);
    if (d.sword_pos != NO_POS && fog.is_revealed(d.sword_pos)) {
        _draw_sword(canvas, d.sword_pos.x, d.sword_pos.y);
    }
    for (const auto& pile : d.gold_piles) {
        if (fog.is_revealed(pile.first))
            _draw_gold(canvas, pile.first.x, pile.first.y);
    }
    for (const GridPos& chest : d.chests) {
        if (fog.is_revealed(chest))
            _draw_tile_texture(canvas, _chest_texture, chest.x, chest.y);
    }
    if (_is_fight_active()) {
        // The mark of the fight, under both fighters: the cell framed in the colour of the
        // fight's opening message.
        const Vec2 cell = GameConfig::grid_to_pixel(player.pos.x, player.pos.y);
        canvas.draw_rect_outline({cell.x + 1, cell.y + 1, TILE_SIZE - 2.0, TILE_SIZE - 2.0},
                                 Colors::ORANGE.with_alpha(0.85), 2.0);
    }
    // Painted after the loot and before the monsters, so a monster on the marked cell covers the
    // mark.
    _draw_travel_mark(canvas);
    for (const Enemy& enemy : d.enemies) {
        if (enemy.is_alive && fog.is_revealed(enemy.pos))
            _draw_enemy(canvas, enemy);
    }
    // _draw_fight paints the hero at its side of the cell; without the return a second hero would
    // appear in the middle. It runs after the monsters, which puts the hero and the damage number
    // in front of them.
    if (_is_fight_active()) {
        _draw_fight(canvas);
        return;
    }
    _draw_tile_texture(canvas, _hero_texture, player.pos.x, player.pos.y);
}

// Needs a current fight, since it reads current_combat without a test. _draw_enemy and _draw_fight
// both take their places from here, which keeps the two fighters on opposite sides.
GameScreen::FightLayout GameScreen::_fight_layout() const {
    // The one who stepped in keeps the side it came from, so the fight reads as the step
    // that started it; a step straight up or down puts the hero on the left.
    const bool hero_moved = current_combat->was_player_initiated();
    const GridPos came_from = hero_moved ? current_combat->get_player_original_pos()
                                         : current_combat->get_enemy_original_pos();
    const bool from_right = came_from.x > player.pos.x;
    // A hero who stepped in stands on the side it came from; when the monster stepped in, the hero
    // gets the other side. With the hero at x 10 and a monster coming from x 9, 9 < 10 puts the
    // hero right and the monster left. Equal x makes both tests false, hence the hero on the left.
    const bool hero_right = hero_moved ? from_right : (came_from.x < player.pos.x);
    const Vec2 cell = GameConfig::grid_to_pixel(player.pos.x, player.pos.y);
    const Vec2 left{cell.x - FIGHT_SHIFT, cell.y};
    const Vec2 right{cell.x + FIGHT_SHIFT, cell.y};
    return {cell, hero_right ? right : left, hero_right ? left : right};
}

void GameScreen::_draw_fight(Canvas& canvas) {
    const FightLayout layout = _fight_layout();
    // Runs from 1 just after the blow down to 0, and every effect below is scaled by it.
    const double flash = _hit_flash > 0.0 ? _hit_flash / HIT_FLASH_DURATION : 0.0;
    const bool hero_struck = _hit_blow == Blow::MONSTER || _hit_blow == Blow::SHIELD;
    // The hero in front, at its side of the cell; struck, it flashes (cyan when the shield
    // caught the blow) by a second, additive copy.
    if (_hero_texture) {
        const Vec2 at{layout.hero.x + (TILE_SIZE - _hero_texture->width) / 2.0,
                      layout.hero.y + (TILE_SIZE - _hero_texture->height) / 2.0};
        canvas.draw_texture(_hero_texture, at);
        if (hero_struck && flash > 0.0) {
            // The brightness falls from 2.5 at the blow to 1 at the end. For a shield blow red
            // stays at 1 while green and blue rise, which gives the cyan.
            const double c = 1.0 + 1.5 * flash;
            const Color glow =
                _hit_blow == Blow::SHIELD ? Color{1.0, c, c, 1.0} : Color{c, c, c, 1.0};
            canvas.draw_texture_rect(
                _hero_texture,
                {at.x, at.y, double(_hero_texture->width), double(_hero_texture->height)}, glow);
        }
    }
    // Blow and damage keep their last values after the flash has run out, so the flash alone
    // decides whether a number shows.
    if (flash <= 0.0)
        return;
    // The damage over the one it struck, rising and fading; "0" when the shield took it.
    char number[24];
    // The longest 64-bit value takes 20 characters; with the extra minus and the closing zero that
    // makes 22, within the 24 of the buffer.
    std::snprintf(number, sizeof number, "-%lld", static_cast<long long>(_hit_damage));
    // Only a view: it points into the buffer above or at the literal, so the buffer must stay
    // unchanged until both copies are drawn.
    const std::string_view text = _hit_blow == Blow::SHIELD ? std::string_view("0") : number;
    const Vec2 over = hero_struck ? layout.hero : layout.enemy;
    const Color colour = _hit_blow == Blow::SHIELD ? Colors::CYAN
                         : hero_struck             ? Colors::INDIAN_RED
                                                   : Colors::GOLD;
    const Vec2 size = canvas.measure_text(_font, text, FIGHT_NUMBER_SIZE);
    // The number climbs 8 pixels in all. At flash 0.25 it has risen 6, so it sits 2 above the top
    // of the cell, and its alpha is 0.5.
    const double rise = (1.0 - flash) * 8.0;
    const Vec2 at{over.x + (TILE_SIZE - size.x) / 2.0, over.y + 4.0 - rise};
    // Fully opaque for the first half of the flash, then fading evenly to nothing.
    const double alpha = std::min(1.0, 2.0 * flash);
    // A black copy one pixel down and right goes first as a shadow, with the same alpha so that
    // both fade together.
    canvas.draw_text(_font, text, {at.x + 1, at.y + 1}, FIGHT_NUMBER_SIZE,
                     Colors::BLACK.with_alpha(alpha));
    canvas.draw_text(_font, text, at, FIGHT_NUMBER_SIZE, colour.with_alpha(alpha));
}

void GameScreen::_draw_sidebar(Canvas& canvas) {
    // One column to the right of the line of bars drawn at the end of this method.
    const int64_t column = GameConfig::GRID_WIDTH - GameConfig::SIDEBAR_WIDTH + 1;
    // The start of the current level is taken as half of the next threshold, which holds only
    // while each threshold is double the one before; level 1 starts at 0. At level 3 with a
    // threshold of 400 and 250 XP, 50 of 200 are earned, shown as 25%.
    const int64_t previous = player.level <= 1 ? 0 : player.xp_to_next_level / 2;
    const double since = double(player.xp - previous);
    const double needed = double(player.xp_to_next_level - previous);
    // A zero span shows 0% instead of dividing by zero. The cast cuts the fraction, so 99.9 reads
    // 99 and a level is not shown as full early.
    const auto percent = needed != 0.0 ? static_cast<long long>(since / needed * 100.0) : 0LL;

    // Fixed buffers: a repaint allocates nothing for the sidebar.
    char line[64];
    // Takes two values because the hit points need both; a pattern with one placeholder ignores
    // the second, hence the zeros below. Each call overwrites the shared buffer.
    auto row = [&](int64_t r, const char* pattern, long long a, long long b) {
        std::snprintf(line, sizeof line, pattern, a, b);
        _draw_text_at(canvas, line, column, r, Colors::GRAY);
    };
    _draw_text_at(canvas, "The Hero", column, 1, Colors::GRAY);
    // A killing blow takes the hit points below 0; the sidebar shows none left, not a debt.
    row(2, "HP: %lld/%lld", std::max<int64_t>(player.hp, 0), player.max_hp);
    row(3, "Lvl: %lld", player.level, 0);
    row(4, "XP: %lld%%", percent, 0);
    row(5, "Gold: %lld", player.gold, 0);
    row(6, "Potions: %lld", player.healing_potions, 0);
    row(7, "Depth: %lld", player.dungeon_level, 0);
    row(8, "Skill: %lld", player.battle_skill, 0);
    row(9, "Kills: %lld", player.monsters_slain, 0);
    for (int64_t r = 1; r <= GameConfig::SIDEBAR_HEIGHT; ++r) {
        _draw_tile_char(canvas, "|", GameConfig::GRID_WIDTH - GameConfig::SIDEBAR_WIDTH, r,
                        Colors::GRAY);
    }
}

void GameScreen::_draw_message_row(Canvas& canvas) {
    if (current_message.empty() || message_timer <= 0.0)
        return;
    // The text fades over the last 0.5 of its timer: with 0.2 left, alpha is 0.4.
    double alpha = message_timer < 0.5 ? message_timer / 0.5 : 1.0;
    const double top = double(GameConfig::MESSAGE_ROW * TILE_SIZE);
    canvas.draw_text(_font, current_message, {double(TILE_SIZE), row_baseline(canvas, _font, top)},
                     int(TILE_SIZE), message_color.with_alpha(alpha));
}

// Draws at the texture's own size, centred on the cell: one 8 pixels wider than a tile starts 4
// pixels to the left and overhangs equally on both sides. An empty texture draws nothing.
void GameScreen::_draw_tile_texture(Canvas& canvas, const Texture& texture, int64_t grid_x,
                                    int64_t grid_y) {
    if (!texture)
        return;
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    canvas.draw_texture(texture, {origin.x + (TILE_SIZE - texture->width) / 2.0,
                                  origin.y + (TILE_SIZE - texture->height) / 2.0});
}

void GameScreen::_draw_tile_texture_modulated(Canvas& canvas, const Texture& texture,
                                              int64_t grid_x, int64_t grid_y,
                                              const Color& modulate) {
    if (!texture)
        return;
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    // The same centring as _draw_tile_texture, but through the rectangle call, which takes a
    // colour; passing the texture's own size keeps it unscaled.
    canvas.draw_texture_rect(texture,
                             {origin.x + (TILE_SIZE - texture->width) / 2.0,
                              origin.y + (TILE_SIZE - texture->height) / 2.0,
                              double(texture->width), double(texture->height)},
                             modulate);
}

void GameScreen::_draw_tile_texture_rotated(Canvas& canvas, const Texture& texture, int64_t grid_x,
                                            int64_t grid_y, double rotation) {
    if (!texture)
        return;
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    // The origin moves to the middle of the cell, so drawing at minus half the size turns the tile
    // about its own centre instead of a corner.
    canvas.set_transform({origin.x + TILE_SIZE / 2.0, origin.y + TILE_SIZE / 2.0}, rotation);
    canvas.draw_texture(texture, {-texture->width / 2.0, -texture->height / 2.0});
    // Later drawing counts from the screen's corner; left in place, the transform would shift and
    // turn everything after this tile.
    canvas.reset_transform();
}

// Centres the glyph across the cell by its measured width, while _draw_text_at starts at the
// cell's left edge, so lines of text align in a column.
void GameScreen::_draw_tile_char(Canvas& canvas, std::string_view tile_char, int64_t grid_x,
                                 int64_t grid_y, const Color& color) {
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    Vec2 size = canvas.measure_text(_font, tile_char, int(TILE_SIZE));
    canvas.draw_text(_font, tile_char,
                     {origin.x + (TILE_SIZE - size.x) / 2.0, row_baseline(canvas, _font, origin.y)},
                     int(TILE_SIZE), color);
}

void GameScreen::_draw_text_at(Canvas& canvas, std::string_view text, int64_t grid_x,
                               int64_t grid_y, const Color& color) {
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    canvas.draw_text(_font, text, {origin.x, row_baseline(canvas, _font, origin.y)}, int(TILE_SIZE),
                     color);
}

void GameScreen::_draw_temple(Canvas& canvas, int64_t grid_x, int64_t grid_y) {
    using namespace GameConfig;
    // The sine is mapped from -1..1 to 0..1, which keeps the glow between its two limits.
    double g = TEMPLE_GLOW_MIN + (TEMPLE_GLOW_MAX - TEMPLE_GLOW_MIN) *
                                     (0.5 + 0.5 * std::sin(anim_time * TEMPLE_GLOW_SPEED));
    Vec2 origin = grid_to_pixel(grid_x, grid_y);
    Vec2 centre{origin.x + TILE_SIZE / 2.0, origin.y + TILE_SIZE / 2.0};
    // Largest square first, so the smaller, stronger ones build up towards the centre: sides of
    // 1.35, 1.1 and 0.85 tiles at 0.1, 0.15 and 0.3 of g. The outer two spill onto neighbouring
    // cells, which works because the ground is painted already.
    for (int i = 3; i >= 1; --i) {
        double side = TILE_SIZE * (0.6 + 0.25 * i);
        canvas.fill_rect({centre.x - side / 2, centre.y - side / 2, side, side},
                         TEMPLE_GLOW_COLOR.with_alpha(g * 0.3 / i));
    }
    _draw_tile_texture(canvas, _temple_texture, grid_x, grid_y);
}

void GameScreen::_draw_sword(Canvas& canvas, int64_t grid_x, int64_t grid_y) {
    // Swings between 0.1 and 0.7, so the glow never goes out entirely.
    double g = 0.4 + 0.3 * std::sin(anim_time * 4.0);
    Vec2 origin = GameConfig::grid_to_pixel(grid_x, grid_y);
    Vec2 centre{origin.x + TILE_SIZE / 2.0, origin.y + TILE_SIZE / 2.0};
    // Four squares of 1.9, 1.6, 1.3 and 1 tile, the smallest the strongest at 0.35 of g.
    for (int i = 4; i >= 1; --i) {
        double side = TILE_SIZE * (0.7 + 0.3 * i);
        canvas.fill_rect({centre.x - side / 2, centre.y - side / 2, side, side},
                         {1.0, 0.9, 0.5, g * 0.35 / i});
    }
    _draw_tile_char(canvas, "\u2020", grid_x, grid_y, Colors::GOLD);
}

void GameScreen::_draw_gold(Canvas& canvas, int64_t grid_x, int64_t grid_y) {
    // Without its picture the gold still shows, as a character.
    if (_gold_texture) {
        _draw_tile_texture(canvas, _gold_texture, grid_x, grid_y);
    } else {
        _draw_tile_char(canvas, "$", grid_x, grid_y, Colors::YELLOW);
    }
}

void GameScreen::_draw_enemy(Canvas& canvas, const Enemy& enemy) {
    // Compared by address, so the monster passed in must be the very element the fight refers to;
    // a copy would be drawn as if it were not fighting.
    const bool fighting = _is_fight_active() && &current_combat->get_enemy() == &enemy;
    // In a fight the monster stands at its side of the cell it shares with the hero.
    const Vec2 origin =
        fighting ? _fight_layout().enemy : GameConfig::grid_to_pixel(enemy.pos.x, enemy.pos.y);
    const Texture& sprite = _get_enemy_sprite(enemy.type);
    // Without a sprite the monster's character tells its strength by colour. Against a hero of
    // skill 10, skill 4 or less is green, 5 to 15 orange, and 16 or more red.
    if (!sprite) {
        Color color = Colors::ORANGE;
        if (enemy.battle_skill < player.battle_skill - 5)
            color = Colors::LIME_GREEN;
        if (enemy.battle_skill > player.battle_skill + 5)
            color = Colors::INDIAN_RED;
        Vec2 size = canvas.measure_text(_font, enemy.display_char, int(TILE_SIZE));
        canvas.draw_text(
            _font, enemy.display_char,
            {origin.x + (TILE_SIZE - size.x) / 2.0, row_baseline(canvas, _font, origin.y)},
            int(TILE_SIZE), color);
        return;
    }
    Color modulate = Colors::WHITE;
    if (fighting) {
        // The fight's monster pulses; struck by the last round, it flashes brighter.
        double p = 0.5 + 0.5 * std::sin(anim_time * 8.0);
        // The pulse runs between 1.0 and 1.5. A fresh hit replaces it with 3.0, falling to 1.5,
        // the top of the pulse.
        double c = 1.0 + 0.5 * p;
        if (_hit_blow == Blow::HERO && _hit_flash > 0.0)
            c = 1.0 + 1.5 * (_hit_flash / HIT_FLASH_DURATION) + 0.5;
        modulate = {c, c, c, 1.0};
    }
    canvas.draw_texture_rect(sprite,
                             {origin.x + (TILE_SIZE - sprite->width) / 2.0,
                              origin.y + (TILE_SIZE - sprite->height) / 2.0, double(sprite->width),
                              double(sprite->height)},
                             modulate);
}

// A type beyond the loaded list gets the empty texture, which makes _draw_enemy fall back to the
// character. The reference points into the list and lasts only until the sprites are loaded again.
const Texture& GameScreen::_get_enemy_sprite(EnemyType enemy_type) const {
    auto index = static_cast<size_t>(enemy_type);
    if (index >= _enemy_sprites.size())
        return _no_texture;
    return _enemy_sprites[index];
}
