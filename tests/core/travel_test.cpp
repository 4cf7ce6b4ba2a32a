// Walking to a tapped cell and looking at one: the planner, the gestures, and the game's rules.
#include "travel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace {

TravelPlanner::Mask mask_of(const std::vector<std::string>& rows) {
    TravelPlanner::Mask mask{};
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] != '#')
                mask[TravelPlanner::index({int64_t(x), int64_t(y)})] = true;
        }
    }
    return mask;
}

TEST(TravelPlanner, StepsAlongShortestWalksOverTheAllowedCellsOnly) {
    TravelPlanner planner;
    const TravelPlanner::Mask open = mask_of({".....", ".....", ".....", ".....", "....."});
    struct Case {
        GridPos from, to, expected;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {1, 0}, "a straight line"},
        {{0, 0}, {3, 3}, {1, 1}, "a diagonal beats any bend"},
        {{2, 2}, {2, 2}, {2, 2}, "already there"},
        {{0, 0}, {40, 0}, {0, 0}, "a goal outside the area"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planner.next_step(c.from, c.to, open), c.expected) << c.why;

    // Around a wall, corners cut; through the dark (unmarked) never.
    const TravelPlanner::Mask walled = mask_of({"..#..", "..#..", "..#..", ".....", "#####"});
    EXPECT_EQ(planner.next_step({1, 0}, {3, 0}, walled), (GridPos{1, 1}));
    const TravelPlanner::Mask split = mask_of({"..#..", "..#..", "..#..", "..#..", "#####"});
    EXPECT_EQ(planner.next_step({0, 0}, {4, 0}, split), (GridPos{0, 0}));
    EXPECT_EQ(planner.next_step({0, 0}, {2, 0}, split), (GridPos{0, 0})) << "goal not allowed";
    // The start itself need not be marked (the hero stands there).
    const TravelPlanner::Mask no_start = mask_of({"#....", "#####"});
    EXPECT_EQ(planner.next_step({0, 0}, {3, 0}, no_start), (GridPos{1, 0}));
}

TEST(PointerGestures, TellsTapsLongPressesDragsAndARestingPointerApart) {
    PointerGestures g;
    // A short still press is a tap at its press point.
    g.press({100, 100});
    EXPECT_FALSE(g.update(0.2));
    g.motion({103, 102});
    std::optional<Vec2> tap = g.release();
    ASSERT_TRUE(tap);
    EXPECT_EQ(*tap, (Vec2{100, 100}));

    // Held half a second: a look, once; its release is no tap.
    g.press({50, 60});
    EXPECT_FALSE(g.update(0.3));
    std::optional<Vec2> look = g.update(0.2);
    ASSERT_TRUE(look);
    EXPECT_EQ(*look, (Vec2{50, 60}));
    EXPECT_FALSE(g.update(1.0));
    EXPECT_FALSE(g.release());

    // Moved, or dragged: neither; a finger's tremble within a few pixels is still a tap.
    g.press({50, 60});
    g.motion({70, 60});
    EXPECT_FALSE(g.update(1.0));
    EXPECT_FALSE(g.release());
    g.press({50, 60});
    g.motion({50, 69});
    g.motion({50, 60});
    EXPECT_FALSE(g.release());
    g.press({50, 60});
    g.motion({53, 62});
    EXPECT_TRUE(g.release());
    g.press({50, 60});
    g.cancel();
    EXPECT_FALSE(g.release());

    // A pointer resting half a second after its last motion: one look; moving again restarts.
    g.motion({200, 200});
    EXPECT_FALSE(g.update(0.3));
    g.motion({210, 200});
    EXPECT_FALSE(g.update(0.3));
    look = g.update(0.25);
    ASSERT_TRUE(look);
    EXPECT_EQ(*look, (Vec2{210, 200}));
    EXPECT_FALSE(g.update(2.0));
    // A press ends the rest: a click's pointer does not look afterwards.
    g.motion({220, 200});
    g.press({220, 200});
    EXPECT_TRUE(g.release());
    EXPECT_FALSE(g.update(2.0));
}

class TravelTest : public GameFixture {
  protected:
    // Every walkable cell is known.
    void reveal_floor() {
        for (const GridPos& cell : game.dungeon->walkable_tiles)
            game.fog.add_revealed_tile(cell);
    }
    static Vec2 centre_of(GridPos cell) {
        return {double(cell.x * 32 + 16), double(cell.y * 32 + 16)};
    }
    void press(GridPos cell) {
        game.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, centre_of(cell)));
    }
    void release(GridPos cell) {
        game.handle_input(InputEvent::mouse(InputType::MOUSE_RELEASE, centre_of(cell)));
    }
    void tap(GridPos cell) {
        press(cell);
        release(cell);
    }
    nlohmann::json target() {
        nlohmann::json out;
        game.dump_state(out);
        return out["game"]["travel"]["target"];
    }
    // Frames of 0.05 s until the hero stops travelling (or `frames` ran out).
    void travel(int frames = 200) {
        for (int i = 0; i < frames && !target().is_null(); ++i)
            game.update(0.05);
    }
};

