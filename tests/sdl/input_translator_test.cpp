/*
 * Drives InputTranslator with key, mouse, touch and gamepad input and checks two outputs: the
 * actions that input() reports as held, and the events queued in pending(). Input goes in either
 * through direct calls such as key_down() and finger_down(), whose positions are view pixels, or
 * through handle() with hand-built SDL events, whose touch positions need set_fit() first to
 * become view pixels. The queue keeps growing until a test clears it, so tests that count events
 * after some setup clear it just before the step they measure. No translator is shared between
 * tests, and the table-driven ones build a new one for each case.
 */
#include "platform/sdl/input_translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Collects the whole held set instead of asking about one action, so a comparison also catches an
// action that should not be held. An up-left diagonal, for example, must give {UI_UP_LEFT} alone,
// without UI_UP or UI_LEFT beside it. The cast relies on the actions being numbered from 0 up to
// ACTION_COUNT without gaps.
std::set<Action> held(const InputTranslator& t) {
    std::set<Action> out;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (t.input().is_action_pressed(static_cast<Action>(i)))
            out.insert(static_cast<Action>(i));
    }
    return out;
}

// The result is unsigned, so differences between two counts are unsigned too.
size_t count(const std::vector<InputEvent>& events, InputType type) {
    size_t n = 0;
    for (const auto& e : events)
        n += e.type == type ? 1 : 0;
    return n;
}

// SDL gives touch positions as fractions of the window from 0 to 1, so x and y are not pixels
// here. The finger id is the same on each call, which lets a finger-up event end the touch that an
// earlier finger-down began.
SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL also reports a touch as a mouse event and marks it with SDL_TOUCH_MOUSEID in `which`; that
// mark is the way to tell the copy from a real click. The fixed position 10, 10 matches none of
// the touched points, so a copy that got through could not pass for the finger's own event.
SDL_Event touch_mouse(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 10;
    return e;
}

}  // namespace

