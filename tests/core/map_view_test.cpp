// The early map view: its floor builder's invariants over many seeds, the hero's moves and the
// reveal around him.
#include "map_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/random.h"
#include "support/fake_platform.h"

namespace {

constexpr uint64_t SEEDS = 500;

// Uses a new Random and a new generator on each call, so the floor can depend on nothing but the
// seed.
MapViewFloor build(uint64_t seed) {
    Random random(seed);
    return MapViewGenerator().generate(random);
}

// Cells reached from the first carved cell by orthogonal steps over floor.
size_t reachable_count(const MapViewFloor& floor) {
    // front() needs at least one listed cell; the caller asserts nine before it gets here.
    std::set<GridPos> seen{floor.walkable_tiles.front()};
    std::deque<GridPos> queue{floor.walkable_tiles.front()};
    while (!queue.empty()) {
        const GridPos at = queue.front();
        queue.pop_front();
        for (const GridPos& d : GameConfig::CARDINAL_DIRECTIONS) {
            const GridPos next = at + d;
            // insert() both tests and marks a cell: second is false for one already seen, so each
            // cell enters the queue once and the loop ends.
            if (floor.is_walkable(next) && seen.insert(next).second)
                queue.push_back(next);
        }
    }
    return seen.size();
}

TEST(MapViewGeneratorTest, EveryFloorIsConnectedInsideTheGridWithOneStairsAndOneTemple) {
    for (uint64_t seed = 0; seed < SEEDS; ++seed) {
        SCOPED_TRACE(seed);
        const MapViewFloor floor = build(seed);
        ASSERT_GE(floor.walkable_tiles.size(), 9u);
        std::set<GridPos> cells(floor.walkable_tiles.begin(), floor.walkable_tiles.end());
        EXPECT_EQ(cells.size(), floor.walkable_tiles.size()) << "a cell listed twice";
        size_t walkable_in_grid = 0;
        for (int64_t y = 0; y < MapViewFloor::HEIGHT; ++y) {
            for (int64_t x = 0; x < MapViewFloor::WIDTH; ++x)
                walkable_in_grid += floor.is_walkable({x, y}) ? 1 : 0;
        }
        // The list and the grid describe the same floor. With duplicates ruled out above, a cell
        // opened in the grid but missing from the list makes the counts differ.
        EXPECT_EQ(walkable_in_grid, cells.size());
        // The grid is 36 by 20, so columns 1 to 34 and rows 1 to 18 leave a ring one cell wide.
        // The flood fill below thus stays inside the grid when it looks at neighbours.
        for (const GridPos& p : floor.walkable_tiles) {
            // Inside the grid with its wall border kept.
            ASSERT_TRUE(p.x >= 1 && p.x <= 34 && p.y >= 1 && p.y <= 18) << p.x << "," << p.y;
        }
        EXPECT_EQ(reachable_count(floor), cells.size()) << "the floor falls apart";
        // One stairs and one temple, each a single cell of floor, apart from each other and
        // from the hero's first cell.
        EXPECT_TRUE(floor.is_walkable(floor.stairs_pos));
        EXPECT_TRUE(floor.is_walkable(floor.temple_pos));
        EXPECT_TRUE(floor.is_walkable(floor.start_pos));
        EXPECT_NE(floor.stairs_pos, floor.temple_pos);
        EXPECT_NE(floor.start_pos, floor.stairs_pos);
        EXPECT_NE(floor.start_pos, floor.temple_pos);
    }
}

TEST(MapViewGeneratorTest, TheSameSeedBuildsTheSameFloorAndOthersDiffer) {
    const MapViewFloor a = build(42);
    const MapViewFloor b = build(42);
    EXPECT_EQ(a.walkable_tiles, b.walkable_tiles);
    EXPECT_EQ(a.floor_turns, b.floor_turns);
    EXPECT_EQ(a.stairs_pos, b.stairs_pos);
    EXPECT_EQ(a.temple_pos, b.temple_pos);
    EXPECT_EQ(a.start_pos, b.start_pos);
    // The set compares whole cell lists, order included. Twenty entries after twenty seeds means
    // that no two lists were equal.
    std::set<std::vector<GridPos>> layouts;
    for (uint64_t seed = 0; seed < 20; ++seed)
        layouts.insert(build(seed).walkable_tiles);
    EXPECT_EQ(layouts.size(), 20u);
}

class MapViewScreenTest : public ::testing::Test {
  protected:
    // Seeds the shared rng() before the screen is built and started, so whatever either draws from
    // it repeats for the same seed. A second call destroys the former screen, and any reference to
    // its floor goes with it.
    void start(uint64_t seed) {
        rng().seed(seed);
        screen = std::make_unique<MapViewScreen>(host);
        screen->start();
    }
    // Declared before the screen, which is built on it: members are destroyed in reverse order, so
    // the host outlives the screen.
    FakeHost host;
    std::unique_ptr<MapViewScreen> screen;
};

TEST_F(MapViewScreenTest, TheHeroMovesOnlyOntoFloor) {
    for (uint64_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        start(seed);
        const MapViewFloor& floor = screen->floor();
        EXPECT_EQ(screen->hero_pos(), floor.start_pos);
        // Every direction from many cells along a wandering walk.
        Random walk(seed + 1000);
        for (int i = 0; i < 300; ++i) {
            const GridPos before = screen->hero_pos();
            const GridPos d = GameConfig::CARDINAL_DIRECTIONS[walk.index(4)];
            const bool moved = screen->step(d);
            // step() has to report exactly what the floor says about the target cell, and a
            // refused step must leave the hero where he was.
            EXPECT_EQ(moved, floor.is_walkable(before + d));
            EXPECT_EQ(screen->hero_pos(), moved ? before + d : before);
            ASSERT_TRUE(floor.is_walkable(screen->hero_pos()));
        }
    }
}

TEST_F(MapViewScreenTest, TheRevealStartsAroundTheHeroAndGrowsWithHisSteps) {
    start(7);
    const GridPos hero = screen->hero_pos();
    // Counts the cells of the 5 by 5 square that lie in the grid. In the open that is 25; for a
    // hero at (1, 1) columns and rows 0 to 3 remain, which makes 16.
    int64_t around = 0;
    for (int64_t dy = -2; dy <= 2; ++dy) {
        for (int64_t dx = -2; dx <= 2; ++dx) {
            const GridPos p{hero.x + dx, hero.y + dy};
            if (MapViewFloor::in_grid(p)) {
                EXPECT_TRUE(screen->is_revealed(p));
                ++around;
            }
        }
    }
    EXPECT_EQ(screen->revealed_count(), around) << "only the cells around him show at first";
    // Three cells away is the first distance outside the square, which reaches two cells each way.
    EXPECT_FALSE(screen->is_revealed({hero.x + 3, hero.y}));
    EXPECT_FALSE(screen->is_revealed({hero.x, hero.y - 3}));

    // Each step that reaches new ground uncovers more, and nothing is ever covered again.
    int64_t last = screen->revealed_count();
    std::set<GridPos> seen_hero{hero};
    Random walk(3);
    for (int i = 0; i < 400; ++i) {
        if (!screen->step(GameConfig::CARDINAL_DIRECTIONS[walk.index(4)]))
            continue;
        const GridPos at = screen->hero_pos();
        for (int64_t dy = -2; dy <= 2; ++dy) {
            for (int64_t dx = -2; dx <= 2; ++dx) {
                const GridPos p{at.x + dx, at.y + dy};
                if (MapViewFloor::in_grid(p)) {
                    ASSERT_TRUE(screen->is_revealed(p));
                }
            }
        }
        // Equality is allowed because walking back over known ground uncovers nothing.
        EXPECT_GE(screen->revealed_count(), last);
        last = screen->revealed_count();
        seen_hero.insert(at);
    }
    // Makes sure that the random walk really got about; a hero stuck near his start would pass the
    // checks in the loop without proving much.
    EXPECT_GT(seen_hero.size(), 10u);
    EXPECT_GT(screen->revealed_count(), around);
}

TEST_F(MapViewScreenTest, APressStepsOnceAndAHeldDirectionRepeats) {
    // One index picks both the action and the direction, so this order must match
    // CARDINAL_DIRECTIONS.
    const Action actions[] = {Action::UI_UP, Action::UI_DOWN, Action::UI_LEFT, Action::UI_RIGHT};
    // A floor whose first cell has four cells of floor in a row one way.
    size_t way = 4;
    for (uint64_t seed = 0; way == 4 && seed < 100; ++seed) {
        start(seed);
        for (size_t i = 0; i < 4 && way == 4; ++i) {
            GridPos p = screen->hero_pos();
            bool open = true;
            // The test walks three cells. The fourth must be open too, or a wall could stop the
            // hero at the end and hide a repeat that went on after the release.
            for (int n = 0; n < 4; ++n) {
                p = p + GameConfig::CARDINAL_DIRECTIONS[i];
                open = open && screen->floor().is_walkable(p);
            }
            if (open)
                way = i;
        }
    }
    ASSERT_LT(way, 4u);
    const GridPos d = GameConfig::CARDINAL_DIRECTIONS[way];
    const GridPos first = screen->hero_pos();
    // Rounds to whole frames of 1/60 s: 0.1 gives 6, 0.11 gives 7 and 0.2 gives 12. Counted from
    // the press, the checks fall after 1, 7, 14 and 26 frames, or about 0.02, 0.12, 0.23 and 0.43
    // s, clear of the repeats due at 0.2 and 0.4 s.
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            screen->update(1.0 / 60);
    };
    // The held state and the press event reach the screen by separate paths. Setting both before
    // the first frame shows that they do not add up to two steps.
    host.held.set_action(actions[way], true);
    screen->handle_input(InputEvent::action_press(actions[way]));
    run(1.0 / 60);
    EXPECT_EQ(screen->hero_pos(), first + d) << "one press is one step, not two";
    screen->handle_input(InputEvent::action_press(actions[way], true));  // key repeat: ignored
    EXPECT_EQ(screen->hero_pos(), first + d);
    // Held on, he steps again every repeat delay (0.2 s).
    run(0.1);
    EXPECT_EQ(screen->hero_pos(), first + d);
    run(0.11);
    EXPECT_EQ(screen->hero_pos(), first + d + d);
    run(0.2);
    EXPECT_EQ(screen->hero_pos(), first + d + d + d);
    host.held.set_action(actions[way], false);
    screen->handle_input(InputEvent::action_release(actions[way]));
    // A full second would fit five repeat delays, so a direction still held would show.
    run(1.0);
    EXPECT_EQ(screen->hero_pos(), first + d + d + d) << "let go, he stops";
    // Diagonals and the act key do nothing here.
    for (Action a : {Action::UI_UP_LEFT, Action::UI_DOWN_RIGHT, Action::UI_ACTION})
        screen->handle_input(InputEvent::action_press(a));
    EXPECT_EQ(screen->hero_pos(), first + d + d + d);
}

