// `cmake --install` of this build into a staging folder, as `make install DESTDIR=...` does:
// the tree runs from any folder and finds its files, and its desktop metadata passes the
// desktop's own validators. Also: an assets folder without the game's files is refused.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

namespace {

namespace fs = std::filesystem;

// The desktop entry, the metainfo file and every icon carry this name, so the paths below are
// built from it.
const std::string APP_ID = MIRETHUL_APP_ID;

struct Program {
    // Stays -1 when the fork or the wait fails, or when a signal ends the child. Real exit codes
    // are 0 to 255, so a crash can't pass for one of them.
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs `args` (searched on PATH) in `cwd`, with `env` added to the environment. No shell.
Program run_program(std::vector<std::string> args, const std::string& cwd,
                    const std::vector<std::pair<std::string, std::string>>& env,
                    const TempFolder& folder) {
    // Shared by every call in this process, so each run gets its own file: program-1.out, then
    // program-2.out. Runs in one folder don't overwrite each other's output.
    static int runs = 0;
    const std::string out_path = folder.file("program-" + std::to_string(++runs) + ".out");
    // These pointers reach into the strings of `args`, which is a copy owned by this call, so
    // `args` must not change between here and execvp.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // execvp finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    Program result;
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::fopen(out_path.c_str(), "w");
        // The output file is opened before chdir, so child and parent mean the same file even if
        // the path is relative. The child leaves with _exit, which skips the exit handlers and
        // stdio buffers it inherited from the test process.
        if (out == nullptr || ::chdir(cwd.c_str()) != 0)
            _exit(127);
        // Both descriptors share one open file and thus one write position, so output and errors
        // follow each other instead of overwriting.
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        // Set after the fork, so the test process keeps its own environment; the 1 replaces a
        // value that is already there.
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    // Read only after waitpid, when the child has finished writing. A file that can't be opened
    // gives an empty output.
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

// A file that can't be read gives an empty string, so a search for expected text in it fails the
// test.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A width and height of 0 with no pixels means that the image could not be loaded or converted.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // RGBA8888
};

// Converts to one pixel format, so pictures can be compared however their files store colour. Both
// surfaces are freed here; the caller gets a copy of the pixels.
Picture load_picture(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr)
        return picture;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr)
        return picture;
    picture.w = rgba->w;
    picture.h = rgba->h;
    // Copied row by row because a row may take more bytes than its pixels need: `pitch` is the
    // real distance between rows, and the padding must stay out of the comparison.
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch);
        picture.pixels.insert(picture.pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return picture;
}

size_t colour_count(const Picture& picture) {
    return std::set<uint32_t>(picture.pixels.begin(), picture.pixels.end()).size();
}

// Installs once for the whole suite and shares the tree through static members. Setup only records
// the result, so each test first asserts `install.status`.
class InstalledTreeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new TempFolder();
        stage = folder->file("stage");
        prefix = stage + "/usr";
        // DESTDIR is put in front of the install prefix, so files meant for /usr land in
        // stage/usr, which is what `prefix` names.
        install =
            run_program({MIRETHUL_CMAKE, "--install", MIRETHUL_RUNTIME_ROOT, "--prefix", "/usr"},
                        folder->path(), {{"DESTDIR", stage}}, *folder);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    // The installed binary, started from a folder of its own far from the tree.
    Program run_installed(std::vector<std::string> args) {
        // The folder must exist, or the chdir in run_program fails and the status is 127. Creating
        // it again on a later call does no harm.
        fs::create_directories(folder->file("elsewhere"));
        args.insert(args.begin(), prefix + "/bin/mirethul");
        return run_program(args, folder->file("elsewhere"), {}, *folder);
    }

    static inline TempFolder* folder = nullptr;
    static inline std::string stage;
    static inline std::string prefix;
    static inline Program install;
};