TEST(InputTranslatorTest, KeysHoldTheirActions) {
    // `mod` matters for presses alone: key_up() is called without it.
    struct Step {
        bool down;
        SDL_Keycode key;
        Uint16 mod = 0;
    };
    // `held` is the state after the last step; what was held between steps is checked only through
    // the balance of presses and releases.
    struct Case {
        std::string name;
        std::vector<Step> steps;
        std::set<Action> held;
    };
    using A = Action;
    // The rows with several steps pin down how directions combine. Up then Left becomes
    // UI_UP_LEFT, and letting Up go leaves UI_LEFT, since Left is still down. Up with Down holds
    // nothing, though both keys are down. Two keys bound to one action keep it held until the
    // second goes, so key 8 on the keypad still holds UI_UP after the arrow is released.
    const std::vector<Case> cases = {
        {"arrow", {{true, SDLK_UP}}, {A::UI_UP}},
        {"two arrows at right angles", {{true, SDLK_UP}, {true, SDLK_LEFT}}, {A::UI_UP_LEFT}},
        {"down and right", {{true, SDLK_RIGHT}, {true, SDLK_DOWN}}, {A::UI_DOWN_RIGHT}},
        {"diagonal back to straight",
         {{true, SDLK_UP}, {true, SDLK_LEFT}, {false, SDLK_UP}},
         {A::UI_LEFT}},
        {"opposite arrows cancel", {{true, SDLK_UP}, {true, SDLK_DOWN}}, {}},
        {"arrow let go", {{true, SDLK_UP}, {false, SDLK_UP}}, {}},
        {"keypad 7", {{true, SDLK_KP_7}}, {A::UI_UP_LEFT}},
        {"keypad 3", {{true, SDLK_KP_3}}, {A::UI_DOWN_RIGHT}},
        {"keypad 8", {{true, SDLK_KP_8}}, {A::UI_UP}},
        {"keypad 5 is unbound", {{true, SDLK_KP_5}}, {}},
        {"h", {{true, SDLK_h}}, {A::UI_LEFT}},
        {"j", {{true, SDLK_j}}, {A::UI_DOWN}},
        {"k", {{true, SDLK_k}}, {A::UI_UP}},
        {"l", {{true, SDLK_l}}, {A::UI_RIGHT}},
        {"y", {{true, SDLK_y}}, {A::UI_UP_LEFT}},
        {"u", {{true, SDLK_u}}, {A::UI_UP_RIGHT}},
        {"b", {{true, SDLK_b}}, {A::UI_DOWN_LEFT}},
        {"n", {{true, SDLK_n}}, {A::UI_DOWN_RIGHT}},
        {"Enter", {{true, SDLK_RETURN}}, {A::UI_ACTION}},
        {"keypad Enter", {{true, SDLK_KP_ENTER}}, {A::UI_ACTION}},
        {"E", {{true, SDLK_e}}, {A::UI_ACTION}},
        {"Alt+Enter is fullscreen, not an action", {{true, SDLK_RETURN, KMOD_LALT}}, {}},
        {"S", {{true, SDLK_s}}, {A::UI_SPELLS}},
        {"F", {{true, SDLK_f}}, {A::UI_FLEE}},
        {"Space", {{true, SDLK_SPACE}}, {}},
        {"Escape", {{true, SDLK_ESCAPE}}, {A::UI_PAUSE}},
        {"M", {{true, SDLK_m}}, {A::UI_MUTE}},
        {"minus", {{true, SDLK_MINUS}}, {A::UI_VOLUME_DOWN}},
        {"keypad minus", {{true, SDLK_KP_MINUS}}, {A::UI_VOLUME_DOWN}},
        {"equals", {{true, SDLK_EQUALS}}, {A::UI_VOLUME_UP}},
        {"keypad plus", {{true, SDLK_KP_PLUS}}, {A::UI_VOLUME_UP}},
        {"two keys, one action: held until both go",
         {{true, SDLK_UP}, {true, SDLK_KP_8}, {false, SDLK_UP}},
         {A::UI_UP}},
        {"key and letter both let go",
         {{true, SDLK_k}, {true, SDLK_KP_8}, {false, SDLK_k}, {false, SDLK_KP_8}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputTranslator t;
        for (const Step& s : c.steps) {
            if (s.down)
                t.key_down(s.key, false, s.mod);
            else
                t.key_up(s.key);
        }
        EXPECT_EQ(held(t), c.held);
        // Every physical key also arrives as itself.
        auto& events = t.pending();
        // Key events do not depend on bindings or on what ends up held: Up with Down holds nothing
        // but still gives two KEY_DOWN events for its two steps, and the unbound keypad 5 gives
        // one.
        EXPECT_EQ(count(events, InputType::KEY_DOWN) + count(events, InputType::KEY_UP),
                  c.steps.size());
        // Presses and releases pair up with what is left held.
        EXPECT_EQ(count(events, InputType::ACTION_PRESS) - count(events, InputType::ACTION_RELEASE),
                  c.held.size());
    }
}

TEST(InputTranslatorTest, PhysicalKeysTheGameReadsArriveByName) {
    // Different SDL keys may share a name: left Shift and right Ctrl are both Key::MODIFIER. A key
    // without a name of its own, such as Q, still arrives, as Key::OTHER.
    const std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_ESCAPE, Key::ESCAPE},
        {SDLK_s, Key::S},
        {SDLK_SPACE, Key::SPACE},
        {SDLK_RETURN, Key::ENTER},
        {SDLK_KP_ENTER, Key::KP_ENTER},
        {SDLK_y, Key::Y},
        {SDLK_n, Key::N},
        {SDLK_f, Key::F},
        {SDLK_e, Key::E},
        {SDLK_F11, Key::F11},
        {SDLK_PAGEUP, Key::PAGE_UP},
        {SDLK_PAGEDOWN, Key::PAGE_DOWN},
        {SDLK_HOME, Key::HOME},
        {SDLK_END, Key::END},
        {SDLK_LSHIFT, Key::MODIFIER},
        {SDLK_RCTRL, Key::MODIFIER},
        {SDLK_q, Key::OTHER},
    };
    for (auto [sdl, key] : keys) {
        InputTranslator t;
        // Sent as a repeat without a first press, to show that the flag is carried through to the
        // key event and that the event still counts as a key-down of this key.
        t.key_down(sdl, true);
        t.key_up(sdl);
        ASSERT_GE(t.pending().size(), 2U);
        // Searched by type, not by index, because a bound key such as S also queues action events
        // around its key events, while Space queues none.
        auto down = std::find_if(t.pending().begin(), t.pending().end(),
                                 [](const InputEvent& e) { return e.type == InputType::KEY_DOWN; });
        // An assertion that stops the test, since the iterator is dereferenced next.
        ASSERT_NE(down, t.pending().end());
        EXPECT_TRUE(down->is_key_down(key));
        EXPECT_TRUE(down->repeat);
        auto up = std::find_if(t.pending().begin(), t.pending().end(),
                               [](const InputEvent& e) { return e.type == InputType::KEY_UP; });
        ASSERT_NE(up, t.pending().end());
        EXPECT_TRUE(up->is_key_up(key));
    }
}

