// What the game screen paints on the recording canvas: the floor under the fog, the sidebar and
// the message row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace {

class DrawTest : public GameFixture {
  protected:
    // Row 0 holds the message, so the cells start at row 1. They go straight into the revealed
    // list, so no update is needed before painting.
    void reveal_everything() {
        for (int64_t y = 1; y <= 18; ++y)
            for (int64_t x = 0; x < GameConfig::GAMEPLAY_WIDTH; ++x)
                game.fog.add_revealed_tile({x, y});
    }
    RecordingCanvas paint() {
        RecordingCanvas canvas;
        game.draw(canvas);
        return canvas;
    }
};

// The world's images and glyphs in paint order, one name per run of equal names.
std::vector<std::string> world_runs(const RecordingCanvas& canvas) {
    std::vector<std::string> runs;
    // The walk stops at the first text that is neither the sword nor the gold glyph, which relies
    // on the world being painted before the sidebar.
    for (const DrawOp& op : canvas.ops) {
        // Fills leave the name empty and are passed over, so a glow between two equal images does
        // not split their run.
        std::string name;
        if (op.kind == DrawOp::TEXTURE || op.kind == DrawOp::TEXTURE_RECT)
            name = op.name;
        else if (op.kind == DrawOp::TEXT && (op.name == "\u2020" || op.name == "$"))
            name = op.name;
        else if (op.kind == DrawOp::TEXT)
            break;  // the sidebar begins
        if (!name.empty() && (runs.empty() || runs.back() != name))
            runs.push_back(name);
    }
    return runs;
}

TEST_F(DrawTest, WorldIsPaintedInLayers) {
    // The last row repeats the gold and the chest. Painting cell by cell would give gold, chest,
    // gold, chest in the runs; one run of each shows that a whole layer is finished before the
    // next starts.
    set_floor({"..>.T.!.$.C.M.@", "...............", "$C............."});
    reveal_everything();
    const RecordingCanvas canvas = paint();
    EXPECT_EQ(
        world_runs(canvas),
        (std::vector<std::string>{"assets/walls.png", "assets/floor-2.png", "assets/stairs.png",
                                  "assets/temple.png", "\u2020", "assets/gold.png",
                                  "assets/chest.png", "assets/slime.png", "assets/hero-3.png"}));
    // The glows lie right under the temple and the sword.
    size_t temple = 0, sword = 0;
    for (size_t i = 0; i < canvas.ops.size(); ++i) {
        if (canvas.ops[i].name == "assets/temple.png")
            temple = i;
        if (canvas.ops[i].name == "\u2020")
            sword = i;
    }
    for (size_t i = temple - 3; i < temple; ++i)
        EXPECT_EQ(canvas.ops[i].kind, DrawOp::FILL);
    for (size_t i = sword - 4; i < sword; ++i)
        EXPECT_EQ(canvas.ops[i].kind, DrawOp::FILL);
    // The first fill of a glow is wider than the 32-pixel cell it lights: 43.2 is 1.35 cells for
    // the temple and 60.8 is 1.9 cells for the sword.
    EXPECT_NEAR(canvas.ops[temple - 3].rect.w, 43.2, 1e-9);
    EXPECT_NEAR(canvas.ops[sword - 4].rect.w, 60.8, 1e-9);
}

TEST_F(DrawTest, FogHidesAllButTheHero) {
    set_floor({"@.$T.M"});
    game.player.pos = {20, 10};  // the hero stands on an unrevealed cell
    RecordingCanvas canvas = paint();
    EXPECT_EQ(world_runs(canvas), std::vector<std::string>{"assets/hero-3.png"});
    EXPECT_EQ(canvas.count(DrawOp::FILL), 1u);  // the background only: no glow

    game.fog.add_revealed_tile(at('$'));
    game.fog.add_revealed_tile(at('$') + GridPos{0, -1});  // a wall
    canvas = paint();
    EXPECT_EQ(world_runs(canvas),
              (std::vector<std::string>{"assets/walls.png", "assets/floor-2.png", "assets/gold.png",
                                        "assets/hero-3.png"}));
    // Other wall cells stay unpainted: a wall needs its own cell revealed, even next to revealed
    // floor.
    EXPECT_EQ(canvas.count(DrawOp::TEXTURE, "assets/walls.png"), 1u);
}

TEST_F(DrawTest, SidebarShowsTheHerosStatistics) {
    set_floor({"@"});
    game.player.hp = -2;
    game.player.gold = 42;
    game.player.healing_potions = 3;
    game.player.dungeon_level = 7;
    game.player.monsters_slain = 11;
    const RecordingCanvas canvas = paint();
    // A hero below 0 (dying) reads 0 left, never a negative count.
    const std::vector<std::string> lines{"The Hero", "HP: 0/16",  "Lvl: 1",
                                         "XP: 0%",   "Gold: 42",  "Potions: 3",
                                         "Depth: 7", "Skill: 10", "Kills: 11"};
    for (size_t row = 1; row <= lines.size(); ++row) {
        const DrawOp* op = canvas.find_text(lines[row - 1]);
        ASSERT_NE(op, nullptr) << lines[row - 1];
        // 928 is 29 columns of 32, one column right of the bars. In y, a 32-high row less 24 of
        // capitals leaves 4 above them, so the baseline is 4 + 24 = 28 below the row's top.
        EXPECT_EQ(op->from.x, 928.0);
        // Capitals centred in the row: the recording canvas's cap height is 24 at size 32.
        EXPECT_EQ(op->from.y, 32.0 * double(row) + 28.0);
        EXPECT_EQ(op->color, Colors::GRAY);
    }
    EXPECT_EQ(canvas.count(DrawOp::TEXT, "|"), 19u);
    EXPECT_EQ(canvas.find_text("|")->from.x, 28 * 32 + 8.0);
    EXPECT_EQ(canvas.find_text("|")->from.y, 32.0 + 28.0);
}

