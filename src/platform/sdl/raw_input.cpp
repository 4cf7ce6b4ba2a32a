/*
 * Turns one raw input event into a line of text and back, and hands an event to the
 * InputTranslator method for its kind. format_raw_input writes the line, parse_raw_input reads it
 * into a RawInput, and apply_raw_input plays that, so a recorded line can be replayed. The first
 * word picks the kind, and the word tables, helpers and argument order of the writer and the
 * reader must change together. Nothing is kept between calls.
 */
#include "platform/sdl/raw_input.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/sdl/input_translator.h"
#include "platform/sdl/script_words.h"

namespace {

// These words are the ones mouse_button_from reads back; a word changed in one place only would
// make written lines unreadable.
const char* mouse_button_name(MouseButton button) {
    switch (button) {
        case MouseButton::LEFT:
            return "left";
        case MouseButton::RIGHT:
            return "right";
        case MouseButton::OTHER:
            return "other";
    }
    // Reached only by a value outside the enumeration, which is then written as "other".
    return "other";
}

std::optional<MouseButton> mouse_button_from(std::string_view word) {
    if (word == "left")
        return MouseButton::LEFT;
    if (word == "right")
        return MouseButton::RIGHT;
    if (word == "other")
        return MouseButton::OTHER;
    return std::nullopt;
}

// A pad button or axis by SDL's name, or by its number when SDL has none for it.
std::optional<int> pad_button_from(std::string_view word) {
    // The word is a view into a longer line with no terminator of its own, so it is copied before
    // SDL gets it as a C string.
    SDL_GameControllerButton button =
        SDL_GameControllerGetButtonFromString(std::string(word).c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID)
        return button;
    // A name is tried first, a number second: "a" gives SDL's button 0 by name, while "3" is no
    // button's name and is taken as the number 3. Numbers from SDL_CONTROLLER_BUTTON_MAX up are
    // refused.
    auto number = to_count(word);
    if (number && *number < SDL_CONTROLLER_BUTTON_MAX)
        return static_cast<int>(*number);
    return std::nullopt;
}

std::optional<int> pad_axis_from(std::string_view word) {
    SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(std::string(word).c_str());
    if (axis != SDL_CONTROLLER_AXIS_INVALID)
        return axis;
    auto number = to_count(word);
    if (number && *number < SDL_CONTROLLER_AXIS_MAX)
        return static_cast<int>(*number);
    return std::nullopt;
}

void format_pad_button(int button, char* out, size_t size) {
    const char* name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    // SDL may give no name or an empty one; an empty word would leave the line one argument short,
    // so the number is written instead.
    if (name && *name)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "%d", button);
}

void format_pad_axis(int axis, char* out, size_t size) {
    const char* name =
        SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axis));
    if (name && *name)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "%d", axis);
}

bool read_point(const std::vector<std::string_view>& words, size_t at, Vec2& point) {
    // Checked before the words are indexed: "motion 1 2 3 4" has 5 words, so a point at 3 just
    // fits and one at 4 does not.
    if (words.size() < at + 2)
        return false;
    auto x = to_real(words[at]);
    auto y = to_real(words[at + 1]);
    if (!x || !y)
        return false;
    // The point is set only when both numbers were read, so a failed call leaves it as it was.
    point = {*x, *y};
    return true;
}

}  // namespace

// Each kind uses only its own fields of the event; the others are ignored. The switch has no
// default, so a new kind needs its own case here or it does nothing.
void apply_raw_input(InputTranslator& translator, const RawInput& in) {
    switch (in.kind) {
        case RawInput::KEY_DOWN:
            translator.key_down(in.key, in.repeat, in.modifiers);
            break;
        case RawInput::KEY_UP:
            translator.key_up(in.key);
            break;
        case RawInput::MOUSE_BUTTON:
            translator.mouse_button(in.down, in.button, in.point);
            break;
        case RawInput::POINTER_MOTION:
            translator.pointer_motion(in.point, in.relative);
            break;
        case RawInput::WHEEL:
            // For the wheel, down being true means turned up, as the text form "wheel up" has it.
            translator.wheel(in.down);
            break;
        case RawInput::FINGER_DOWN:
            translator.finger_down(in.finger, in.point);
            break;
        case RawInput::FINGER_UP:
            translator.finger_up(in.finger, in.point);
            break;
        case RawInput::FINGER_MOTION:
            translator.finger_motion(in.finger, in.point, in.relative);
            break;
        case RawInput::TOUCH_DRAG:
            translator.touch_drag(in.point, in.relative);
            break;
        case RawInput::HOLD:
            translator.hold(in.action);
            break;
        case RawInput::RELEASE:
            translator.release(in.action);
            break;
        case RawInput::FOCUS_LOST:
            translator.focus_lost();
            break;
        case RawInput::FOCUS_GAINED:
            translator.focus_gained();
            break;
        case RawInput::CLOSE_REQUEST:
            translator.close_requested();
            break;
        case RawInput::PAD_BUTTON:
            translator.pad_button(static_cast<SDL_GameControllerButton>(in.pad_button), in.down);
            break;
        case RawInput::PAD_STICK:
            translator.pad_stick(in.axis, in.value);
            break;
        case RawInput::PAD_REMOVED:
            translator.pad_removed();
            break;
    }
}

