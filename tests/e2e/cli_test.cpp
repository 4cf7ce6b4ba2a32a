/*
 * Starts the game binary with chosen arguments and scripts and judges it from outside, by exit
 * status, the two output streams, JSON state dumps and the files it writes. Most tests go through
 * GameRunner, which hands back a finished run; one holds a GameProcess open and trades lines with
 * it. Scripts advance the game by frames, so the expected frame counts are exact sums at the frame
 * rate in force. Each test has its own runner, whose folder holds the files that test names.
 */
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_game.h"

// These hold for any screen: they use only the frame count, the time and the screen name.

TEST(CommandLineTest, HelpAndVersionExitZero) {
    GameRunner runner;
    GameRun help = runner.run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--headless", "--seed", "--script", "--frames", "--fps", "--data-dir", "--assets",
          "--screenshot", "--dump-state", "--fullscreen", "--map-view", "--record", "--replay"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    GameRun version = runner.run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, newline included, so one extra line on standard output fails
    // here.
    EXPECT_EQ(version.out, std::string("mirethul ") + MIRETHUL_VERSION + "\n");
}

TEST(CommandLineTest, BadFlagsPrintUsageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},    {"--seed"},   {"--seed", "x"},         {"--frames", "-1"},
        {"--fps", "0"}, {"--script"}, {"--headless", "extra"},
    };
    GameRunner runner;
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        GameRun run = runner.run(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: mirethul"), std::string::npos) << run.err;
        // Usage belongs on standard error, so a caller reading standard output gets nothing from a
        // refused command line.
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(HeadlessRunTest, MalformedScriptStopsWithTwoNamingTheLine) {
    struct Case {
        std::string script;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"dump -\nframes 2\njump 3\n", "script line 3"},
        {"# setup\n\nwait soon\nquit\n", "script line 3"},
        {"click 10\n", "script line 1"},
    };
    GameRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun run = runner.headless(1, c.script, {"--dump-state", "-"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("expect"), std::string::npos) << run.err;
        // The whole file is checked before anything runs.
        EXPECT_TRUE(run.dumps().empty()) << run.out;
    }
}

