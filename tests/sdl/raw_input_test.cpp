/*
 * Builds translator inputs with small helpers, writes each one as text and reads that text back
 * through the script parser, so the writer and the parser are held to one format. The expected
 * strings pin the wording of the lines, while the comparison with the starting input catches
 * anything lost on the way. Base64 is tested apart from this, on byte strings of chosen lengths
 * and on damaged text.
 */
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
    // The string is built from the returned size, so it doesn't depend on a terminator in the
    // buffer. A line has to fit in these 256 bytes.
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
    // The numbers are picked to expose a lossy writer. 0.1 + 0.2 is 0.30000000000000004 as a
    // double, so printing six digits would read back as another value, and 1LL << 40 doesn't fit a
    // 32-bit finger id. The 256 before Return is KMOD_LALT as a number.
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
        // Stops here on a parse error, since the fields checked below mean something only for a
        // command.
        ASSERT_EQ(parsed.kind, ScriptLine::COMMAND) << parsed.error;
        EXPECT_EQ(parsed.command.op, ScriptOp::RAW);
        EXPECT_EQ(parsed.command.at_frame, 12);
        EXPECT_EQ(parsed.command.raw, c.input);
    }
}

TEST(RawInputTest, Base64KeepsEveryByteAndRefusesDamage) {
    std::string every;
    for (int i = 0; i < 256; ++i)
        every += static_cast<char>(i);
    // Lengths 0 to 3 give each kind of padding. The 256 bytes leave one over after 85 groups of
    // three, and dropping the first makes 255, which divides evenly and shifts every byte to
    // another place in its group.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"),
                                     std::string("abc"), every, every.substr(1)}) {
        SCOPED_TRACE(bytes.size());
        auto back = base64_decode(base64_encode(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
    EXPECT_EQ(base64_encode("{\"hp\":3}"), "eyJocCI6M30=");
    // In turn: padding missing, a character outside the alphabet, padding in the middle, and a
    // last group whose '3' carries low bits that its single byte has no room for.
    for (const char* damaged : {"eyJocCI6M30", "eyJo*CI6M30=", "ey=ocCI6M30=", "eyJocCI6M3=="})
        EXPECT_FALSE(base64_decode(damaged)) << damaged;
}
