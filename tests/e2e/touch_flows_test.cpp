// A game played by touch alone: the slot button, the direction pad, the menu button and a tap on
// a menu option.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow_support.h"

using nlohmann::json;

namespace {

struct PadButton {
    const char* name;
    std::string centre;  // "X Y" in view pixels
    Cell offset;
};

const std::vector<PadButton> PAD = {
    {"up", "1016 436", {0, -1}},
    {"down", "1016 540", {0, 1}},
    {"left", "964 488", {-1, 0}},
    {"right", "1068 488", {1, 0}},
};
const std::string MENU_BUTTON = "1116 36";
const std::string RESUME_OPTION = "576 224";
const std::string SPELLS_BUTTON = "1040 404";
const std::string ACT_BUTTON = "1040 352";

bool is_free(const json& state, Cell cell) {
    bool walkable = false;
    for (const json& pair : state["game"]["floor"]["walkable_tiles"])
        walkable = walkable || cell_of(pair) == cell;
    for (const Cell& m : monster_cells(state))
        walkable = walkable && !(m == cell);
    return walkable;
}

// A finger down on the point, held for `seconds`, then lifted.
std::vector<std::string> tap(const std::string& point, double seconds = 0.05) {
    return {"touch " + point, "wait " + std::to_string(seconds), "untouch " + point, "frames 1"};
}

}  // namespace

TEST(TouchFlowTest, PadMenuButtonAndMenuOptionByTouchAlone) {
    TempFolder folder;
    FlowGame game(7, folder.file("data"));
    game.send_all(tap("576 250"));
    json state = game.dump();
    ASSERT_EQ(state["screen"], "game");
    ASSERT_TRUE(state["game"]["overlays"]["touch_controls"]["visible"]);

    // Each free way from the start: one step there and one back, each a short press (the first
    // move is at once, the next would come 0.4 s later).
    int walked = 0;
    for (const PadButton& go : PAD) {
        const Cell from = hero_cell(state);
        if (!is_free(state, {from.x + go.offset.x, from.y + go.offset.y}))
            continue;
        SCOPED_TRACE(go.name);
        game.send_all(tap(go.centre, 0.2));
        game.send("wait 1");
        json there = game.dump();
        ASSERT_FALSE(in_fight(there));
        EXPECT_EQ(hero_cell(there), (Cell{from.x + go.offset.x, from.y + go.offset.y}));
        const PadButton& back = *std::find_if(PAD.begin(), PAD.end(), [&](const PadButton& b) {
            return b.offset == Cell{-go.offset.x, -go.offset.y};
        });
        game.send_all(tap(back.centre, 0.2));
        game.send("wait 0.5");
        state = game.dump();
        ASSERT_FALSE(in_fight(state));
        EXPECT_EQ(hero_cell(state), from);
        ++walked;
    }
    EXPECT_GE(walked, 1);
    const std::string pad_shot = shot_path(folder, "touch-walk.png");
    game.send("screenshot " + pad_shot);

    // One tap, one toggle: a second would close the menu it opened.
    game.send_all(tap(MENU_BUTTON));
    const std::string menu_shot = shot_path(folder, "touch-menu.png");
    game.send("screenshot " + menu_shot);
    json paused = game.dump();
    EXPECT_TRUE(paused["game"]["overlays"]["pause_menu"]["open"]);
    game.send("wait 1");
    EXPECT_TRUE(game.dump()["game"]["overlays"]["pause_menu"]["open"]);

    game.send_all(tap(RESUME_OPTION));
    json resumed = game.dump();
    EXPECT_FALSE(resumed["game"]["overlays"]["pause_menu"]["open"]);
    EXPECT_FALSE(resumed["game"]["overlays"]["spell_menu"]["open"]);
    EXPECT_EQ(hero_cell(resumed), hero_cell(paused));

    // The spells button, then a tap beside the spell menu's buttons closes it.
    game.send_all(tap(SPELLS_BUTTON));
    EXPECT_TRUE(game.dump()["game"]["overlays"]["spell_menu"]["open"]);
    game.send_all(tap("576 20"));
    json closed = game.dump();
    EXPECT_FALSE(closed["game"]["overlays"]["spell_menu"]["open"]);
    EXPECT_TRUE(closed["game"]["overlays"]["touch_controls"]["visible"]);

    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(is_view_png(pad_shot));
    EXPECT_TRUE(is_view_png(menu_shot));
}

