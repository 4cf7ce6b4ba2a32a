#include "platform/sdl/raw_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/base64.h"
#include "platform/sdl/script.h"

namespace {

RawInput mouse(bool down, MouseButton button, Vec2 point) {
    RawInput in = RawInput::at(RawInput::MOUSE_BUTTON, point);
    in.down = down;
    in.button = button;
    return in;
}

RawInput pad(int button, bool down) {
    RawInput in = RawInput::flagged(RawInput::PAD_BUTTON, down);
    in.pad_button = button;
    return in;
}

RawInput stick(int axis, int value) {
    RawInput in = RawInput::make(RawInput::PAD_STICK);
    in.axis = axis;
    in.value = value;
    return in;
}

std::string text_of(const RawInput& in) {
    char line[256];
    size_t size = format_raw_input(in, line, sizeof line);
    return std::string(line, size);
}

}  // namespace

// Every translator call reads back as itself through a script's "raw" line, with every bit of
// its reals kept, and names keys and buttons as SDL does where it can.
TEST(RawInputTest, EveryCallRoundTripsThroughItsLine) {
    struct Case {
        RawInput input;
        std::string text;  // what the line says; empty: not checked
    };
    const std::vector<Case> cases = {
        {RawInput::keyed(RawInput::KEY_DOWN, SDLK_LEFT), "key down 0 Left"},
        {RawInput::keyed(RawInput::KEY_DOWN, SDLK_RETURN, false, KMOD_LALT), "key down 256 Return"},
        {RawInput::keyed(RawInput::KEY_DOWN, SDLK_KP_ENTER, true), "key repeat 0 Keypad Enter"},
        {RawInput::keyed(RawInput::KEY_UP, SDLK_s), "key up 0 S"},
        // '#' starts a comment and "0x" a code: such keys are written by code.
        {RawInput::keyed(RawInput::KEY_DOWN, SDLK_HASH), "key down 0 0x23"},
        {RawInput::keyed(RawInput::KEY_DOWN, 0x40000fff), ""},
        {mouse(true, MouseButton::LEFT, {100.25, 7}), "mouse down left 100.25 7"},
        {mouse(false, MouseButton::RIGHT, {0.1 + 0.2, 1.0 / 3.0}), ""},
        {mouse(true, MouseButton::OTHER, {-3, 1e-300}), ""},
        {RawInput::at(RawInput::POINTER_MOTION, {12.5, 3}, {-0.5, 2}), "motion 12.5 3 -0.5 2"},
        {RawInput::flagged(RawInput::WHEEL, true), "wheel up"},
        {RawInput::flagged(RawInput::WHEEL, false), "wheel down"},
        {RawInput::at(RawInput::FINGER_DOWN, {5, 6}, {}, -7), "finger down -7 5 6"},
        {RawInput::at(RawInput::FINGER_UP, {5, 6}, {}, 1LL << 40), ""},
        {RawInput::at(RawInput::FINGER_MOTION, {1, 2}, {3, 4}, 9), "finger motion 9 1 2 3 4"},
        {RawInput::at(RawInput::TOUCH_DRAG, {1, 2}, {0, -40.75}), "swipe 1 2 0 -40.75"},
        {RawInput::acting(RawInput::HOLD, Action::UI_SPELLS), "hold ui_spells"},
        {RawInput::acting(RawInput::RELEASE, Action::UI_UP_LEFT), "release ui_up_left"},
        {RawInput::make(RawInput::FOCUS_LOST), "focus lost"},
        {RawInput::make(RawInput::FOCUS_GAINED), "focus gained"},
        {pad(SDL_CONTROLLER_BUTTON_DPAD_UP, true), "pad down dpup"},
        {pad(SDL_CONTROLLER_BUTTON_B, false), "pad up b"},
        {stick(SDL_CONTROLLER_AXIS_LEFTY, -32768), "pad axis lefty -32768"},
        {RawInput::make(RawInput::PAD_REMOVED), "pad removed"},
    };
    for (const Case& c : cases) {
        const std::string text = text_of(c.input);
        SCOPED_TRACE(text);
        if (!c.text.empty()) {
            EXPECT_EQ(text, c.text);
        }
        // As a recording writes it: stamped, after the command word.
        ScriptLine parsed = parse_script_line("@12 raw " + text, 3);
        ASSERT_EQ(parsed.kind, ScriptLine::COMMAND) << parsed.error;
        EXPECT_EQ(parsed.command.op, ScriptOp::RAW);
        EXPECT_EQ(parsed.command.at_frame, 12);
        EXPECT_EQ(parsed.command.raw, c.input);
    }
}

TEST(RawInputTest, MalformedRawLinesNameTheLineAndTheForm) {
    struct Case {
        std::string line;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"raw", "one of key, mouse"},
        {"raw jump 1", "one of key, mouse"},
        {"raw key down Left", "'key down|up|repeat MODIFIERS KEY'"},
        {"raw key down 0 NoSuchKey", "'key down|up|repeat MODIFIERS KEY'"},
        {"raw key down 70000 Left", "'key down|up|repeat MODIFIERS KEY'"},
        {"raw key down 0 0xzz", "'key down|up|repeat MODIFIERS KEY'"},
        {"raw mouse down middle 1 2", "'mouse down|up left|right|other X Y'"},
        {"raw mouse down left 1", "'mouse down|up left|right|other X Y'"},
        {"raw motion 1 2 3", "'motion X Y DX DY'"},
        {"raw motion 1 2 3 nan", "'motion X Y DX DY'"},
        {"raw finger down x 1 2", "'finger down|up ID X Y'"},
        {"raw finger motion 1 1 2", "'finger motion ID X Y DX DY'"},
        {"raw hold ui_jump", "'hold ACTION'"},
        {"raw pad axis leftx 40000", "'pad axis AXIS VALUE'"},
        {"raw pad down 99", "'pad down|up BUTTON'"},
        {"@ key Escape", "'@' expects a frame number"},
        {"@-1 key Escape", "'@' expects a frame number"},
        {"@5", "'@' expects a frame number"},
        {"tick", "a number of seconds"},
        {"tick -0.1", "a number of seconds"},
        {"deliver now", "'deliver' expects nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine parsed = parse_script_line(c.line, 42);
        ASSERT_EQ(parsed.kind, ScriptLine::ERROR);
        EXPECT_EQ(parsed.error.rfind("script line 42: ", 0), 0U) << parsed.error;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
}

TEST(RawInputTest, Base64KeepsEveryByteAndRefusesDamage) {
    std::string every;
    for (int i = 0; i < 256; ++i)
        every += static_cast<char>(i);
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"),
                                     std::string("abc"), every, every.substr(1)}) {
        SCOPED_TRACE(bytes.size());
        auto back = base64_decode(base64_encode(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
    EXPECT_EQ(base64_encode("{\"hp\":3}"), "eyJocCI6M30=");
    for (const char* damaged : {"eyJocCI6M30", "eyJo*CI6M30=", "ey=ocCI6M30=", "eyJocCI6M3=="})
        EXPECT_FALSE(base64_decode(damaged)) << damaged;
}
