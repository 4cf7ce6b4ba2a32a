// A fight as the player sees it, by the pixels of the real binary's screenshots: both fighters
// stand in the fight's cell, each at its side, and the one a round struck flashes.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "enemy.h"
#include "flow_support.h"

using nlohmann::json;

namespace {

const std::string ASSETS = std::string(MIRETHUL_SOURCE_ROOT) + "/assets/";
constexpr int TILE = 32;
constexpr int SHIFT = 11;  // each fighter's offset to its side of the cell

// The scanline layer darkens two rows in every four; the sprites are compared on the others.
bool under_scanline(int y) {
    return y % 4 < 2;
}

struct Rgb {
    int r = 0, g = 0, b = 0, a = 0;
};

// An image's pixels as RGBA, whatever its own format.
class Pixels {
  public:
    explicit Pixels(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr)
            return;
        _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Pixels() {
        if (_surface != nullptr)
            SDL_FreeSurface(_surface);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    bool ok() const { return _surface != nullptr; }
    int width() const { return _surface->w; }
    int height() const { return _surface->h; }
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= _surface->w || y >= _surface->h)
            return {};
        const auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
        const uint8_t* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

  private:
    SDL_Surface* _surface = nullptr;
};

// The share of the sprite's opaque pixels (those `skip` leaves) that the shot shows at
// `origin`, each channel brightened by a factor from 1 to `max_gain` (a pulse or a flash).
double shown_share(const Pixels& shot, const Pixels& sprite, int ox, int oy, double max_gain,
                   const std::function<bool(int, int)>& skip) {
    int opaque = 0, shown = 0;
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x) {
            const Rgb s = sprite.at(x, y);
            if (s.a < 255 || under_scanline(oy + y) || skip(x, y))
                continue;
            ++opaque;
            const Rgb p = shot.at(ox + x, oy + y);
            auto fits = [&](int want, int got) {
                const int top = std::min(255, static_cast<int>(want * max_gain));
                return got >= want - 3 && got <= top + 3;
            };
            shown += fits(s.r, p.r) && fits(s.g, p.g) && fits(s.b, p.b);
        }
    }
    return opaque == 0 ? 0.0 : static_cast<double>(shown) / opaque;
}

double brightness(const Pixels& shot, const Pixels& sprite, int ox, int oy) {
    double sum = 0.0;
    for (int y = 0; y < sprite.height(); ++y) {
        for (int x = 0; x < sprite.width(); ++x) {
            if (sprite.at(x, y).a < 255 || under_scanline(oy + y))
                continue;
            const Rgb p = shot.at(ox + x, oy + y);
            sum += p.r + p.g + p.b;
        }
    }
    return sum;
}

}  // namespace

TEST(FightViewTest, BothFightersShowInTheirCellAndTheStruckOneFlashes) {
    TempFolder folder;
    FlowGame game(1, folder.file("data"));
    game.start();
    json state = game.walk([](const json& s) { return nearest(s, monster_cells); });
    ASSERT_TRUE(in_fight(state));
    const Cell cell = hero_cell(state);
    const json& foe =
        state["game"]["floor"]["enemies"].at(state["game"]["combat"]["enemy"].get<size_t>());
    const EnemyKind& kind = ENEMY_DATA.at(foe["type"].get<size_t>());

    // Before the first round: both fighters, no flash.
    const std::string calm_path = shot_path(folder, "fight-calm.png");
    game.send("wait 0.5");
    game.send("screenshot " + calm_path);
    // The first round comes at 1 s; its flash is on at once.
    state = game.wait_until(
        [](const json& s) { return in_fight(s) && s["game"]["combat"]["rounds_fought"] >= 1; }, 3.0,
        0.05);
    ASSERT_TRUE(in_fight(state));
    const json& combat = state["game"]["combat"];
    const std::string blow = combat["last_blow"];
    const std::string flash_path = shot_path(folder, "fight-blow.png");
    game.send("screenshot " + flash_path);
    EXPECT_EQ(game.quit(), 0);

    Pixels calm(calm_path), flash(flash_path);
    Pixels hero(ASSETS + "hero-3.png"), monster(ASSETS + kind.sprite + ".png");
    ASSERT_TRUE(calm.ok() && flash.ok() && hero.ok() && monster.ok());
    const int cx = static_cast<int>(cell.x) * TILE, cy = static_cast<int>(cell.y) * TILE;

    // The hero stands in front at one side of the cell, the monster at the other.
    const double hero_left =
        shown_share(calm, hero, cx - SHIFT, cy, 1.0, [](int, int) { return false; });
    const double hero_right =
        shown_share(calm, hero, cx + SHIFT, cy, 1.0, [](int, int) { return false; });
    const int hero_x = hero_left >= hero_right ? cx - SHIFT : cx + SHIFT;
    const int monster_x = hero_left >= hero_right ? cx + SHIFT : cx - SHIFT;
    EXPECT_GE(std::max(hero_left, hero_right), 0.95) << "the hero is not drawn at a side";
    // Of the monster, what the hero in front leaves uncovered shows (pulsing up to 1.5 times).
    int uncovered = 0;
    auto under_hero = [&](int x, int y) {
        const bool covered = hero.at(monster_x + x - hero_x, y).a > 0;
        uncovered += covered ? 0 : (monster.at(x, y).a == 255 && !under_scanline(cy + y));
        return covered;
    };
    const double monster_share = shown_share(calm, monster, monster_x, cy, 1.6, under_hero);
    EXPECT_GE(uncovered, 60) << kind.name << " is mostly hidden by the hero";
    EXPECT_GE(monster_share, 0.9) << kind.name << " is not drawn at its side of the cell";

    // The round's blow brightens the one it struck; the other keeps its look.
    ASSERT_TRUE(blow == "HERO" || blow == "MONSTER" || blow == "SHIELD" || blow == "NONE");
    EXPECT_GT(combat["hit_flash"].get<double>(), 0.0) << blow;
    const double hero_gain =
        brightness(flash, hero, hero_x, cy) / brightness(calm, hero, hero_x, cy);
    if (blow == "MONSTER" || blow == "SHIELD")
        EXPECT_GT(hero_gain, 1.3) << "the struck hero does not flash";
    else
        EXPECT_NEAR(hero_gain, 1.0, 0.02) << "the hero flashes unstruck";
    if (blow == "HERO") {
        const double monster_gain =
            brightness(flash, monster, monster_x, cy) / brightness(calm, monster, monster_x, cy);
        EXPECT_GT(monster_gain, 1.3) << "the struck monster does not flash";
    }
}