TEST_F(TravelTest, ATapWalksThereOneStepPerMoveDelayDoingWhatAStepDoes) {
    set_floor({"@.$.C>.T.a"});
    reveal_floor();
    tap(at('a'));
    EXPECT_EQ(target(), nlohmann::json::array({at('a').x, at('a').y}));
    std::vector<int64_t> columns;
    for (int i = 0; i < 8; ++i) {
        game.update(0.2);
        columns.push_back(game.player.pos.x - at('@').x);
    }
    // The pace of a held direction: at once, then every 0.4 s.
    EXPECT_EQ(columns, (std::vector<int64_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(game.player.gold, 10);           // picked up on the way
    EXPECT_FALSE(game.chest_popup.is_open());  // passed over a chest without asking
    travel();
    EXPECT_EQ(game.player.pos, at('a'));
    EXPECT_TRUE(target().is_null());
    EXPECT_EQ(game.player.dungeon_level, 1);  // passed over the stairs without descending
    EXPECT_EQ(game.player.gold, 0);           // the temple on the way took it
}

TEST_F(TravelTest, ItStopsOnTheStairsAndAChestWhenTheyAreTheTargetAndActsOnlyOnATapThere) {
    set_floor({"@..>.C"});
    reveal_floor();
    tap(at('>'));
    travel();
    EXPECT_EQ(game.player.pos, at('>'));
    EXPECT_EQ(game.player.dungeon_level, 1);
    // A tap on the hero's own cell is the act key there.
    tap(at('>'));
    EXPECT_EQ(game.player.dungeon_level, 2);

    set_floor({"@....C"});
    reveal_floor();
    tap(at('C'));
    travel();
    EXPECT_EQ(game.player.pos, at('C'));
    EXPECT_FALSE(game.chest_popup.is_open());
    tap(at('C'));
    EXPECT_TRUE(game.chest_popup.is_open());
}

TEST_F(TravelTest, OnlyRevealedWalkableCellsOfTheDungeonAreaAreTargets) {
    set_floor({"@...#..", "....#.."});
    game.fog.add_revealed_tile(at('@'));
    game.fog.add_revealed_tile(at('.', 0));
    tap(at('.', 2));  // walkable but still dark
    EXPECT_TRUE(target().is_null());
    reveal_floor();
    game.fog.add_revealed_tile(at('@') + GridPos{4, 0});
    tap(at('@') + GridPos{4, 0});  // a wall
    EXPECT_TRUE(target().is_null());
    tap(at('.', 4));  // known, but no known way: it starts and stops at once
    game.update(0.05);
    EXPECT_EQ(game.player.pos, at('@'));
    EXPECT_TRUE(target().is_null());
    // The sidebar and the message row are not the dungeon.
    game.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, {1000, 200}));
    game.handle_input(InputEvent::mouse(InputType::MOUSE_RELEASE, {1000, 200}));
    EXPECT_TRUE(target().is_null());
}

TEST_F(TravelTest, AnyOtherInputAnOverlayOrLostFocusEndsTheWalk) {
    InputEvent lost;
    lost.type = InputType::FOCUS_LOST;
    const std::vector<std::pair<const char*, std::function<void()>>> stops = {
        {"a direction", [&] { game.handle_input(InputEvent::action_press(Action::UI_UP)); }},
        {"the act key", [&] { game.handle_input(InputEvent::action_press(Action::UI_ACTION)); }},
        {"a key", [&] { game.handle_input(InputEvent::key_down(Key::OTHER)); }},
        {"the spell menu", [&] { game.spell_menu.toggle(); }},
        {"lost focus", [&] { game.handle_input(lost); }},
        {"a drag",
         [&] {
             game.handle_input(InputEvent::touch_drag({100, 100}, {0, 30}));
         }},
    };
    for (const auto& [why, stop] : stops) {
        SCOPED_TRACE(why);
        set_floor({"@.........", ".........."});
        reveal_floor();
        tap(at('@') + GridPos{9, 0});
        game.update(0.05);
        ASSERT_EQ(game.player.pos, (at('@') + GridPos{1, 0}));
        stop();
        game.update(0.05);
        game.spell_menu.close();
        game.pause_menu.close();
        run(20, 0.05);
        EXPECT_TRUE(target().is_null());
        EXPECT_LE(game.player.pos.x, at('@').x + 1);
    }
    // Another tap starts a new walk.
    set_floor({"@.........", ".........."});
    reveal_floor();
    tap(at('@') + GridPos{9, 0});
    game.update(0.05);
    tap(at('@') + GridPos{0, 1});
    EXPECT_EQ(target(), nlohmann::json::array({at('@').x, at('@').y + 1}));
    travel();
    EXPECT_EQ(game.player.pos, (at('@') + GridPos{0, 1}));

    // A drag walks nowhere; a finger that only trembles still taps.
    const GridPos far = at('@') + GridPos{5, 0};
    const Vec2 spot = centre_of(far);
    press(far);
    game.handle_input(InputEvent::touch_drag({spot.x, spot.y + 40}, {0, 40}));
    release(far);
    EXPECT_TRUE(target().is_null());
    press(far);
    game.handle_input(InputEvent::touch_drag({spot.x + 2, spot.y + 1}, {2, 1}));
    release(far);
    EXPECT_EQ(target(), nlohmann::json::array({far.x, far.y}));
}