TEST(InputTranslatorTest, RepeatsAndFullscreenToggles) {
    InputTranslator t;
    t.key_down(SDLK_LEFT, false);
    t.key_down(SDLK_LEFT, true);
    auto& events = t.pending();
    // An auto-repeat of a bound key queues another ACTION_PRESS, so the number of presses is not
    // the number of times the key went down.
    ASSERT_EQ(count(events, InputType::ACTION_PRESS), 2U);
    EXPECT_TRUE(events.back().repeat);
    EXPECT_FALSE(events.back().is_action_press(Action::UI_LEFT));
    EXPECT_FALSE(t.take_fullscreen_toggle());
    t.key_down(SDLK_F11, false);
    // Taking the toggle also clears it, so one F11 press switches fullscreen once however often
    // the flag is asked for; the second call must give false.
    EXPECT_TRUE(t.take_fullscreen_toggle());
    EXPECT_FALSE(t.take_fullscreen_toggle());
    // The right Alt with the keypad's Enter counts like the left Alt with Return, which the table
    // of held keys covers.
    t.key_down(SDLK_KP_ENTER, false, KMOD_RALT);
    EXPECT_TRUE(t.take_fullscreen_toggle());
}

TEST(InputTranslatorTest, FocusLossReleasesEverythingHeld) {
    TouchButton pad;
    // The texture's size gives the button its extent, so even a button that is never drawn needs
    // one before a finger can land on it.
    pad.texture = std::make_shared<TextureData>();
    pad.texture->width = 48;
    pad.texture->height = 48;
    pad.action = Action::UI_DOWN;
    std::vector<TouchButton*> buttons{&pad};
    InputTranslator t;
    t.set_buttons(&buttons);
    t.key_down(SDLK_UP, false);
    t.key_down(SDLK_RETURN, false);
    t.hold(Action::UI_RIGHT);
    t.finger_down(1, {10, 10});
    // Drops the presses queued so far, so that what follows holds only what the focus loss caused.
    t.pending().clear();

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(t.handle(lost));
    EXPECT_TRUE(held(t).empty());
    auto& events = t.pending();
    // One release for each source: UI_UP and UI_ACTION from the keys, UI_RIGHT from hold(), and
    // UI_DOWN from the finger on the button.
    EXPECT_EQ(count(events, InputType::ACTION_RELEASE), 4U);
    // First, so that the releases after it are known to be let go, not released by the player.
    EXPECT_EQ(events.front().type, InputType::FOCUS_LOST);

    // Keys and fingers let go afterwards release nothing twice.
    t.pending().clear();
    // The key and the finger were already let go by the focus loss, so their late releases must
    // find nothing to end; a second release would upset the pairing of presses and releases.
    t.key_up(SDLK_UP);
    t.finger_up(1, {10, 10});
    EXPECT_EQ(count(t.pending(), InputType::ACTION_RELEASE), 0U);
    EXPECT_EQ(count(t.pending(), InputType::MOUSE_RELEASE), 0U);
    // And a fresh press works again.
    t.key_down(SDLK_UP, false);
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_UP});
}

