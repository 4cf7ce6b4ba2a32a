// The browser back end's input translation, natively: it is plain C++ without the browser.
#include "platform/web/web_input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Asks about all actions, so comparing the result with a set also proves that nothing else is
// held.
std::set<Action> held(const WebInput& in) {
    std::set<Action> out;
    for (size_t i = 0; i < ACTION_COUNT; ++i) {
        if (in.input().is_action_pressed(static_cast<Action>(i)))
            out.insert(static_cast<Action>(i));
    }
    return out;
}

// Empties the queue as well as returning it, so a later check sees just the events since this
// call; tests also call it with the result dropped to clear the events of their setup.
std::vector<InputEvent> take(WebInput& in) {
    std::vector<InputEvent> events = in.pending();
    in.pending().clear();
    return events;
}

size_t count(const std::vector<InputEvent>& events, InputType type) {
    size_t n = 0;
    for (const InputEvent& e : events)
        n += e.type == type ? 1 : 0;
    return n;
}

// One row: the page's name for a key, the Key its events carry and the action it holds. OTHER
// marks a key without a Key value of its own, and NONE one that holds nothing, such as Space; an
// empty name has to behave like the unassigned q.
struct KeyCase {
    const char* name;
    Key key;
    Action action;  // held while the key is down
};

const KeyCase KEYS[] = {
    {"ArrowUp", Key::OTHER, Action::UI_UP},
    {"ArrowLeft", Key::OTHER, Action::UI_LEFT},
    {"Numpad7", Key::OTHER, Action::UI_UP_LEFT},
    {"Numpad3", Key::OTHER, Action::UI_DOWN_RIGHT},
    {"k", Key::OTHER, Action::UI_UP},
    {"n", Key::N, Action::UI_DOWN_RIGHT},
    {"y", Key::Y, Action::UI_UP_LEFT},
    {"Enter", Key::ENTER, Action::UI_ACTION},
    {"NumpadEnter", Key::KP_ENTER, Action::UI_ACTION},
    {"e", Key::E, Action::UI_ACTION},
    {"Escape", Key::ESCAPE, Action::UI_PAUSE},
    {"s", Key::S, Action::UI_SPELLS},
    {"Space", Key::SPACE, Action::NONE},
    {"f", Key::F, Action::UI_FLEE},
    {"m", Key::OTHER, Action::UI_MUTE},
    {"-", Key::OTHER, Action::UI_VOLUME_DOWN},
    {"NumpadSubtract", Key::OTHER, Action::UI_VOLUME_DOWN},
    {"=", Key::OTHER, Action::UI_VOLUME_UP},
    {"NumpadAdd", Key::OTHER, Action::UI_VOLUME_UP},
    {"p", Key::OTHER, Action::UI_LOG},
    {"F11", Key::F11, Action::NONE},
    {"PageDown", Key::PAGE_DOWN, Action::NONE},
    {"Home", Key::HOME, Action::NONE},
    {"Shift", Key::MODIFIER, Action::NONE},
    {"q", Key::OTHER, Action::NONE},
    {"", Key::OTHER, Action::NONE},
};

// No pixels are needed, just the size 48 x 48: the points the tests touch lie 12 to 14 px right of
// and below a button's position.
TouchButton button_at(double x, double y, Action action) {
    auto image = std::make_shared<TextureData>();
    image->width = 48;
    image->height = 48;
    TouchButton b;
    b.texture = image;
    b.position = {x, y};
    b.action = action;
    return b;
}

}  // namespace

TEST(WebInputTest, KeysByTheirDomNamesAsOnTheDesktop) {
    for (const KeyCase& c : KEYS) {
        SCOPED_TRACE(c.name);
        // A new WebInput for each row keeps one key from combining with the next. The two flags of
        // key_down are auto-repeat and Alt.
        WebInput in;
        in.key_down(c.name, false, false);
        std::vector<InputEvent> down = take(in);
        ASSERT_FALSE(down.empty());
        // The key event is the last one: an action press, where the key has one, comes before it.
        // The release is likewise read from the end.
        EXPECT_TRUE(down.back().is_key_down(c.key));
        std::set<Action> expected;
        if (c.action != Action::NONE)
            expected.insert(c.action);
        EXPECT_EQ(held(in), expected);
        in.key_up(c.name);
        EXPECT_TRUE(take(in).back().is_key_up(c.key));
        EXPECT_TRUE(held(in).empty());
    }
}