TEST_F(InstalledTreeTest, HoldsTheGameItsMetadataIconsFontLicenceAndManPage) {
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path share = fs::path(prefix) / "share";
    for (const fs::path& file :
         {fs::path(prefix) / "bin" / "mirethul", share / "mirethul" / "assets" / "hero-3.png",
          share / "mirethul" / "assets" / "dungeon.ogg",
          share / "mirethul" / "fonts" / "alagard.ttf",
          share / "applications" / (APP_ID + ".desktop"),
          share / "metainfo" / (APP_ID + ".metainfo.xml"), share / "man" / "man6" / "mirethul.6"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The decoded size is checked, not just the file's presence: a 64 pixel image in the 128x128
    // folder fails, and so does a missing icon, which loads as 0 by 0.
    for (int size : {32, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const fs::path icon =
            share / "icons" / "hicolor" / (side + "x" + side) / "apps" / (APP_ID + ".png");
        const Picture picture = load_picture(icon.string());
        EXPECT_EQ(picture.w, size) << icon;
        EXPECT_EQ(picture.h, size) << icon;
    }
    // The font's licence lies beside the font.
    const std::string licence = read_text(share / "mirethul" / "fonts" / "alagard.ttf.copyright");
    EXPECT_NE(licence.find("DotGothic16"), std::string::npos);
    EXPECT_NE(licence.find("OFL-1.1"), std::string::npos);
    // The metadata names this version.
    const std::string version = MIRETHUL_VERSION;
    // The closing quote is part of the search, so version 1.2 is not satisfied by an entry for
    // 1.2.1.
    EXPECT_NE(read_text(share / "metainfo" / (APP_ID + ".metainfo.xml"))
                  .find("<release version=\"" + version + "\""),
              std::string::npos);
    EXPECT_NE(read_text(share / "man" / "man6" / "mirethul.6").find("\"mirethul " + version + "\""),
              std::string::npos);
}

TEST_F(InstalledTreeTest, DesktopValidatorsAcceptTheInstalledMetadata) {
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path share = fs::path(prefix) / "share";
    // A validator that isn't on PATH gives status 127 and so fails the test instead of skipping
    // it.
    const Program desktop = run_program(
        {"desktop-file-validate", (share / "applications" / (APP_ID + ".desktop")).string()},
        folder->path(), {}, *folder);
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << "warnings count too";
    // --no-net keeps the result independent of a network connection.
    const Program appstream =
        run_program({"appstreamcli", "validate", "--no-net",
                     (share / "metainfo" / (APP_ID + ".metainfo.xml")).string()},
                    folder->path(), {}, *folder);
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    EXPECT_NE(appstream.output.find("Validation was successful"), std::string::npos)
        << appstream.output;
}

TEST_F(InstalledTreeTest, RunsFromAnotherFolderAndDrawsWhatTheBuildDraws) {
    ASSERT_EQ(install.status, 0) << install.output;
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    for (const Case& c : {Case{"title", {}}, Case{"map", {"--map-view"}}}) {
        SCOPED_TRACE(c.name);
        const std::string installed = folder->file(std::string(c.name) + "-installed.png");
        const std::string built = folder->file(std::string(c.name) + "-built.png");
        // Both programs get this same list, seed and data folder included; only the screenshot
        // path appended later differs.
        std::vector<std::string> args{"--headless",         "--seed",   "4", "--data-dir",
                                      folder->file("data"), "--frames", "5"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::vector<std::string> from_tree = args;
        from_tree.insert(from_tree.end(), {"--screenshot", installed});
        const Program run = run_installed(from_tree);
        ASSERT_EQ(run.status, 0) << run.output;
        GameRunner runner;
        std::vector<std::string> from_build = args;
        from_build.insert(from_build.end(), {"--screenshot", built});
        ASSERT_EQ(runner.run(from_build).status, 0);

        const Picture a = load_picture(installed);
        const Picture b = load_picture(built);
        // Must come before the comparison: two pictures that failed to load are both empty and
        // would count as equal.
        ASSERT_EQ(a.w, 1152);
        ASSERT_EQ(a.h, 608);
        // Not an empty picture: the title's text, the map's tiles.
        EXPECT_GT(colour_count(a), 16u);
        // The same font and images as the build tree's, so none was missing.
        EXPECT_TRUE(a.pixels == b.pixels) << "the installed tree draws differently";
    }
}

TEST(AssetsFlagTest, AFolderWithoutTheGameFilesIsAClearErrorWithExitTwo) {
    GameRunner runner;
    TempFolder empty;
    // Nothing, a missing folder, and images without the font.
    fs::create_directories(empty.file("images/assets"));
    // Copies the contents of the build's assets folder only, so the fonts are left out.
    fs::copy(fs::path(MIRETHUL_RUNTIME_ROOT) / "assets", empty.file("images/assets"),
             fs::copy_options::recursive);
    for (const std::string& dir : {empty.path(), empty.file("nowhere"), empty.file("images")}) {
        GameRun run =
            runner.headless(1, "", {"--assets", dir, "--frames", "1", "--dump-state", "-"});
        EXPECT_EQ(run.status, 2) << dir;
        EXPECT_NE(run.err.find("--assets " + dir), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("game's files"), std::string::npos) << run.err;
        // No state dump means that the program stopped before its script or frames produced one.
        EXPECT_TRUE(run.dumps().empty()) << "nothing ran";
    }
    // The build's run-time tree holds them.
    GameRun good = runner.headless(
        1, "", {"--assets", MIRETHUL_RUNTIME_ROOT, "--frames", "1", "--dump-state", "-"});
    // The same flags with a complete folder succeed, so the refusals above come from the folders
    // and not from the other arguments.
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.dumps().size(), 1u);
}

}  // namespace
