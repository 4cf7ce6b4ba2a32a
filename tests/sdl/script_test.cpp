/*
 * Feeds script text to the reader and compares what comes back, from single lines up to whole
 * recordings. Most tests loop over a table of cases: a line goes through parse_script_line, which
 * yields a command, a blank or an error, and the test checks the fields or message that go with
 * that kind. Limits that depend on several lines together are tested through read_script and
 * read_recording instead. The tests share no state and can run in any order, but the last two need
 * the files in fuzz/recording_corpus under the source root.
 */
#include "platform/sdl/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/recording_fuzz.h"
#include "platform/sdl/replay_folder.h"
#include "platform/sdl/script_words.h"

TEST(ScriptTest, EveryCommandParses) {
    struct Case {
        std::string line;
        ScriptOp op;
        // Looks at the operands that belong to this op; ops without operands get an empty check.
        std::function<void(const ScriptCommand&)> check;
    };
    const std::vector<Case> cases = {
        {"wait 0.5", ScriptOp::WAIT, [](auto& c) { EXPECT_EQ(c.seconds, 0.5); }},
        {"  frames 12  # comment", ScriptOp::FRAMES, [](auto& c) { EXPECT_EQ(c.frames, 12); }},
        {"hold ui_up_left", ScriptOp::HOLD,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_UP_LEFT); }},
        {"release ui_up_left", ScriptOp::RELEASE,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_UP_LEFT); }},
        {"action ui_action", ScriptOp::ACTION,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_ACTION); }},
        {"key Escape", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_ESCAPE); }},
        {"keydown S", ScriptOp::KEYDOWN, [](auto& c) { EXPECT_EQ(c.key, SDLK_s); }},
        {"keyup Space", ScriptOp::KEYUP, [](auto& c) { EXPECT_EQ(c.key, SDLK_SPACE); }},
        {"keyrepeat Return", ScriptOp::KEYREPEAT, [](auto& c) { EXPECT_EQ(c.key, SDLK_RETURN); }},
        {"key F11", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_F11); }},
        {"key Keypad Enter", ScriptOp::KEY, [](auto& c) { EXPECT_EQ(c.key, SDLK_KP_ENTER); }},
        {"keydown  Left Shift ", ScriptOp::KEYDOWN, [](auto& c) { EXPECT_EQ(c.key, SDLK_LSHIFT); }},
        {"focus lost", ScriptOp::FOCUS_LOST, [](auto&) {}},
        {"focus gained", ScriptOp::FOCUS_GAINED, [](auto&) {}},
        {"click 10 20.5", ScriptOp::CLICK,
         [](auto& c) {
             // The extra parentheses keep the preprocessor from splitting the macro's arguments at
             // the comma inside the braces.
             EXPECT_EQ(c.point, (Vec2{10, 20.5}));
         }},
        {"press 1 2", ScriptOp::PRESS,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{1, 2}));
         }},
        {"unpress 3 4", ScriptOp::UNPRESS,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{3, 4}));
         }},
        {"move 5 -6", ScriptOp::MOVE,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{5, -6}));
         }},
        {"wheel up", ScriptOp::WHEEL, [](auto& c) { EXPECT_TRUE(c.wheel_up); }},
        {"wheel down", ScriptOp::WHEEL, [](auto& c) { EXPECT_FALSE(c.wheel_up); }},
        {"drag -40", ScriptOp::DRAG, [](auto& c) { EXPECT_EQ(c.dy, -40); }},
        {"touch 964 436", ScriptOp::TOUCH,
         [](auto& c) {
             EXPECT_EQ(c.point, (Vec2{964, 436}));
         }},
        {"untouch 964 436", ScriptOp::UNTOUCH, [](auto&) {}},
        {"screenshot out dir/shot one.png", ScriptOp::SCREENSHOT,
         [](auto& c) { EXPECT_EQ(c.path, "out dir/shot one.png"); }},
        {"dump -", ScriptOp::DUMP, [](auto& c) { EXPECT_EQ(c.path, "-"); }},
        {"quit", ScriptOp::QUIT, [](auto&) {}},
        {"action ui_volume_up", ScriptOp::ACTION,
         [](auto& c) { EXPECT_EQ(c.action, Action::UI_VOLUME_UP); }},
        {"hold ui_flee", ScriptOp::HOLD, [](auto& c) { EXPECT_EQ(c.action, Action::UI_FLEE); }},
        {"pad attach", ScriptOp::PAD_ATTACH, [](auto&) {}},
        {"pad detach", ScriptOp::PAD_DETACH, [](auto&) {}},
        {"pad press y", ScriptOp::PAD_PRESS,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_Y); }},
        {"pad down dpleft", ScriptOp::PAD_DOWN,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_DPAD_LEFT); }},
        {"pad up leftshoulder", ScriptOp::PAD_UP,
         [](auto& c) { EXPECT_EQ(c.pad_button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); }},
        {"pad axis lefty -32768", ScriptOp::PAD_AXIS,
         [](auto& c) {
             EXPECT_EQ(c.pad_axis, SDL_CONTROLLER_AXIS_LEFTY);
             // The lowest value a 16-bit axis can hold must parse; the malformed cases below try
             // 40000, which is past the top of that range.
             EXPECT_EQ(c.pad_value, -32768);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine parsed = parse_script_line(c.line, 7);
        // ASSERT, not EXPECT: the checks below read parsed.command, which means something only
        // when the line parsed as a command.
        ASSERT_EQ(parsed.kind, ScriptLine::COMMAND) << parsed.error;
        EXPECT_EQ(parsed.command.op, c.op);
        // 7 is an arbitrary line number, passed in above only to see that it is carried into the
        // command.
        EXPECT_EQ(parsed.command.line, 7);
        c.check(parsed.command);
    }
}