TEST(InputTranslatorTest, TouchesArriveOnceAndHoldTheirButton) {
    TouchButton up_left, hidden, spells;
    for (TouchButton* b : {&up_left, &hidden, &spells}) {
        b->texture = std::make_shared<TextureData>();
        b->texture->width = 48;
        b->texture->height = 48;
    }
    // Covers x 964 to 1012 and y 436 to 484, so the touch at 980, 450 lands on it. The points
    // 1030, 450 and 960, 400 likewise fall within the other two buttons, so those cases hold
    // nothing because of the button's state and not because of a miss.
    up_left.position = {964, 436};
    up_left.action = Action::UI_UP_LEFT;
    hidden.position = {1016, 436};
    hidden.action = Action::UI_UP;
    hidden.visible = false;
    spells.position = {944, 380};  // shows its image, holds nothing
    std::vector<TouchButton*> buttons{&up_left, &hidden, &spells};

    struct Case {
        std::string name;
        Vec2 point;
        std::set<Action> held;
    };
    const std::vector<Case> cases = {
        {"on a pad button", {980, 450}, {Action::UI_UP_LEFT}},
        {"on a hidden button", {1030, 450}, {}},
        {"on a button without an action", {960, 400}, {}},
        {"on the floor", {100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputTranslator t;
        t.set_buttons(&buttons);
        // A 2304 x 1216 window shows the view at twice its size.
        t.set_fit(ViewFit::compute({2304, 1216}, {2304, 1216}), {2304, 1216});
        // Turns a view point into SDL's window fraction: x 980 is window pixel 1960, and 1960 /
        // 2304 is about 0.851. The translator has to undo both steps to get back to 980, and float
        // rounding on the way is why positions are compared within 0.01.
        float fx = float(c.point.x * 2 / 2304);
        float fy = float(c.point.y * 2 / 1216);
        t.handle(finger(SDL_FINGERDOWN, fx, fy));
        t.handle(touch_mouse(SDL_MOUSEBUTTONDOWN));  // SDL's copy of the touch
        EXPECT_EQ(held(t), c.held);
        t.handle(finger(SDL_FINGERUP, fx, fy));
        t.handle(touch_mouse(SDL_MOUSEBUTTONUP));
        EXPECT_TRUE(held(t).empty());

        auto& events = t.pending();
        // Exactly one press, although the finger event and SDL's mouse copy both went in; if the
        // copy were not dropped, a single tap would click twice.
        ASSERT_EQ(count(events, InputType::MOUSE_PRESS), 1U);
        ASSERT_EQ(count(events, InputType::MOUSE_RELEASE), 1U);
        // Either 0 or 1: a touch that hits no usable button is still a pointer press, just without
        // an action.
        EXPECT_EQ(count(events, InputType::ACTION_PRESS), c.held.size());
        EXPECT_EQ(count(events, InputType::ACTION_RELEASE), c.held.size());
        for (const auto& e : events) {
            if (e.type == InputType::MOUSE_PRESS || e.type == InputType::MOUSE_RELEASE) {
                EXPECT_NEAR(e.position.x, c.point.x, 0.01);
                EXPECT_NEAR(e.position.y, c.point.y, 0.01);
                EXPECT_EQ(e.button, MouseButton::LEFT);
            }
        }
    }
}

TEST(InputTranslatorTest, FingerSlidingAcrossThePadFollowsAndDragsInViewPixels) {
    TouchButton left, right;
    for (TouchButton* b : {&left, &right}) {
        b->texture = std::make_shared<TextureData>();
        b->texture->width = 48;
        b->texture->height = 48;
    }
    left.position = {0, 0};
    left.action = Action::UI_LEFT;
    right.position = {100, 0};
    right.action = Action::UI_RIGHT;
    std::vector<TouchButton*> buttons{&left, &right};
    InputTranslator t;
    t.set_buttons(&buttons);
    // The view is 1152 x 608, so this window shows it at a scale of 0.5 and any mix-up of window
    // and view pixels doubles or halves the result.
    t.set_fit(ViewFit::compute({576, 304}, {576, 304}), {576, 304});  // half size
    t.finger_down(5, {10, 10});
    // Direct calls take view pixels, so x 110 is within the right button's 100 to 148; the action
    // moves there without the finger being lifted.
    t.finger_motion(5, {110, 10}, {100, 0});
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_RIGHT});

    SDL_Event motion{};
    motion.type = SDL_FINGERMOTION;
    // Must be the id given to finger_down() above, so that this motion continues the same touch.
    motion.tfinger.fingerId = 5;
    motion.tfinger.x = 0.1F;
    // Half the height is view y 304, far below the 48-pixel buttons. The x of 0.1 is 115.2 and
    // still in the right button's column, so it is the y that makes the button let go.
    motion.tfinger.y = 0.5F;
    motion.tfinger.dy = 0.25F;
    t.pending().clear();
    t.handle(motion);
    ASSERT_EQ(t.pending().size(), 2U);  // the right button lets go, then the drag
    const InputEvent& drag = t.pending().back();
    EXPECT_EQ(drag.type, InputType::TOUCH_DRAG);
    // A movement of 0.25 is 76 window pixels but 152 view pixels; the drag must report the latter
    // so that content follows the finger at any window size.
    EXPECT_NEAR(drag.relative.y, 0.25 * 608, 0.01);
    EXPECT_NEAR(drag.position.x, 0.1 * 1152, 0.01);
}