// A press and its release that arrive between two frames (a quick key tap, a click on the pad)
// still take one step, and only one.
TEST(TouchFlowTest, ATapBetweenTwoFramesTakesOneStep) {
    TempFolder folder;
    FlowGame game(7, folder.file("data"));
    json state = game.start();
    struct Way {
        const char* key;
        std::string pad;
        Cell offset;
    };
    const Way ways[] = {{"Right", "1092 512", {1, 0}},
                        {"Left", "988 512", {-1, 0}},
                        {"Down", "1040 564", {0, 1}},
                        {"Up", "1040 460", {0, -1}}};
    int tried = 0;
    for (const Way& way : ways) {
        const Way* back = nullptr;
        for (const Way& other : ways) {
            if (other.offset == Cell{-way.offset.x, -way.offset.y})
                back = &other;
        }
        Cell from = hero_cell(state);
        if (!is_free(state, {from.x + way.offset.x, from.y + way.offset.y}))
            continue;
        SCOPED_TRACE(way.key);
        // The key, down and up before the next frame.
        game.send_all(
            {std::string("keydown ") + way.key, std::string("keyup ") + way.key, "wait 1"});
        state = game.dump();
        ASSERT_FALSE(in_fight(state));
        EXPECT_EQ(hero_cell(state), (Cell{from.x + way.offset.x, from.y + way.offset.y}));
        // The pad's button, pressed and released by the mouse before the next frame.
        from = hero_cell(state);
        game.send_all({"press " + back->pad, "unpress " + back->pad, "wait 1"});
        state = game.dump();
        ASSERT_FALSE(in_fight(state));
        EXPECT_EQ(hero_cell(state), (Cell{from.x + back->offset.x, from.y + back->offset.y}));
        ++tried;
    }
    EXPECT_GE(tried, 1);
    EXPECT_EQ(game.quit(), 0);
}

TEST(TouchFlowTest, ActTappedOnTheStairsGoesDownOneLevel) {
    TempFolder folder;
    FlowGame game(12, folder.file("data"));
    json start = game.start();
    const Cell stairs = cell_of(start["game"]["floor"]["stairs_pos"]);
    json on_stairs = game.walk([stairs](const json&) { return std::optional<Cell>(stairs); });
    ASSERT_EQ(hero_cell(on_stairs), stairs);
    // The button says what it will do, and the row said how on arrival.
    game.send("frames 1");
    json ready = game.dump();
    EXPECT_EQ(ready["game"]["overlays"]["touch_controls"]["action_label"], "DESCEND");
    game.send("screenshot " + shot_path(folder, "act-descend.png"));
    game.send_all(tap(ACT_BUTTON));
    json below = game.dump();
    EXPECT_EQ(below["game"]["player"]["dungeon_level"], 2);
    EXPECT_EQ(game.quit(), 0);
}

// Disabled while the game routes both halves of one tap on ACT: the finger's action release opens
// the chest prompt and the same tap's left release, inside OPEN CHEST, then opens the chest.
TEST(TouchFlowTest, ActTappedOnAChestOnlyAsks) {
    TempFolder folder;
    FlowGame game(13, folder.file("data"));
    game.start();
    json at_chest = game.walk([](const json& s) { return nearest(s, chest_cells); });
    ASSERT_FALSE(in_fight(at_chest));
    game.send("frames 1");
    EXPECT_EQ(game.dump()["game"]["overlays"]["touch_controls"]["action_label"], "OPEN");
    game.send("screenshot " + shot_path(folder, "act-open.png"));
    game.send_all(tap(ACT_BUTTON));
    json prompt = game.dump();
    EXPECT_TRUE(prompt["game"]["overlays"]["chest_popup"]["open"]);
    EXPECT_EQ(chest_cells(prompt), chest_cells(at_chest));
    // A held Down moves the selection once; its auto-repeats leave it there.
    game.send_all({"keydown Down", "frames 1", "keyrepeat Down", "frames 1", "keyrepeat Down",
                   "frames 1", "keyrepeat Down", "frames 1"});
    EXPECT_EQ(game.dump()["game"]["overlays"]["chest_popup"]["selected_index"], 1);
    game.send_all({"keyup Down", "frames 1", "keydown Down", "frames 1", "keyup Down", "frames 1"});
    json flipped = game.dump();
    EXPECT_EQ(flipped["game"]["overlays"]["chest_popup"]["selected_index"], 0);
    EXPECT_EQ(hero_cell(flipped), hero_cell(at_chest));
    EXPECT_EQ(game.quit(), 0);
}