TEST(ScriptTest, BlankAndCommentLinesAreSkipped) {
    // "\r" is what getline leaves of an empty line in a file with CRLF endings, so it has to count
    // as blank and not as an unknown command.
    for (const char* line : {"", "   ", "# a comment", "\t# indented comment", "\r"})
        EXPECT_EQ(parse_script_line(line, 1).kind, ScriptLine::BLANK) << line;
}

TEST(ScriptTest, MalformedLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        std::string line;
        std::string expected;
    };
    // The expected texts are fragments of the message, not the whole of it. The malformed pad
    // lines look for the same fragment, whichever word or value is wrong.
    const std::vector<Case> cases = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "a number of seconds"},
        {"wait -1", "a number of seconds"},
        {"wait soon", "a number of seconds"},
        {"frames 2.5", "a whole number of frames"},
        {"frames -3", "a whole number of frames"},
        {"hold ui_jump", "an action name"},
        {"hold", "an action name"},
        {"key NoSuchKey", "a key name"},
        {"key A B", "a key name"},
        {"key", "a key name"},
        {"focus", "'lost' or 'gained'"},
        {"focus away", "'lost' or 'gained'"},
        {"click 10", "two numbers X Y"},
        {"touch 1 2 3", "two numbers X Y"},
        {"move x 2", "two numbers X Y"},
        {"wheel left", "'up' or 'down'"},
        {"drag", "a number"},
        {"screenshot", "a file name"},
        {"dump", "a file name"},
        {"quit now", "'quit' expects nothing"},
        {"WAIT 1", "unknown command 'WAIT'"},
        {"pad", "'attach', 'detach'"},
        {"pad attach now", "'attach', 'detach'"},
        {"pad press z", "'attach', 'detach'"},
        {"pad axis leftx 40000", "'attach', 'detach'"},
        {"pad axis leftx 1.5", "'attach', 'detach'"},
        // The forms a recording writes.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptLine parsed = parse_script_line(c.line, 42);
        ASSERT_EQ(parsed.kind, ScriptLine::ERROR);
        // rfind with position 0 can match only at the very start, so this tests for a prefix: the
        // message has to open with the line number passed in.
        EXPECT_EQ(parsed.error.rfind("script line 42: ", 0), 0U) << parsed.error;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
}