TEST(InputTranslatorTest, GamepadButtons) {
    InputTranslator t;
    t.pad_button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_A, true);
    // Up and right on the D-pad merge into one diagonal, as the arrow keys do, while the A button
    // is held beside it.
    EXPECT_EQ(held(t), (std::set<Action>{Action::UI_UP_RIGHT, Action::UI_ACTION}));
    t.pending().clear();
    // B is the way back (Escape, naming its own action) and then the flee.
    t.pad_button(SDL_CONTROLLER_BUTTON_B, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_START, true);
    // Two events come from B and one from Start: only B also acts as a key. Its key event is
    // queued before its action, the reverse of a keyboard press, and the shared stroke marks the
    // two as one press.
    ASSERT_EQ(t.pending().size(), 3U);
    EXPECT_TRUE(t.pending()[0].is_key_down(Key::ESCAPE));
    EXPECT_EQ(t.pending()[0].action, Action::UI_FLEE);
    EXPECT_TRUE(t.pending()[1].is_action_press(Action::UI_FLEE));
    EXPECT_EQ(t.pending()[0].stroke, t.pending()[1].stroke);
    EXPECT_TRUE(t.pending()[2].is_action_press(Action::UI_PAUSE));
    t.pad_button(SDL_CONTROLLER_BUTTON_Y, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    // Nothing has been released since the start, so the set still includes the diagonal, A, B and
    // Start.
    EXPECT_EQ(held(t), (std::set<Action>{Action::UI_UP_RIGHT, Action::UI_ACTION, Action::UI_FLEE,
                                         Action::UI_PAUSE, Action::UI_SPELLS,
                                         Action::UI_VOLUME_DOWN, Action::UI_VOLUME_UP}));
    // Close to the end of the axis, which runs from -32768 to 32767. The D-pad still holds up and
    // right, yet UI_LEFT is held as well, so the stick's direction is not merged with the D-pad's
    // or cancelled by it.
    t.pad_stick(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_TRUE(t.input().is_action_pressed(Action::UI_LEFT));
    // Not quite zero, as a resting stick seldom is; a value this small must count as centred and
    // let the direction go.
    t.pad_stick(SDL_CONTROLLER_AXIS_LEFTX, 1000);
    EXPECT_FALSE(t.input().is_action_pressed(Action::UI_LEFT));
}

// One physical press or release is one stroke: its bound action comes first, then the key
// event, both with the same number; the next press is another stroke; auto-repeats stand alone.
TEST(InputTranslatorTest, EventsOfOneKeystrokeShareTheirStroke) {
    InputTranslator t;
    t.key_down(SDLK_RETURN, false);
    t.key_down(SDLK_RETURN, true);
    t.key_up(SDLK_RETURN);
    t.key_down(SDLK_SPACE, false);
    const auto& e = t.pending();
    // Two events for the press, two for the repeat, two for the release, and one for Space, which
    // has no action bound. Stroke 0 is kept for repeats, so code that groups events by stroke must
    // not treat two zeros as the same press.
    ASSERT_EQ(e.size(), 7U);
    EXPECT_TRUE(e[0].is_action_press(Action::UI_ACTION));
    EXPECT_TRUE(e[1].is_key_down(Key::ENTER));
    EXPECT_NE(e[0].stroke, 0U);
    EXPECT_EQ(e[0].stroke, e[1].stroke);
    EXPECT_EQ(e[2].stroke, 0U);  // the repeat's action press
    EXPECT_EQ(e[3].stroke, 0U);  // and its key-down
    EXPECT_TRUE(e[4].is_action_release(Action::UI_ACTION));
    EXPECT_TRUE(e[5].is_key_up(Key::ENTER));
    EXPECT_EQ(e[4].stroke, e[5].stroke);
    EXPECT_NE(e[4].stroke, e[0].stroke);
    EXPECT_TRUE(e[6].is_key_down(Key::SPACE));
    EXPECT_NE(e[6].stroke, e[4].stroke);
}

// The left mouse button on an on-screen button holds its action as a finger does: until the
// release, or until the pointer leaves the button; sliding onto the next button follows it.
TEST(InputTranslatorTest, TheMouseHoldsTheTouchButtonUnderIt) {
    auto button = [](double x, Action action) {
        TouchButton b;
        b.texture = std::make_shared<TextureData>();
        b.texture->width = 48;
        b.texture->height = 48;
        b.position = {x, 0};
        b.action = action;
        return b;
    };
    // The buttons span x 0 to 48 and 100 to 148, leaving a gap between them for the pointer to
    // cross.
    TouchButton left = button(0, Action::UI_LEFT);
    TouchButton right = button(100, Action::UI_RIGHT);
    std::vector<TouchButton*> buttons{&left, &right};
    InputTranslator t;
    t.set_buttons(&buttons);

    t.mouse_button(true, MouseButton::LEFT, {10, 10});
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_LEFT});
    ASSERT_EQ(t.pending().size(), 2U);
    EXPECT_TRUE(t.pending()[0].is_action_press(Action::UI_LEFT));
    EXPECT_TRUE(t.pending()[1].is_left_press());
    EXPECT_EQ(t.pending()[0].stroke, t.pending()[1].stroke);
    t.pointer_motion({110, 10}, {100, 0});
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_RIGHT});
    // In the gap, so the action is let go while the mouse button stays down. The next motion, back
    // to x 20, takes hold again without a new click.
    t.pointer_motion({70, 10}, {-40, 0});
    EXPECT_TRUE(held(t).empty());
    t.pointer_motion({20, 10}, {-50, 0});
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_LEFT});
    t.mouse_button(false, MouseButton::LEFT, {20, 10});
    EXPECT_TRUE(held(t).empty());

    // Moving over a button without the button down, a right click, or a hidden button: nothing.
    t.pointer_motion({10, 10}, {-10, 0});
    t.mouse_button(true, MouseButton::RIGHT, {10, 10});
    EXPECT_TRUE(held(t).empty());
    t.mouse_button(false, MouseButton::RIGHT, {10, 10});
    // Changed after set_buttons() and through the object the list points to, so visibility has to
    // be looked up when the press comes.
    left.visible = false;
    t.mouse_button(true, MouseButton::LEFT, {10, 10});
    EXPECT_TRUE(held(t).empty());
    t.mouse_button(false, MouseButton::LEFT, {10, 10});
}