TEST_F(MapViewScreenTest, FourArrowsOfItsOwnHoldTheDirectionsAndNothingLeadsAway) {
    start(5);
    // Stops here on a wrong count, since the loop below indexes four buttons.
    ASSERT_EQ(host.buttons.size(), 4u);
    const Action actions[] = {Action::UI_UP, Action::UI_DOWN, Action::UI_LEFT, Action::UI_RIGHT};
    const char* images[] = {"assets/up.png", "assets/down.png", "assets/left.png",
                            "assets/right.png"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.buttons[i]->action, actions[i]);
        ASSERT_TRUE(host.buttons[i]->texture);
        EXPECT_EQ(host.buttons[i]->texture->name, images[i]);
        const Rect r = host.buttons[i]->rect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, 1152);
        EXPECT_LE(r.y + r.h, 608);
    }
    for (InputEvent e : {InputEvent::key_down(Key::ESCAPE), InputEvent::key_down(Key::ENTER),
                         InputEvent::action_press(Action::UI_ACTION)})
        screen->handle_input(e);
    // Two seconds of frames, so that a delayed screen change or save would show as well.
    for (int i = 0; i < 120; ++i)
        screen->update(1.0 / 60);
    EXPECT_TRUE(host.switched_to.empty());
    EXPECT_TRUE(host.data.files.empty()) << "the map view saves nothing";
}

