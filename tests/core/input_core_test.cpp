/*
 * Feeds an InputCore by hand with keys, fingers, mouse, pad and script holds, then checks two
 * results: the events queued in pending() and the actions that input() reports as pressed. The
 * queue keeps its events until a test clears it, so tests clear it before the phase they want to
 * look at. Every core is local to one test or one loop pass, so no hold carries over.
 */
#include "platform/input_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// Polls every action by its number, so the Action values must run from 0 to ACTION_COUNT - 1.
// Comparing the whole set also catches an action held by mistake.
std::set<Action> held(const InputCore& core) {
    std::set<Action> out;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (core.input().is_action_pressed(static_cast<Action>(i)))
            out.insert(static_cast<Action>(i));
    }
    return out;
}

size_t count(const std::vector<InputEvent>& events, InputType type, Action action) {
    size_t n = 0;
    for (const InputEvent& e : events)
        n += e.type == type && e.action == action ? 1 : 0;
    return n;
}

// key_down takes the address of a binding. At namespace scope these outlive every core, so the
// pointer stays good however long a key is held.
constexpr KeyBinding ENTER{7, Action::UI_ACTION, false};
constexpr KeyBinding UP{1, Action::UI_UP, true};
constexpr KeyBinding LEFT{2, Action::UI_LEFT, true};

// One way of holding "ui_action" and of letting it go again.
struct Source {
    const char* name;
    std::function<void(InputCore&)> hold;
    // Must name the same key, finger number or button as hold, or the hold stays.
    std::function<void(InputCore&)> let_go;
};

const Vec2 ON_BUTTON{10.0, 10.0};

// The two finger entries use different numbers, 4 and 5, so both can be down at once. Fingers and
// mouse reach the action through a position, so set_buttons has to come before their hold; the
// others name the action or its binding directly.
std::vector<Source> sources() {
    return {
        {"key", [](InputCore& c) { c.key_down(&ENTER, false, InputEvent::key_down(Key::ENTER)); },
         [](InputCore& c) { c.key_up(ENTER.key, InputEvent::key_up(Key::ENTER)); }},
        {"finger", [](InputCore& c) { c.finger_down(4, ON_BUTTON); },
         [](InputCore& c) { c.finger_up(4, ON_BUTTON); }},
        {"cancelled finger", [](InputCore& c) { c.finger_down(5, ON_BUTTON); },
         [](InputCore& c) { c.finger_cancel(5); }},
        {"mouse", [](InputCore& c) { c.mouse_button(true, MouseButton::LEFT, ON_BUTTON); },
         [](InputCore& c) { c.mouse_button(false, MouseButton::LEFT, ON_BUTTON); }},
        {"pad", [](InputCore& c) { c.pad_hold(0, Action::UI_ACTION, true); },
         [](InputCore& c) { c.pad_hold(0, Action::UI_ACTION, false); }},
        {"script", [](InputCore& c) { c.hold(Action::UI_ACTION); },
         [](InputCore& c) { c.release(Action::UI_ACTION); }},
    };
}

}  // namespace

TEST(InputCoreTest, EverySourceHoldsOneActionWhichTheLastToLetGoReleases) {
    auto image = std::make_shared<TextureData>();
    image->width = 48;
    image->height = 48;
    TouchButton button;
    button.texture = image;
    button.action = Action::UI_ACTION;
    std::vector<TouchButton*> buttons{&button};

    const std::vector<Source> all = sources();
    // Each pass leaves another source for the end. With last = 2, sources 0, 1, 3, 4 and 5 let go
    // first and the cancelled finger must bring the release.
    for (size_t last = 0; last < all.size(); ++last) {
        SCOPED_TRACE(all[last].name);
        InputCore core;
        core.set_buttons(&buttons);
        for (const Source& source : all)
            source.hold(core);
        EXPECT_EQ(count(core.pending(), InputType::ACTION_PRESS, Action::UI_ACTION), 1u);
        core.pending().clear();
        for (size_t i = 0; i < all.size(); ++i) {
            if (i != last)
                all[i].let_go(core);
        }
        EXPECT_EQ(count(core.pending(), InputType::ACTION_RELEASE, Action::UI_ACTION), 0u);
        EXPECT_EQ(held(core), std::set<Action>{Action::UI_ACTION});
        all[last].let_go(core);
        EXPECT_EQ(count(core.pending(), InputType::ACTION_RELEASE, Action::UI_ACTION), 1u);
        EXPECT_TRUE(held(core).empty());
    }
}

