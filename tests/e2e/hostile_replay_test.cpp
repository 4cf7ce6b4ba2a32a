// Recordings from strangers, played by the real binary in a watched folder: a replay runs only
// what a recording holds, writes nothing but its own temporary folder and what its command line
// names, and shows and quotes a stranger's text without letting it act.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A world for one run of the game: a home, a temporary folder, a working folder and a victim's
// files, all under `watched`; the run's own output goes outside it.
class Sandbox {
  public:
    Sandbox() : _watched(_root.file("watched")) {
        for (const char* sub : {"", "/home", "/tmp", "/work", "/out", "/victim"})
            fs::create_directories(_watched + sub);
        write_text(_watched + "/victim/notes.txt", "mine\n");
        write_text(_watched + "/home/.bashrc", "# the user's own\n");
    }

    const std::string& watched() const { return _watched; }
    std::string file(const std::string& name) const { return _root.file(name); }

    // Runs the game in work/ with HOME, TMPDIR and the XDG folders inside the watched folder.
    Outcome run(const std::vector<std::string>& args, const std::string& stdin_text = "") const {
        const std::string in_path = _root.file("stdin");
        write_text(in_path, stdin_text);
        std::vector<std::string> full{MIRETHUL_BINARY};
        full.insert(full.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : full)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string out_path = _root.file("stdout");
        const std::string err_path = _root.file("stderr");
        const std::string home = _watched + "/home";
        const std::string tmp = _watched + "/tmp";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open(in_path.c_str(), O_RDONLY);
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || ::chdir((_watched + "/work").c_str()) != 0)
                ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
            ::unsetenv("MIRETHUL_DATA_DIR");
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        Outcome run;
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        run.out = read_text(out_path);
        run.err = read_text(err_path);
        return run;
    }

    // Every file and folder under the watched folder, with what a file holds.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> seen;
        for (const auto& entry : fs::recursive_directory_iterator(_watched)) {
            const std::string name = entry.path().string().substr(_watched.size());
            if (entry.is_symlink())
                seen[name] = "link to " + fs::read_symlink(entry.path()).string();
            else
                seen[name] = entry.is_regular_file() ? read_text(entry.path()) : "folder";
        }
        return seen;
    }

  private:
    TempFolder _root;
    std::string _watched;
};

// A short real run's recording, kept outside the watched folder.
struct Recorded {
    std::string head;  // through its 'save' line
    std::string body;
    int64_t frames = 0;  // the frames its ticks run
};

Recorded record_a_run(const Sandbox& box) {
    const std::string script = box.file("play.txt");
    write_text(script, "frames 2\nclick 576 250\nwait 0.2\nkey Down\n");
    const std::string rec = box.file("run.rec");
    Outcome run = box.run({"--headless", "--seed", "9", "--data-dir", box.file("data"), "--script",
                           script, "--record", rec});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = read_text(rec);
    const size_t save = text.find("\nsave 0 ");
    const size_t body = text.find('\n', save + 1) + 1;
    Recorded recorded{text.substr(0, body), text.substr(body), 0};
    for (size_t at = 0; (at = recorded.body.find(" tick ", at)) != std::string::npos; ++at)
        ++recorded.frames;
    return recorded;
}

// The head with its folder line replaced.
std::string with_folder(const Recorded& recorded, const std::string& folder_line) {
    std::string head = recorded.head;
    const size_t at = head.find("\nfolder ");
    const size_t end = head.find('\n', at + 1);
    return head.replace(at + 1, end - at - 1, folder_line);
}