// A table from the settings replaces the defaults: the new keys hold their actions (straight
// directions combine like the arrows), the old ones are plain keys, and every key event names
// the action its key is bound to.
TEST(InputTranslatorTest, ARebindingTableMovesTheActions) {
    InputTranslator t;
    std::vector<KeyBinding> table = default_key_bindings();
    // Removes by action, not by key, so the arrow, the keypad key and the letter bound to a
    // direction all go together. UI_DOWN is left alone because the down arrow is needed further on
    // to cancel W.
    std::erase_if(table, [](const KeyBinding& b) {
        return b.action == Action::UI_SPELLS || b.action == Action::UI_UP ||
               b.action == Action::UI_LEFT;
    });
    // The third value is true for the two straight directions, which have to combine into
    // diagonals, and false for a plain action.
    table.push_back({SDLK_g, Action::UI_SPELLS, false});
    table.push_back({SDLK_w, Action::UI_UP, true});
    table.push_back({SDLK_a, Action::UI_LEFT, true});
    t.set_key_bindings(table);

    t.key_down(SDLK_g, false);
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_SPELLS});
    ASSERT_EQ(t.pending().size(), 2U);
    EXPECT_EQ(t.pending()[1].action, Action::UI_SPELLS);
    t.key_up(SDLK_g);
    t.pending().clear();
    // S is now bound to nothing: a key like any other.
    t.key_down(SDLK_s, false);
    EXPECT_TRUE(held(t).empty());
    ASSERT_EQ(t.pending().size(), 1U);
    // With the default table the same key arrives as Key::S, so the name a key event carries
    // depends on the bindings too.
    EXPECT_EQ(t.pending()[0].key, Key::OTHER);
    EXPECT_EQ(t.pending()[0].action, Action::NONE);
    t.key_up(SDLK_s);
    // W and A at right angles walk the diagonal; W with the down arrow cancels.
    t.key_down(SDLK_w, false);
    t.key_down(SDLK_a, false);
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_UP_LEFT});
    t.key_up(SDLK_a);
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_UP});
    t.key_down(SDLK_DOWN, false);
    EXPECT_TRUE(held(t).empty());
    t.key_up(SDLK_DOWN);
    t.key_up(SDLK_w);
    EXPECT_TRUE(held(t).empty());
    // The up arrow lost its binding.
    t.key_down(SDLK_UP, false);
    EXPECT_TRUE(held(t).empty());
}