// Writes SDL's name for the key only where parse_key would read the same key back from it, and the
// code in hexadecimal otherwise. The "#" key, for one, has a name holding '#', so it is written as
// 0x23, which parse_key turns into the same code again.
void format_key(SDL_Keycode key, char* out, size_t size) {
    const char* name = SDL_GetKeyName(key);
    std::string_view text(name ? name : "");
    // The order matters: the empty test comes first, so SDL_GetKeyFromName is never given a null
    // name. A name with spaces at its ends would be trimmed on reading, and one starting with "0x"
    // would be taken for a number.
    bool safe = !text.empty() && text == trim(text) && text.find('#') == std::string_view::npos &&
                text.substr(0, 2) != "0x" && SDL_GetKeyFromName(name) == key;
    if (safe)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "0x%" PRIx32, static_cast<uint32_t>(key));
}

std::optional<SDL_Keycode> parse_key(std::string_view text) {
    text = trim(text);
    if (text.substr(0, 2) == "0x") {
        uint32_t code = 0;
        std::string_view digits = text.substr(2);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
        // from_chars stops without an error at the first character that is no hexadecimal digit,
        // so the end is checked too: "0x2g" reads 2, stops at the g and is refused. A code too
        // large for 32 bits is refused through ec.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        return static_cast<SDL_Keycode>(code);
    }
    if (text.empty())
        return std::nullopt;
    SDL_Keycode key = SDL_GetKeyFromName(std::string(text).c_str());
    // SDL gives SDLK_UNKNOWN for a name it does not know, so that key can be written and read only
    // by its number, 0x0.
    if (key == SDLK_UNKNOWN)
        return std::nullopt;
    return key;
}