TEST_F(MapViewScreenTest, DrawsOnlyWhatIsRevealedAtItsCellSize) {
    start(9);
    RecordingCanvas canvas;
    screen->draw(canvas);
    size_t cells = 0;
    for (const DrawOp& op : canvas.ops) {
        if (op.kind != DrawOp::TEXTURE_RECT)
            continue;
        // At 30 units a cell the whole grid takes 1080 by 600, which fits the 1152 by 608 view.
        EXPECT_EQ(op.rect.w, 30);
        EXPECT_EQ(op.rect.h, 30);
        ++cells;
    }
    // Each revealed cell once, the stairs and temple if in sight, and the hero.
    const MapViewFloor& floor = screen->floor();
    // Stairs, temple and hero are drawn over their floor cell, so each adds a second texture
    // there. With 25 cells revealed and just the stairs in sight, 27 are expected.
    const size_t extras = (screen->is_revealed(floor.stairs_pos) ? 1 : 0) +
                          (screen->is_revealed(floor.temple_pos) ? 1 : 0) + 1;
    EXPECT_EQ(cells, static_cast<size_t>(screen->revealed_count()) + extras);
    EXPECT_EQ(canvas.count(DrawOp::TEXTURE_RECT, "assets/hero-3.png"), 1u);

    nlohmann::json out;
    screen->dump_state(out);
    const auto& dump = out["map_view"];
    EXPECT_EQ(dump["grid"], nlohmann::json::array({36, 20}));
    EXPECT_EQ(dump["cell_size"], 30);
    EXPECT_EQ(dump["revealed_count"], screen->revealed_count());
    ASSERT_EQ(dump["rows"].size(), 20u);
    // Rows are indexed by y first, then x. The marks are checked whether or not their cells are
    // revealed, so the dump shows them even where the drawing does not.
    EXPECT_EQ(dump["rows"][floor.stairs_pos.y].get<std::string>()[floor.stairs_pos.x], '>');
    EXPECT_EQ(dump["rows"][floor.temple_pos.y].get<std::string>()[floor.temple_pos.x], 'T');
}

}  // namespace