TEST(WebInputTest, ArrowsAtRightAnglesHoldTheDiagonalAndOppositesCancel) {
    WebInput in;
    in.key_down("ArrowUp", false, false);
    in.key_down("ArrowRight", false, false);
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_UP_RIGHT});
    // Up and Down now cancel and leave Right. Letting Right go leaves the cancelled pair, so
    // nothing is held, and letting Up go brings back Down, which has been down all along: the held
    // action has to follow from the keys still down, not from the last event.
    in.key_down("ArrowDown", false, false);
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_RIGHT});
    in.key_up("ArrowRight");
    EXPECT_TRUE(held(in).empty());
    in.key_up("ArrowUp");
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_DOWN});
}

TEST(WebInputTest, OneStrokeForEnterAndItsActionTheActionFirst) {
    WebInput in;
    in.key_down("Enter", false, false);
    std::vector<InputEvent> down = take(in);
    // The press yields two events with one shared, non-zero stroke number, which ties them
    // together as a single keystroke; a reader of the events can thereby tell that the action and
    // the key are the same press.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_TRUE(down[0].is_action_press(Action::UI_ACTION));
    EXPECT_TRUE(down[1].is_key_down(Key::ENTER));
    EXPECT_NE(down[0].stroke, 0u);
    EXPECT_EQ(down[0].stroke, down[1].stroke);

    in.key_down("Enter", true, false);
    // Stroke 0 belongs to no press, so a repeat is not paired with the first one. The release then
    // gets a number of its own, higher than the press's and again shared by its two events.
    for (const InputEvent& e : take(in))
        EXPECT_EQ(e.stroke, 0u) << "an auto-repeat stands alone";
    in.key_up("Enter");
    std::vector<InputEvent> up = take(in);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].stroke, up[1].stroke);
    EXPECT_GT(up[0].stroke, down[0].stroke);

    // Alt+Enter switches full screen and holds nothing.
    in.key_down("Enter", false, true);
    EXPECT_TRUE(held(in).empty());
    EXPECT_EQ(take(in).size(), 1u);
}

TEST(WebInputTest, AFingerHoldsTheButtonItTouchesAndFollowsItOneEventPerTap) {
    TouchButton up = button_at(1016, 436, Action::UI_UP);
    TouchButton right = button_at(1068, 488, Action::UI_RIGHT);
    std::vector<TouchButton*> buttons{&up, &right};
    WebInput in;
    // The vector is handed over by address and holds pointers to the buttons, so all of them must
    // outlive the calls on this input; that is also how hiding a button below takes effect without
    // another set_buttons.
    in.set_buttons(&buttons);

    in.finger_down(7, {1030, 450});
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_UP});
    in.finger_motion(7, {1080, 500}, {50, 50});
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_RIGHT});
    in.finger_up(7, {1080, 500});
    EXPECT_TRUE(held(in).empty());
    // Sliding from one button to the next switches the held action, yet the whole touch counts as
    // one press, one drag and one release.
    std::vector<InputEvent> events = take(in);
    EXPECT_EQ(count(events, InputType::MOUSE_PRESS), 1u);
    EXPECT_EQ(count(events, InputType::MOUSE_RELEASE), 1u);
    EXPECT_EQ(count(events, InputType::TOUCH_DRAG), 1u);

    // A hidden button neither shows nor reacts; a tap beside the buttons is a press alone.
    right.visible = false;
    in.finger_down(8, {1080, 500});
    EXPECT_TRUE(held(in).empty());
    in.finger_up(8, {1080, 500});
    EXPECT_EQ(count(take(in), InputType::MOUSE_PRESS), 1u);
}

TEST(WebInputTest, TheLeftMouseButtonHoldsATouchButtonAsAFingerWould) {
    TouchButton up = button_at(1016, 436, Action::UI_UP);
    std::vector<TouchButton*> buttons{&up};
    WebInput in;
    in.set_buttons(&buttons);
    in.mouse_button(true, MouseButton::RIGHT, {1030, 450});
    EXPECT_TRUE(held(in).empty());
    in.mouse_button(true, MouseButton::LEFT, {1030, 450});
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_UP});
    in.pointer_motion({10, 10}, {-1020, -440});
    EXPECT_TRUE(held(in).empty());
    in.mouse_button(false, MouseButton::LEFT, {10, 10});
    EXPECT_TRUE(held(in).empty());
}