TEST_F(DrawTest, XpPercentageIsProgressThroughTheLevel) {
    struct Row {
        int64_t level, xp, next;
        const char* text;
    };
    // At level 1 progress counts from 0: 50 / 200 is 25%. At level 2 it counts from 200: (250 -
    // 200) / (400 - 200) is 25% and (700 - 200) / 200 is 250%, so nothing caps it at 100.
    const Row rows[] = {
        {1, 50, 200, "XP: 25%"}, {2, 250, 400, "XP: 25%"}, {2, 700, 400, "XP: 250%"}};
    set_floor({"@"});
    for (const Row& row : rows) {
        game.player.level = row.level;
        game.player.xp = row.xp;
        game.player.xp_to_next_level = row.next;
        EXPECT_NE(paint().find_text(row.text), nullptr) << row.text;
    }
}

TEST_F(DrawTest, MessageFadesOverItsLastHalfSecond) {
    struct Row {
        double timer;
        double alpha;  // negative: not drawn
    };
    // Opacity is the time left divided by 0.5 s and at most 1, so 0.25 s gives 0.5. With no time
    // left nothing is drawn.
    const Row rows[] = {{1.0, 1.0}, {0.25, 0.5}, {0.0, -1.0}};
    set_floor({"@"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.timer);
        game.current_message = "Hello there";
        // The 0.3 opacity given here must not show: the fade replaces it, while red, green and
        // blue pass unchanged.
        game.message_color = {0.2, 0.4, 0.6, 0.3};
        game.message_timer = row.timer;
        const RecordingCanvas canvas = paint();
        const DrawOp* op = canvas.find_text("Hello there");
        if (row.alpha < 0) {
            EXPECT_EQ(op, nullptr);
            continue;
        }
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->color, (Color{0.2, 0.4, 0.6, row.alpha}));
        EXPECT_EQ(op->from.x, 32.0);
        EXPECT_EQ(op->from.y, 28.0);
    }
}

TEST_F(DrawTest, OnlyTheMonsterOfTheActiveFightFlashes) {
    set_floor({"@M.M"});
    reveal_everything();
    Access::start_combat(game, monster(0), false);
    game.anim_time = 0.3;
    // 0.3 * 8 is 2.4, whose sine is about 0.675, so p is about 0.84 and the flash about 1.42:
    // above 1, so it brightens the image rather than tinting it.
    const double p = 0.5 + 0.5 * std::sin(0.3 * 8.0);
    const Color flash{1 + 0.5 * p, 1 + 0.5 * p, 1 + 0.5 * p, 1.0};

    // Here monsters are what is painted with TEXTURE_RECT, so the list has one colour per monster
    // in paint order.
    auto modulations = [&] {
        std::vector<Color> out;
        for (const DrawOp& op : paint().ops)
            if (op.kind == DrawOp::TEXTURE_RECT)
                out.push_back(op.color);
        return out;
    };
    EXPECT_EQ(modulations(), (std::vector<Color>{flash, Colors::WHITE}));
    // The fight object still exists; a finished fight alone must stop the flash.
    game.current_combat->is_fighting = false;
    EXPECT_EQ(modulations(), (std::vector<Color>{Colors::WHITE, Colors::WHITE}));
}

class DrawWithoutImagesTest : public GameFixture {
  protected:
    // The paths passed on name the images that are to be missing, so that the slime and the gold
    // have to fall back to glyphs.
    DrawWithoutImagesTest() : GameFixture({"assets/slime.png", "assets/gold.png"}) {}
};

TEST_F(DrawWithoutImagesTest, MissingImagesFallBackToGlyphs) {
    struct Row {
        int64_t skill;
        Color color;
    };
    // The rows sit on both sides of the two limits: up to 4 is green, 5 to 15 orange, 16 and above
    // red.
    const Row rows[] = {{4, Colors::LIME_GREEN},
                        {5, Colors::ORANGE},
                        {15, Colors::ORANGE},
                        {16, Colors::INDIAN_RED}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.skill);
        set_floor({"@M$"});
        for (char mark : {'@', 'M', '$'})
            game.fog.add_revealed_tile(at(mark));
        monster().battle_skill = row.skill;
        Access::start_combat(game, monster(), false);  // a glyph does not flash
        game.anim_time = 0.3;
        RecordingCanvas canvas;
        game.draw(canvas);
        const DrawOp* glyph = canvas.find_text("s");
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->color, row.color);
        const DrawOp* gold = canvas.find_text("$");
        ASSERT_NE(gold, nullptr);
        EXPECT_EQ(gold->color, Colors::YELLOW);
        EXPECT_EQ(canvas.count(DrawOp::TEXTURE_RECT), 0u);
    }
}

}  // namespace