TEST_F(TravelTest, AMonsterComingIntoSightStopsItAndOneInTheWayIsNeverAttacked) {
    // A monster behind the corner comes into sight as the hero turns it.
    set_floor({"@....#####", "#####.....", "#####....M"}, {2, 2});
    reveal_floor();
    monster().is_aware = false;
    // It stays behind the corner: each of the hero's nine steps rolls its wander, and a slime
    // that wandered next to the corner would meet him there whatever the walk does.
    rng().seed(seed_where([](Random& r) {
        for (int step = 0; step < 9; ++step) {
            if (r.real() <= GameScreen::WANDER_CHANCE)
                return false;
        }
        return true;
    }));
    tap(at('.', 8));
    travel();
    EXPECT_TRUE(target().is_null());
    EXPECT_FALSE(Access::is_fight_active(game));
    EXPECT_NE(game.player.pos, at('.', 8));
    EXPECT_EQ(monster().pos, at('M'));
    EXPECT_EQ(last_message(), "Slime in sight!");

    // One standing on the way blocks the walk: no fight.
    set_floor({"@M...", "#####"});
    reveal_floor();
    tap(at('.', 2));
    travel();
    EXPECT_TRUE(target().is_null());
    EXPECT_FALSE(Access::is_fight_active(game));
    EXPECT_EQ(game.player.pos, at('@'));
}

TEST_F(TravelTest, ALongPressOrARestingPointerTellsWhatIsThereAndNeverWalks) {
    set_floor({"@$C>T!M."});
    reveal_floor();
    monster().hp = 3;
    struct Case {
        char mark;
        std::string said;
    };
    const Case cases[] = {
        {'$', "Gold"},
        {'C', "A chest"},
        {'>', "Stairs down to depth 2"},
        {'T', "The temple: heals you and keeps your game"},
        {'!', "The Sword of Mirethul!"},
        {'M', "Slime, level 1, HP 3/" + std::to_string(monster().max_hp)},
        {'@', "You, level 1, HP " + std::to_string(game.player.hp) + "/" +
                  std::to_string(game.player.max_hp)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        clear_messages();
        press(at(c.mark));
        game.update(0.3);
        EXPECT_TRUE(messages().empty());
        game.update(0.25);
        EXPECT_EQ(game.current_message, c.said);
        release(at(c.mark));
        game.update(0.05);
        EXPECT_TRUE(target().is_null());
        EXPECT_EQ(game.player.pos, at('@'));
        EXPECT_FALSE(game.chest_popup.is_open());
    }
    // The mouse resting on a cell.
    clear_messages();
    InputEvent move;
    move.type = InputType::POINTER_MOTION;
    move.position = centre_of(at('C'));
    game.handle_input(move);
    run(12, 0.05);
    EXPECT_EQ(game.current_message, "A chest");
    // A dark cell tells nothing.
    set_floor({"@...."});
    clear_messages();
    press(at('.', 3));
    run(12, 0.05);
    release(at('.', 3));
    EXPECT_TRUE(messages().empty());
}

}  // namespace

TEST_F(TravelTest, OnASmallTouchScreenATremblingThumbStillTaps) {
    set_floor({"@....a"});
    const Vec2 spot = centre_of(at('a'));
    // Wanders `by` view px to the side between press and release: a walk starts or it does not.
    auto tap_wandering = [&](double by) {
        game.handle_input(InputEvent::mouse(InputType::MOUSE_PRESS, spot));
        game.handle_input(InputEvent::touch_drag({spot.x + by, spot.y}, {by, 0.0}));
        game.handle_input(InputEvent::mouse(InputType::MOUSE_RELEASE, {spot.x + by, spot.y}));
        return !target().is_null();
    };
    struct Case {
        double button;  // the host's touch layout; 0 is the usual one
        double by;
        bool walks;
    };
    const Case cases[] = {
        {0.0, 6.0, true},    {0.0, 12.0, false},  // a mouse, or a large screen
        {87.0, 12.0, true},  {87.0, 16.0, true},  // a phone's 52-CSS-px buttons: 10 CSS px
        {87.0, 19.0, false}, {0.0, 12.0, false},  // a drag, and back to the usual layout
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << ", by " << c.by);
        set_floor({"@....a"});
        reveal_floor();
        host.layout = Host::TouchLayout{};
        host.layout.button = c.button;
        game.update(0.0);
        EXPECT_EQ(tap_wandering(c.by), c.walks);
    }
}