// Reals are written with 17 digits: every bit kept, so a replayed point falls on the same side
// of every edge.
size_t format_raw_input(const RawInput& in, char* out, size_t size) {
    char name[64];
    // Stays negative when no case matches, which the check at the end turns into 0.
    int written = -1;
    const double x = in.point.x;
    const double y = in.point.y;
    const double dx = in.relative.x;
    const double dy = in.relative.y;
    switch (in.kind) {
        case RawInput::KEY_DOWN:
        case RawInput::KEY_UP: {
            format_key(in.key, name, sizeof name);
            // A key going up is "up" whatever its repeat flag says; the flag only tells "repeat"
            // from "down".
            const char* verb = in.kind == RawInput::KEY_UP ? "up" : in.repeat ? "repeat" : "down";
            // The name goes last because it may hold spaces: the reader takes all that follows the
            // modifiers as the key.
            written = std::snprintf(out, size, "key %s %u %s", verb, unsigned(in.modifiers), name);
            break;
        }
        case RawInput::MOUSE_BUTTON:
            written = std::snprintf(out, size, "mouse %s %s %.17g %.17g", in.down ? "down" : "up",
                                    mouse_button_name(in.button), x, y);
            break;
        case RawInput::POINTER_MOTION:
        case RawInput::TOUCH_DRAG:
            written =
                std::snprintf(out, size, "%s %.17g %.17g %.17g %.17g",
                              in.kind == RawInput::TOUCH_DRAG ? "swipe" : "motion", x, y, dx, dy);
            break;
        case RawInput::WHEEL:
            written = std::snprintf(out, size, "wheel %s", in.down ? "up" : "down");
            break;
        case RawInput::FINGER_DOWN:
        case RawInput::FINGER_UP:
            // The finger's id is signed, and it is written and read as such, so a negative one
            // survives the round trip.
            written = std::snprintf(out, size, "finger %s %" PRId64 " %.17g %.17g",
                                    in.kind == RawInput::FINGER_DOWN ? "down" : "up",
                                    static_cast<int64_t>(in.finger), x, y);
            break;
        case RawInput::FINGER_MOTION:
            written = std::snprintf(out, size, "finger motion %" PRId64 " %.17g %.17g %.17g %.17g",
                                    static_cast<int64_t>(in.finger), x, y, dx, dy);
            break;
        case RawInput::HOLD:
        case RawInput::RELEASE: {
            std::string_view action = action_name(in.action);
            // The action's name is a view, perhaps without a terminator, so its length is passed
            // along with it.
            written =
                std::snprintf(out, size, "%s %.*s", in.kind == RawInput::HOLD ? "hold" : "release",
                              static_cast<int>(action.size()), action.data());
            break;
        }
        case RawInput::FOCUS_LOST:
        case RawInput::FOCUS_GAINED:
            written = std::snprintf(out, size, "focus %s",
                                    in.kind == RawInput::FOCUS_LOST ? "lost" : "gained");
            break;
        case RawInput::CLOSE_REQUEST:
            written = std::snprintf(out, size, "close");
            break;
        case RawInput::PAD_BUTTON:
            format_pad_button(in.pad_button, name, sizeof name);
            written = std::snprintf(out, size, "pad %s %s", in.down ? "down" : "up", name);
            break;
        case RawInput::PAD_STICK:
            format_pad_axis(in.axis, name, sizeof name);
            written = std::snprintf(out, size, "pad axis %s %d", name, in.value);
            break;
        case RawInput::PAD_REMOVED:
            written = std::snprintf(out, size, "pad removed");
            break;
    }
    // snprintf returns the length the whole text needed, so a result of size or more means it was
    // cut. "focus lost" needs 10 characters: with a size of 8 the buffer holds "focus l" and 0 is
    // returned, so on 0 the buffer's content must not be used.
    if (written < 0 || static_cast<size_t>(written) >= size)
        return 0;
    return static_cast<size_t>(written);
}