TEST(WebInputTest, FocusLossComesFirstAndLetsGoOfEverything) {
    TouchButton up = button_at(1016, 436, Action::UI_UP);
    std::vector<TouchButton*> buttons{&up};
    WebInput in;
    in.set_buttons(&buttons);
    in.key_down("ArrowLeft", false, false);
    in.finger_down(1, {1030, 450});
    in.pad_button(static_cast<int>(PadButton::A), true);
    take(in);

    in.focus_lost();
    std::vector<InputEvent> events = take(in);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, InputType::FOCUS_LOST);
    // Three sources hold an action each here, the arrow, the finger and the gamepad's A, hence
    // three releases.
    EXPECT_EQ(count(events, InputType::ACTION_RELEASE), 3u);
    EXPECT_TRUE(held(in).empty());

    // What was down before the loss ends without a second release.
    in.finger_up(1, {1030, 450});
    in.key_up("ArrowLeft");
    EXPECT_EQ(count(take(in), InputType::ACTION_RELEASE), 0u);
    in.focus_gained();
    EXPECT_EQ(take(in).back().type, InputType::FOCUS_GAINED);
}

TEST(WebInputTest, GamepadButtonsAndStickOfTheStandardLayout) {
    WebInput in;
    in.pad_button(static_cast<int>(PadButton::DPAD_UP), true);
    in.pad_button(static_cast<int>(PadButton::DPAD_LEFT), true);
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_UP_LEFT});
    in.pad_button(static_cast<int>(PadButton::DPAD_UP), false);
    in.pad_button(static_cast<int>(PadButton::DPAD_LEFT), false);
    EXPECT_TRUE(held(in).empty());
    take(in);

    // B is the way back: Escape naming its flee, then the flee held.
    in.pad_button(static_cast<int>(PadButton::B), true);
    std::vector<InputEvent> back = take(in);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0].is_key_down(Key::ESCAPE));
    EXPECT_EQ(back[0].action, Action::UI_FLEE);
    EXPECT_TRUE(back[1].is_action_press(Action::UI_FLEE));
    in.pad_button(static_cast<int>(PadButton::B), false);
    EXPECT_TRUE(take(in).back().is_key_up(Key::ESCAPE));
    EXPECT_TRUE(in.input().pad_in_use());
    struct Button {
        PadButton button;
        Action holds;
    };
    for (const Button& b :
         {Button{PadButton::START, Action::UI_PAUSE}, Button{PadButton::Y, Action::UI_SPELLS},
          Button{PadButton::LEFT_SHOULDER, Action::UI_VOLUME_DOWN},
          Button{PadButton::RIGHT_SHOULDER, Action::UI_VOLUME_UP},
          Button{PadButton::BACK, Action::UI_LOG}}) {
        in.pad_button(static_cast<int>(b.button), true);
        EXPECT_TRUE(take(in).back().is_action_press(b.holds)) << action_name(b.holds);
        EXPECT_EQ(held(in), std::set<Action>{b.holds});
        in.pad_button(static_cast<int>(b.button), false);
        EXPECT_TRUE(held(in).empty());
        take(in);
    }
    // Indexes far outside the range, such as -1 and 99, must be ignored as quietly as the buttons
    // that have no use.
    for (int unread : {6, 7, 10, 16, -1, 99}) {  // buttons the game does not read
        in.pad_button(unread, true);
        EXPECT_TRUE(take(in).empty()) << unread;
    }
    // A key press turns the hints back to the keyboard's.
    in.key_down("q", false, false);
    EXPECT_FALSE(in.input().pad_in_use());

    // 0.3 on both axes still counts as the stick at rest, so a slight tilt does not steer.
    // Positive y is down, so (0.9, 0.8) gives the lower right diagonal, and returning to the
    // centre lets go.
    in.pad_stick(0.3, -0.3);
    EXPECT_TRUE(held(in).empty());
    in.pad_stick(0.9, 0.8);
    EXPECT_EQ(held(in), std::set<Action>{Action::UI_DOWN_RIGHT});
    in.pad_stick(0.0, 0.0);
    EXPECT_TRUE(held(in).empty());
}

// The page sends the DOM's names of every key of the default table; each holds its action.
TEST(WebInputTest, EveryDefaultKeyHasItsDomNameAndHoldsItsAction) {
    // Goes through the default table itself, so a key added there without a DOM name fails at
    // once. Keys are tested alone, in a new WebInput, and must hold exactly the table's action.
    for (const DefaultKey& key : default_keys()) {
        const std::string dom = dom_key_name(key.name);
        SCOPED_TRACE(std::string(key.name) + " as " + dom);
        ASSERT_FALSE(dom.empty());
        WebInput in;
        in.key_down(dom, false, false);
        EXPECT_EQ(held(in), std::set<Action>{key.action});
        in.key_up(dom);
        EXPECT_TRUE(held(in).empty());
    }
    // The prefix alone is not a key, and a name the translation does not know gives an empty
    // string.
    EXPECT_EQ(dom_key_name("Keypad 5"), "Numpad5");
    EXPECT_EQ(dom_key_name("Keypad"), "");
    EXPECT_EQ(dom_key_name("Insert"), "");
}