TEST(ScriptTest, WaitCoversItsSecondsInWholeFrames) {
    EXPECT_EQ(frames_for_seconds(0.4, 60), 24);
    EXPECT_EQ(frames_for_seconds(1.0, 60), 60);
    // 0.41 s at 60 frames a second is 24.6 frames; 24 would end before the wait is over, so the
    // count goes up to 25.
    EXPECT_EQ(frames_for_seconds(0.41, 60), 25);
    EXPECT_EQ(frames_for_seconds(0.0, 60), 0);
    EXPECT_EQ(frames_for_seconds(0.1, 30), 3);
}

// Counts and stamps past the frame bound are malformed lines, and so is a script whose lines
// add up past it: no sum of frames can overflow, and no run goes on for ever.
TEST(ScriptTest, FrameCountsStayWithinTheirBound) {
    // Each value is refused by the line parser alone, before any adding up. 9223372036854775807 is
    // the largest signed 64-bit number, so adding even one frame to it would overflow.
    for (const std::string line :
         {"frames 9223372036854775807", "frames 1000000001", "@1000000001 key S",
          "@9223372036854775807 tick 0.1", "wait 1e300", "tick 1e300", "wait 1000001"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parse_script_line(line, 1).kind, ScriptLine::ERROR);
    }
    // The bound itself is still allowed on a single line; one frame more is refused above.
    EXPECT_EQ(parse_script_line("frames 1000000000", 1).kind, ScriptLine::COMMAND);
    // The longest wait, 1000000 seconds, at 1000 frames a second gives exactly the frame bound;
    // this ties the two limits together.
    EXPECT_EQ(frames_for_seconds(1e6, 1000.0), MAX_SCRIPT_FRAMES);

    struct Case {
        std::string script;
        std::string error;  // empty: it loads
    };
    // Frames adding up to exactly 1000000000 load (999999999 + 1), but a key stamped at that frame
    // does not. In the last case the wait fails on its own, being longer than 1000000 seconds, so
    // the message is about its operand and not about the total.
    const std::vector<Case> cases = {
        {"frames 999999999\nframes 1\n", ""},
        {"frames 1000000000\nframes 1\n",
         "script line 2: the script would run more than 1000000000 frames"},
        {"@1000000000 key S\n", "script line 1: the script would run more than 1000000000 frames"},
        {"frames 600000000\nwait 10000000\n", "script line 2: 'wait' expects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::istringstream in(c.script);
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_EQ(read_script(in, commands, error), c.error.empty());
        // Compares only the beginning of the message. For a script that loads, both sides are
        // empty and the return value above decides.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

// What a message quotes of a foreign line, and the name a replay shows for a recorded folder.
TEST(ScriptTest, ForeignTextIsShownHarmlessly) {
    struct Case {
        std::string text;
        std::string quoted;  // printable
        std::string shown;   // shown_folder_name
    };
    // printable keeps well-formed UTF-8, doubles backslashes and writes control characters and
    // malformed bytes as \xNN. shown_folder_name is stricter: it percent-encodes control
    // characters, direction marks, quotes, $, !, backslash and % itself, and puts one replacement
    // character for each malformed byte, so two for the overlong pair and three for the surrogate.
    // The string with a NUL is given its length, or it would end after the "a"; the literal before
    // "31m" is split so that the hex escape does not swallow the digits.
    const std::vector<Case> cases = {
        {"/home/ana/.local/share/mirethul", "/home/ana/.local/share/mirethul",
         "/home/ana/.local/share/mirethul"},
        {"/home/jos\xc3\xa9/Mes Jeux (old)", "/home/jos\xc3\xa9/Mes Jeux (old)",
         "/home/jos\xc3\xa9/Mes Jeux (old)"},
        {"\x1b]0;x\x07\x1b[2J", "\\x1b]0;x\\x07\\x1b[2J", "%1B]0;x%07%1B[2J"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7f", "a%00b%7F"},
        {"caf\xe9 \xff", "caf\\xe9 \\xff", "caf\xef\xbf\xbd \xef\xbf\xbd"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m", "%C2%9B31m"},
        {"\xc0\xaf overlong", "\\xc0\\xaf overlong", "\xef\xbf\xbd\xef\xbf\xbd overlong"},
        {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate",
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd surrogate"},
        {"$(id) `id` !! \"q\" 'q' 100%", "$(id) `id` !! \"q\" 'q' 100%",
         "%24(id) %60id%60 %21%21 %22q%22 %27q%27 100%25"},
        {"back\\slash", "back\\\\slash", "back%5Cslash"},
        {"\xe2\x80\xaegpj.exe \xe2\x81\xa6", "\xe2\x80\xaegpj.exe \xe2\x81\xa6",
         "%E2%80%AEgpj.exe %E2%81%A6"},
    };
    for (const Case& c : cases) {
        // The trace shows the escaped form, since the raw text holds terminal control sequences.
        SCOPED_TRACE(printable(c.text));
        EXPECT_EQ(printable(c.text), c.quoted);
        EXPECT_EQ(shown_folder_name(c.text), c.shown);
    }
}

// Every recording and script the fuzzer was seeded with, or ever failed on, keeps its promises.
TEST(ScriptTest, EveryRecordingCorpusFileKeepsTheReadersPromises) {
    const std::filesystem::path corpus =
        std::filesystem::path(MIRETHUL_SOURCE_ROOT) / "fuzz/recording_corpus";
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path(), std::ios::binary);
        // The inner parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<std::string> fault =
            recording_fuzz::run_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // The message is built only when the check fails, so fault is dereferenced only when it
        // holds a value.
        EXPECT_FALSE(fault) << *fault;
        ++files;
    }
    // Without a minimum count, an empty folder would let the loop pass having tested nothing.
    EXPECT_GE(files, 5U);
}

// A head binds no more keys than any table holds, however many lines a stranger writes.
TEST(ScriptTest, ARecordingsHeadBindsAtMostSoManyKeys) {
    std::ifstream in(
        std::filesystem::path(MIRETHUL_SOURCE_ROOT) / "fuzz/recording_corpus/recorded_run",
        std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Points just past the newline, at the first bind line, so whole lines can be inserted there.
    // If no such line exists, npos + 1 wraps to 0 and the check below stops the test.
    const size_t at = recorded.find("\nbind ") + 1;
    ASSERT_GT(at, 1U);
    for (const int extra : {100, 5000}) {
        SCOPED_TRACE(extra);
        std::string text = recorded;
        std::string lines;
        // The keys cycle through F1 to F12 (i = 11 gives F12, i = 12 gives F1 again), so the run
        // of 100 also shows that repeated binds are accepted.
        for (int i = 0; i < extra; ++i)
            lines += "bind ui_up plain F" + std::to_string(1 + i % 12) + "\n";
        text.insert(at, lines);
        // The stream reads from text's own buffer, so text must stay alive and unchanged until
        // fclose.
        std::FILE* file = ::fmemopen(text.data(), text.size(), "rb");
        ASSERT_NE(file, nullptr);
        Recording recording;
        std::string error;
        const bool loaded = read_recording(file, "many.rec", 1, recording, error);
        std::fclose(file);
        // 4000 merely separates the two runs, 100 and 5000; the reader's own limit is the 4096
        // named in the message.
        EXPECT_EQ(loaded, extra < 4000) << error;
        if (!loaded) {
            EXPECT_NE(error.find("more than 4096 'bind' lines"), std::string::npos) << error;
        }
    }
}