std::optional<RawInput> parse_raw_input(std::string_view text, std::string& error) {
    // The words have to stay views into the caller's text, since the key's place in the line is
    // worked out from their addresses below.
    std::vector<std::string_view> words = split(trim(text));
    RawInput in;
    // The error is written only on failure; after a success it still holds whatever the caller had
    // in it.
    auto fail = [&](std::string_view expected) -> std::optional<RawInput> {
        error = std::string(expected);
        return std::nullopt;
    };
    // Missing words become empty views, so the comparisons below simply fail on a short line
    // instead of reading past the end.
    std::string_view kind = words.empty() ? std::string_view() : words[0];
    std::string_view verb = words.size() > 1 ? words[1] : std::string_view();
    const size_t argc = words.size();
    if (kind == "key") {
        // The key's name is the rest of the line: SDL's names may hold spaces.
        if (argc < 4 || (verb != "down" && verb != "up" && verb != "repeat"))
            return fail("'key down|up|repeat MODIFIERS KEY'");
        auto mods = to_count(words[2]);
        // Counted from the start of the untrimmed text. In "key down 0 Left Shift" the modifiers
        // start at 9 and are 1 long, so the key is read from 10 on, and parse_key trims the space
        // before "Left Shift".
        size_t name_at = static_cast<size_t>(words[2].data() - text.data()) + words[2].size();
        auto key = parse_key(text.substr(name_at));
        // Modifiers are kept in 16 bits; without the limit 65536 would quietly become 0.
        if (!mods || *mods > 0xFFFF || !key)
            return fail("'key down|up|repeat MODIFIERS KEY' with a key as SDL names keys");
        // A repeat is a key going down with the flag set, not a kind of its own.
        in.kind = verb == "up" ? RawInput::KEY_UP : RawInput::KEY_DOWN;
        in.repeat = verb == "repeat";
        // A release takes no modifiers: the number must still be there and in range, but it is
        // dropped.
        in.modifiers = in.kind == RawInput::KEY_UP ? 0 : static_cast<Uint16>(*mods);
        in.key = *key;
        return in;
    }
    if (kind == "mouse") {
        // The count is tested before the third word is touched, and a wrong count then fails as a
        // missing button does.
        auto button = argc == 5 ? mouse_button_from(words[2]) : std::nullopt;
        if ((verb != "down" && verb != "up") || !button || !read_point(words, 3, in.point))
            return fail("'mouse down|up left|right|other X Y'");
        in.kind = RawInput::MOUSE_BUTTON;
        in.down = verb == "down";
        in.button = *button;
        return in;
    }
    if (kind == "motion" || kind == "swipe") {
        // The position is words 1 and 2, the movement words 3 and 4; both kinds share this shape
        // and differ only in their first word.
        if (argc != 5 || !read_point(words, 1, in.point) || !read_point(words, 3, in.relative))
            return fail(kind == "motion" ? "'motion X Y DX DY'" : "'swipe X Y DX DY'");
        in.kind = kind == "motion" ? RawInput::POINTER_MOTION : RawInput::TOUCH_DRAG;
        return in;
    }
    if (kind == "wheel") {
        if (argc != 2 || (verb != "up" && verb != "down"))
            return fail("'wheel up|down'");
        in.kind = RawInput::WHEEL;
        in.down = verb == "up";
        return in;
    }
    if (kind == "finger") {
        const bool motion = verb == "motion";
        auto id = argc >= 3 ? to_integer(words[2]) : std::nullopt;
        // A motion has 7 words (two more for the movement), a press or release 5. The count must
        // match exactly, so "finger up 1 20 30 4 5" is refused rather than losing its last two
        // numbers.
        bool ok = (motion || verb == "down" || verb == "up") && id && argc == (motion ? 7U : 5U) &&
                  read_point(words, 3, in.point) && (!motion || read_point(words, 5, in.relative));
        if (!ok)
            return fail("'finger down|up ID X Y' or 'finger motion ID X Y DX DY'");
        in.kind = motion           ? RawInput::FINGER_MOTION
                  : verb == "down" ? RawInput::FINGER_DOWN
                                   : RawInput::FINGER_UP;
        in.finger = static_cast<SDL_FingerID>(*id);
        return in;
    }
    if (kind == "hold" || kind == "release") {
        // With two words the action is the second one, already held in verb; any other count
        // leaves no action and fails.
        auto action = argc == 2 ? action_from_name(verb) : std::nullopt;
        if (!action)
            return fail("'hold ACTION' or 'release ACTION'");
        in.kind = kind == "hold" ? RawInput::HOLD : RawInput::RELEASE;
        in.action = *action;
        return in;
    }
    if (kind == "close") {
        if (argc != 1)
            return fail("'close'");
        in.kind = RawInput::CLOSE_REQUEST;
        return in;
    }
    if (kind == "focus") {
        if (argc != 2 || (verb != "lost" && verb != "gained"))
            return fail("'focus lost|gained'");
        in.kind = verb == "lost" ? RawInput::FOCUS_LOST : RawInput::FOCUS_GAINED;
        return in;
    }
    if (kind == "pad") {
        // Each form returns only when it is read in full; a bad button, axis, value or count falls
        // through to the one message at the end of this block.
        if (verb == "removed" && argc == 2) {
            in.kind = RawInput::PAD_REMOVED;
            return in;
        }
        if ((verb == "down" || verb == "up") && argc == 3) {
            if (auto button = pad_button_from(words[2])) {
                in.kind = RawInput::PAD_BUTTON;
                in.down = verb == "down";
                in.pad_button = *button;
                return in;
            }
        }
        if (verb == "axis" && argc == 4) {
            auto axis = pad_axis_from(words[2]);
            auto value = to_integer(words[3]);
            // This is the range of SDL's 16-bit axis values, tested before the value is narrowed
            // to an int. An axis of 0 is valid: the test asks whether one was found, not whether
            // it is nonzero.
            if (axis && value && *value >= -32768 && *value <= 32767) {
                in.kind = RawInput::PAD_STICK;
                in.axis = *axis;
                in.value = static_cast<int>(*value);
                return in;
            }
        }
        return fail("'pad down|up BUTTON', 'pad axis AXIS VALUE' or 'pad removed'");
    }
    // An empty line ends here as well, since its kind is empty and matches none of the words
    // above.
    return fail(
        "one of key, mouse, motion, wheel, finger, swipe, hold, release, focus, pad, close and its "
        "arguments");
}