TEST(HeadlessRunTest, StandardInputIsCheckedLineByLine) {
    GameRunner runner;
    // Piped input cannot be checked ahead, so the two lines before the bad one do run: the dump
    // shows frame 2. The later "frames 5" and its dump are dropped, and the error exit writes no
    // --dump-state either, hence one dump in all.
    GameRun run = runner.run({"--headless", "--data-dir", runner.folder().file("data"), "--script",
                              "-", "--dump-state", "-"},
                             "", "frames 2\ndump -\nwait x\nframes 5\ndump -\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("script line 3"), std::string::npos) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1U);
    EXPECT_EQ(dumps[0]["frame"], 2);
}

TEST(HeadlessRunTest, TalksToARunningGame) {
    GameRunner runner;
    GameProcess game(
        {"--headless", "--seed", "5", "--data-dir", runner.folder().file("data"), "--script", "-"});
    game.send("frames 3");
    game.send("dump -");
    // The script input is still open here, so the reply must be flushed at once; if it were held
    // back until exit, this read would get no line.
    auto first = game.read_line();
    ASSERT_TRUE(first);
    EXPECT_EQ(nlohmann::json::parse(*first)["frame"], 3);
    game.send("wait 0.5");
    game.send("dump -");
    auto second = game.read_line();
    ASSERT_TRUE(second);
    auto state = nlohmann::json::parse(*second);
    // 3 frames plus 0.5 s at 60 frames a second, 3 + 30 = 33.
    EXPECT_EQ(state["frame"], 33);
    EXPECT_NEAR(state["time"].get<double>(), 33.0 / 60, 1e-9);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

TEST(HeadlessRunTest, ScreenshotsAreTheFullView) {
    GameRunner runner;
    std::string during = runner.folder().file("during.png");
    std::string at_exit = runner.folder().file("exit.png");
    GameRun run = runner.headless(2, "frames 3\nscreenshot " + during + "\nframes 1\n",
                                  {"--screenshot", at_exit});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& path : {during, at_exit}) {
        SDL_Surface* image = IMG_Load(path.c_str());
        ASSERT_NE(image, nullptr) << path;
        EXPECT_EQ(image->w, 1152);
        EXPECT_EQ(image->h, 608);
        SDL_FreeSurface(image);
    }
}

TEST(HeadlessRunTest, SameSeedAndScriptGiveTheSameDump) {
    const std::string script =
        "frames 30\n"
        "hold ui_right\n"
        "wait 1\n"
        "release ui_right\n"
        "action ui_action\n"
        "key Escape\n"
        "click 500 300\n"
        "move 10 10\n"
        "wheel down\n"
        "touch 1000 500\n"
        "drag 12\n"
        "untouch 1000 500\n"
        "dump -\n";
    GameRunner runner;
    std::string file = runner.folder().file("state.json");
    // The exit dump goes to a file, leaving the script's own dump as the one on standard output.
    // No frame passes between the two, so they must be equal.
    GameRun a = runner.headless(77, script, {"--dump-state", file});
    std::string file_dump = runner.folder().get("state.json");
    GameRun b = runner.headless(77, script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    auto da = a.dumps();
    auto db = b.dumps();
    ASSERT_EQ(da.size(), 1U);
    ASSERT_EQ(db.size(), 1U);
    EXPECT_EQ(da[0], db[0]);
    // 30 from "frames 30", 60 from "wait 1", and three more from the input commands that follow:
    // 93.
    EXPECT_EQ(da[0]["frame"], 30 + 60 + 1 + 1 + 1);
    EXPECT_TRUE(da[0]["screen"] == "game" || da[0]["screen"] == "title");
    // With exceptions off, text that is not JSON gives a discarded value, which fails the
    // comparison instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(file_dump, nullptr, false), da[0]);
}

TEST(HeadlessRunTest, FramesAndQuitBoundTheRun) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        int frame;
    };
    // The --frames count is added after the script ends, 4 + 3 = 7, while quit drops both the rest
    // of the script and that count, leaving 4. A wait is converted at the --fps rate, so 1 s at 30
    // is 30 frames.
    const std::vector<Case> cases = {
        {"", {"--frames", "12"}, 12},
        {"frames 4\n", {"--frames", "3"}, 7},
        {"frames 4\nquit\nframes 10\n", {"--frames", "3"}, 4},
        {"wait 1\n", {"--fps", "30"}, 30},
    };
    GameRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--dump-state", "-"});
        GameRun run = runner.headless(3, c.script, args);
        ASSERT_EQ(run.status, 0) << run.err;
        auto dumps = run.dumps();
        ASSERT_EQ(dumps.size(), 1U);
        EXPECT_EQ(dumps[0]["frame"], c.frame);
    }
}

TEST(CommandLineTest, DataFolderIsCreatedFromFlagElseEnvironment) {
    GameRunner runner;
    // No parent of either path is made here, so the game has to create the whole chain.
    std::string from_flag = runner.folder().file("flag/nested/data");
    std::string from_env = runner.folder().file("env/data");
    auto is_folder = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    ::setenv("MIRETHUL_DATA_DIR", from_env.c_str(), 1);
    GameRun with_flag = runner.run({"--headless", "--data-dir", from_flag});
    EXPECT_EQ(with_flag.status, 0) << with_flag.err;
    EXPECT_TRUE(is_folder(from_flag));
    // This must come before the second run, which creates that folder.
    EXPECT_FALSE(is_folder(from_env));  // the flag wins
    GameRun with_env = runner.run({"--headless"});
    ::unsetenv("MIRETHUL_DATA_DIR");
    EXPECT_EQ(with_env.status, 0) << with_env.err;
    EXPECT_TRUE(is_folder(from_env));
}