// An unplugged pad lets go of all it held, after a FOCUS_LOST event, as a focus loss does;
// what the keyboard holds stays held, and the translator keeps the focus.
TEST(InputTranslatorTest, AnUnpluggedPadLetsGo) {
    InputTranslator t;
    t.key_down(SDLK_KP_8, false);
    // The keyboard holds UI_UP at this moment, yet the release expected below is UI_LEFT and not a
    // diagonal: directions from the pad and the keyboard are kept apart, which is what lets one be
    // dropped without the other.
    t.pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_A, true);
    t.pad_button(SDL_CONTROLLER_BUTTON_B, true);
    // SDL's vertical stick axis grows downwards, so a positive value holds UI_DOWN.
    t.pad_stick(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    t.pending().clear();
    t.pad_removed();
    EXPECT_EQ(held(t), std::set<Action>{Action::UI_UP});
    EXPECT_TRUE(t.has_focus());
    const auto& e = t.pending();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].type, InputType::FOCUS_LOST);
    std::set<Action> released;
    // Starts at 1 to skip the FOCUS_LOST event, and collects into a set because the order of the
    // releases does not matter.
    for (size_t i = 1; i < e.size(); ++i) {
        EXPECT_EQ(e[i].type, InputType::ACTION_RELEASE);
        released.insert(e[i].action);
    }
    EXPECT_EQ(released, (std::set<Action>{Action::UI_LEFT, Action::UI_DOWN, Action::UI_ACTION,
                                          Action::UI_FLEE}));
    // Plugged in again, the buttons start from nothing held.
    t.pad_button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(t.input().is_action_pressed(Action::UI_ACTION));
    // The hints follow the last press: the pad's, then a key's.
    EXPECT_TRUE(t.input().pad_in_use());
    // Q does nothing in the game, but any key press is enough to turn the hints back to the
    // keyboard.
    t.key_down(SDLK_q, false);
    EXPECT_FALSE(t.input().pad_in_use());
}

// The names the written instructions and the settings template use are SDL's names of the
// default table's keys.
TEST(InputTranslatorTest, DefaultKeyNamesAreSdlsNamesOfTheDefaultTable) {
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        const auto action = static_cast<Action>(i);
        // Stores copies, because SDL_GetKeyName may reuse its buffer on the next call.
        std::vector<std::string> names;
        for (const KeyBinding& binding : default_key_bindings()) {
            if (binding.action == action)
                names.emplace_back(SDL_GetKeyName(binding.key));
        }
        // Compares the order as well, so names must be listed as their keys stand in the table,
        // and an action without a default key must give an empty list.
        EXPECT_EQ(names, default_key_names(action)) << action_name(action);
    }
}