// A finger the system takes back lets go of its hold after telling the screens so, and brings
// no left release: nothing acts as on a tap. A finger not down is no cancel.
TEST(InputCoreTest, ACancelledFingerLetsGoWithoutARelease) {
    auto image = std::make_shared<TextureData>();
    image->width = 48;
    image->height = 48;
    TouchButton button;
    button.texture = image;
    button.action = Action::UI_ACTION;
    std::vector<TouchButton*> buttons{&button};
    InputCore core;
    core.set_buttons(&buttons);
    core.finger_down(3, ON_BUTTON);
    // Drops what the touch itself queued, so the list compared below holds just the cancel's
    // events, in order.
    core.pending().clear();
    core.finger_cancel(3);
    std::vector<InputType> types;
    for (const InputEvent& e : core.pending())
        types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<InputType>{InputType::TOUCH_CANCEL, InputType::ACTION_RELEASE}));
    EXPECT_TRUE(held(core).empty());
    core.pending().clear();
    core.finger_cancel(3);
    core.finger_up(3, ON_BUTTON);
    EXPECT_TRUE(core.pending().empty());
}

TEST(InputCoreTest, EachSourceCombinesOnlyItsOwnDirections) {
    InputCore core;
    core.key_down(&UP, false, InputEvent::key_down(Key::OTHER));
    core.begin_stroke();
    core.dpad(LEFT_BIT, true);
    EXPECT_EQ(held(core), (std::set<Action>{Action::UI_UP, Action::UI_LEFT}));

    core.key_down(&LEFT, false, InputEvent::key_down(Key::OTHER));
    core.begin_stroke();
    // Key UP and LEFT merge into UI_UP_LEFT, the d-pad's LEFT stays by itself, and the stick at
    // 0.9 on both axes gives UI_DOWN_RIGHT: three sources, three separate actions.
    core.stick(stick_directions(0.9, 0.9, 0.5));
    EXPECT_EQ(held(core),
              (std::set<Action>{Action::UI_UP_LEFT, Action::UI_LEFT, Action::UI_DOWN_RIGHT}));

    // The pads going away leave the keys' diagonal held.
    core.pad_removed();
    EXPECT_EQ(held(core), std::set<Action>{Action::UI_UP_LEFT});
}

TEST(InputCoreTest, APadButtonPastTheLastItKeepsHoldsNothing) {
    InputCore core;
    // Button 31 is the highest that holds; 32 is the first to be ignored.
    core.pad_hold(31, Action::UI_FLEE, true);
    core.pad_hold(32, Action::UI_SPELLS, true);
    core.pad_hold(4000, Action::UI_PAUSE, true);
    EXPECT_EQ(held(core), std::set<Action>{Action::UI_FLEE});
    core.pad_removed();
    EXPECT_TRUE(held(core).empty());
}

// A finger on the screen tells the hints that the device has a touch screen; the mouse does not.
TEST(InputCoreTest, AFingerRevealsTheTouchScreen) {
    InputCore core;
    EXPECT_FALSE(core.input().touch_screen());
    core.mouse_button(true, MouseButton::LEFT, {10, 10});
    core.mouse_button(false, MouseButton::LEFT, {10, 10});
    EXPECT_FALSE(core.input().touch_screen());
    // No buttons are set here, so touching bare screen is enough.
    core.finger_down(1, {10, 10});
    EXPECT_TRUE(core.input().touch_screen());
}