std::string base64(const std::string& bytes) {
    static const char* ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            chunk |= uint8_t(bytes[i + 2]);
        out += ALPHABET[(chunk >> 18) & 63];
        out += ALPHABET[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? ALPHABET[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? ALPHABET[chunk & 63] : '=';
    }
    return out;
}

bool has_terminal_controls(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

// A recording that carries a command writing files, or any command --record never writes, is
// refused before the first frame with its line and exit status 2, and nothing in the watched
// folder changes (its temporary folder included: none is left).
TEST(HostileReplayTest, ARecordingThatWouldWriteOrDoMoreIsRefusedAndWritesNothing) {
    Sandbox box;
    const Recorded recorded = record_a_run(box);
    ASSERT_GT(recorded.frames, 10);
    const std::string at = "@" + std::to_string(recorded.frames) + " ";
    const std::string victim = box.watched() + "/victim/notes.txt";
    struct Case {
        std::string name;
        std::string line;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a dump over a file", at + "dump " + victim, "'dump' writes a file"},
        {"a dump up the tree", at + "dump ../home/.bashrc", "'dump' writes a file"},
        {"a dump without a stamp", "dump ../../watched/home/.profile", "'dump' writes a file"},
        {"a dump to standard output", at + "dump -", "'dump' writes a file"},
        {"a screenshot over a file", at + "screenshot " + victim, "'screenshot' writes a file"},
        {"a screenshot up the tree", at + "screenshot ../victim/new shot.png",
         "'screenshot' writes a file"},
        {"a screenshot with no name", at + "screenshot", "'screenshot' writes a file"},
        {"a wait", at + "wait 1", "'wait' is no line --record writes"},
        {"frames", at + "frames 3", "'frames' is no line --record writes"},
        {"frames past any bound", "frames 9223372036854775807", "'frames' expects"},
        {"a key", at + "key Escape", "'key' is no line --record writes"},
        {"a pad", at + "pad attach", "'pad' is no line --record writes"},
        {"a quit", at + "quit", "'quit' is no line --record writes"},
        {"a stamp past any bound", "@9223372036854775807 tick 0.1", "'@' expects"},
        {"terminal controls", "\x1b]0;owned\x07\x1b[2J", "unknown command '\\x1b]0;owned\\x07"},
        {"a NUL and a C1 control", at + std::string("key \0\xc2\x9b", 7) + "31m",
         "got '\\x00\\xc2\\x9b31m'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rec = box.file("hostile.rec");
        // In the middle of the input, as at its end: both stop before the first frame.
        write_text(rec, recorded.head + recorded.body + c.line + "\n" + at + "tick 0.016\n");
        const auto before = box.snapshot();
        const std::string kept = box.file("kept.json");
        Outcome run = box.run({"--headless", "--replay", rec, "--dump-state", kept});
        EXPECT_EQ(run.status, 2) << run.err;
        const int64_t line = std::count(recorded.head.begin(), recorded.head.end(), '\n') +
                             std::count(recorded.body.begin(), recorded.body.end(), '\n') + 1;
        EXPECT_NE(run.err.find("recording line " + std::to_string(line) + ": "), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(has_terminal_controls(run.err)) << run.err;
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_EQ(box.snapshot(), before);
        EXPECT_EQ(read_text(victim), "mine\n");
    }
}

// The head's folder is a stranger's text: shell and terminal payloads, bytes of no UTF-8
// character, a path up the tree. The replay plays, writes only the dump its command line
// names, removes its temporary folder, and the dump's save path carries nothing that acts
// when the dump is read by a shell or shown on a terminal.
TEST(HostileReplayTest, ARecordedFolderNameCarriesNoPayloadIntoTheOutput) {
    Sandbox box;
    const Recorded recorded = record_a_run(box);
    const std::string pwned = box.watched() + "/pwned";
    struct Case {
        std::string name;
        std::string folder_line;
        std::string shown;  // what the dump's save path starts with
    };
    const std::vector<Case> cases = {
        {"a plain folder", "folder text /home/a/.local/share/mirethul",
         "/home/a/.local/share/mirethul/"},
        {"shell substitutions", "folder text /x/$(touch " + pwned + ")/`touch " + pwned + "`",
         "/x/%24(touch " + pwned + ")/%60touch " + pwned + "%60/"},
        {"quotes and a history mark", "folder text /x/\"; touch " + pwned + " ; '!!",
         "/x/%22; touch " + pwned + " ; %27%21%21/"},
        {"terminal controls", "folder base64 " + base64("/x/\x1b]0;owned\x07\x1b[2J\r\n"),
         "/x/%1B]0;owned%07%1B[2J%0D%0A/"},
        {"bytes of no UTF-8 character", "folder base64 " + base64("/home/caf\xe9/\xff\xfe"),
         "/home/caf\xef\xbf\xbd/\xef\xbf\xbd\xef\xbf\xbd/"},
        {"a NUL and a right-to-left mark",
         "folder base64 " + base64(std::string("/a\0b/\xe2\x80\xaegpj.exe", 15)),
         "/a%00b/%E2%80%AEgpj.exe/"},
        {"up the tree", "folder text ../../victim", "../../victim/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rec = box.file("hostile.rec");
        write_text(rec, with_folder(recorded, c.folder_line) + recorded.body);
        const auto before = box.snapshot();
        const std::string dump = box.watched() + "/out/dump.json";
        Outcome run = box.run({"--headless", "--replay", rec, "--dump-state", dump});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(has_terminal_controls(run.err)) << run.err;

        auto after = box.snapshot();
        ASSERT_EQ(after.count("/out/dump.json"), 1U);
        const std::string text = after["/out/dump.json"];
        after.erase("/out/dump.json");
        EXPECT_EQ(after, before);

        const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(state.is_object()) << text;
        const std::string save_path = state["game"]["save_path"].get<std::string>();
        EXPECT_EQ(save_path.rfind(c.shown, 0), 0U) << save_path;
        EXPECT_EQ(save_path.find_first_of("$`!\"'\\\x1b"), std::string::npos) << save_path;

        // The attack: the dump used as a shell's start-up file runs nothing.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl("/bin/sh", "sh", dump.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_FALSE(fs::exists(pwned));
        fs::remove(dump);
    }
}

// A recording too large is refused with the limit before it is read into memory: the whole
// file (told by its size; this one is sparse) and a single line.
TEST(HostileReplayTest, ARecordingTooLargeIsRefusedWithTheLimit) {
    Sandbox box;
    const Recorded recorded = record_a_run(box);
    const std::string huge = box.file("huge.rec");
    write_text(huge, recorded.head + recorded.body);
    ASSERT_EQ(::truncate(huge.c_str(), (off_t{64} << 20) + 1), 0);
    Outcome whole = box.run({"--headless", "--replay", huge});
    EXPECT_EQ(whole.status, 2);
    EXPECT_NE(whole.err.find("is larger than 64 MiB"), std::string::npos) << whole.err;

    const std::string long_line = box.file("long.rec");
    const int64_t line = std::count(recorded.head.begin(), recorded.head.end(), '\n') + 1;
    write_text(long_line,
               recorded.head + "# " + std::string(size_t{1} << 20, 'x') + "\n" + recorded.body);
    Outcome one = box.run({"--headless", "--replay", long_line});
    EXPECT_EQ(one.status, 2);
    EXPECT_NE(one.err.find("recording line " + std::to_string(line) + ": longer than 1 MiB"),
              std::string::npos)
        << one.err;
}

// Frame counts that would overflow, or run for ever, are refused before the first frame, from
// a script file, from standard input and from a recording.
TEST(HostileReplayTest, AbsurdFrameCountsAreRefused) {
    Sandbox box;
    struct Case {
        std::string name;
        std::string script;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"frames past the bound", "frames 9223372036854775807\nframes 1\n",
         "script line 1: 'frames' expects a whole number of frames (0 or more, at most"},
        {"frames that add up past it", "frames 1000000000\nframes 1\n",
         "script line 2: the script would run more than 1000000000 frames"},
        {"a stamp past it", "@9223372036854775807 key S\n", "script line 1: '@' expects"},
        {"a wait past it", "wait 1e300\n", "script line 1: 'wait' expects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = box.file("absurd.txt");
        write_text(script, c.script);
        Outcome from_file = box.run({"--headless", "--script", script, "--dump-state", "-"});
        EXPECT_EQ(from_file.status, 2);
        EXPECT_NE(from_file.err.find(c.said), std::string::npos) << from_file.err;
        EXPECT_EQ(from_file.out, "");
    }
    // Standard input reads line by line: the bad line stops the run as it arrives.
    Outcome streamed =
        box.run({"--headless", "--script", "-"}, "frames 9223372036854775807\nframes 1\n");
    EXPECT_EQ(streamed.status, 2);
    EXPECT_NE(streamed.err.find("script line 1: 'frames' expects"), std::string::npos)
        << streamed.err;
}

// A replay that was killed leaves its folder behind; the next replay removes it once its
// owner is gone, and only that: a live owner's folder, one whose lock is held, one another
// user could enter, a link and a folder without an owner stay.
TEST(HostileReplayTest, AKilledReplaysFolderIsRemovedByTheNextReplay) {
    Sandbox box;
    const Recorded recorded = record_a_run(box);
    const std::string rec = box.file("run.rec");
    const std::string tmp = box.watched() + "/tmp";

    // A process that is gone, and whose id is therefore free.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    auto left = [&](const std::string& name, pid_t owner, mode_t mode) {
        const std::string folder = tmp + "/" + name;
        fs::create_directories(folder);
        ::chmod(folder.c_str(), mode);
        write_text(folder + "/.owner", std::to_string(owner) + "\n");
        write_text(folder + "/savegame_1.json", "{\"reporter's\": \"save\"}");
        return folder;
    };
    const std::string abandoned = left("mirethul-replay-dead00", dead, 0700);
    const std::string live = left("mirethul-replay-live00", ::getpid(), 0700);
    const std::string locked = left("mirethul-replay-lock00", dead, 0700);
    const std::string open_to_all = left("mirethul-replay-open00", dead, 0755);
    const std::string elsewhere = left("elsewhere", dead, 0700);
    fs::create_directory_symlink(elsewhere, tmp + "/mirethul-replay-link00");
    fs::create_directories(tmp + "/mirethul-replay-none00");
    ::chmod((tmp + "/mirethul-replay-none00").c_str(), 0700);
    // The lock another pid namespace's replay would hold.
    const int lock = ::open((locked + "/.owner").c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    Outcome run = box.run({"--headless", "--replay", rec, "--dump-state", "-"});
    ::close(lock);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(abandoned));
    for (const std::string& kept :
         {live, locked, open_to_all, elsewhere, tmp + "/mirethul-replay-none00"}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(fs::is_directory(kept));
    }
    EXPECT_TRUE(fs::exists(elsewhere + "/savegame_1.json"));
    EXPECT_TRUE(fs::is_symlink(tmp + "/mirethul-replay-link00"));
    // The replay's own folder went with it: only the folders above are left.
    size_t folders = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp))
        ++folders;
    EXPECT_EQ(folders, 6U);
}
