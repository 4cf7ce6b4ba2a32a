#include "platform/file_data_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FileDataDirTest, WritesReadsReplacesAndRemoves) {
    TempFolder tmp;
    FileDataDir dir(tmp.path() + "/");
    EXPECT_EQ(dir.full_path("a.json"), tmp.file("a.json"));
    EXPECT_FALSE(dir.exists("a.json"));
    EXPECT_FALSE(dir.read_text("a.json"));

    std::string error;
    ASSERT_TRUE(dir.write_atomic("a.json", "first", error)) << error;
    ASSERT_TRUE(dir.write_atomic("a.json", std::string("se\0cond", 7), error)) << error;
    EXPECT_TRUE(dir.exists("a.json"));
    EXPECT_EQ(dir.read_text("a.json"), std::string("se\0cond", 7));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"a.json"});

    EXPECT_TRUE(dir.remove("a.json"));
    EXPECT_FALSE(dir.exists("a.json"));
    EXPECT_FALSE(dir.remove("a.json"));
}

TEST(FileDataDirTest, RefusesNamesThatAreNotPlainFileNames) {
    TempFolder tmp;
    FileDataDir dir(tmp.path() + "/inner");
    ASSERT_TRUE(FileDataDir::ensure_folder(dir.folder()));
    tmp.put("outside.json", "keep");
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../outside.json", "a/b",
                                                            std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(dir.write_atomic(name, "x", error));
        EXPECT_EQ(error.substr(0, 6), "open: ");
        EXPECT_FALSE(dir.exists(name));
        EXPECT_FALSE(dir.read_text(name));
        EXPECT_FALSE(dir.remove(name));
    }
    EXPECT_EQ(tmp.get("outside.json"), "keep");
    EXPECT_TRUE(entries(dir.folder()).empty());
}

// In the folder the game owns, every temporary file of the target is a crashed writer's.
TEST(FileDataDirTest, LeftoverTemporaryFilesAreIgnoredThenCleanedUp) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    ASSERT_TRUE(dir.claim());
    tmp.put("save.json", "old");
    tmp.put("save.json.tmp-4242", "half");
    tmp.put("save.json.tmp-17-0123456789abcdef", "half");
    tmp.put("save.json.tmp-other", "someone else's");
    tmp.put("other.json.tmp-1", "not ours");
    EXPECT_EQ(dir.read_text("save.json"), "old");

    std::string error;
    ASSERT_TRUE(dir.write_atomic("save.json", "new", error)) << error;
    EXPECT_EQ(entries(tmp.path()),
              (std::vector<std::string>{FileDataDir::LOCK_NAME, "other.json.tmp-1", "save.json",
                                        "save.json.tmp-other"}));
    EXPECT_EQ(tmp.get("save.json"), "new");
}

// Where no lock says who writes (the settings folder, a link's target elsewhere), a young
// temporary file may be another running game's write in progress: only old ones go.
TEST(FileDataDirTest, AnotherWritersFreshTemporaryFileIsLeftAlone) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    tmp.put("save.json.tmp-4242", "a live write");
    tmp.put("save.json.tmp-4243-00000000deadbeef", "a crash long ago");
    const std::string old_one = tmp.file("save.json.tmp-4243-00000000deadbeef");
    const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(old_one, hour_ago);
    std::string error;
    ASSERT_TRUE(dir.write_atomic("save.json", "new", error)) << error;
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"save.json", "save.json.tmp-4242"}));
}

// Each write makes a temporary file of its own, exclusively: a file already there under any
// name is never opened, truncated or renamed, even when it is a link.
TEST(FileDataDirTest, TemporaryFilesAreNewAndOwnEachTime) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    tmp.put("victim", "keep");
    const std::string pid = std::to_string(::getpid());
    std::filesystem::create_symlink(tmp.file("victim"), tmp.file("save.json.tmp-" + pid));
    for (int i = 0; i < 20; ++i) {
        std::string error;
        ASSERT_TRUE(dir.write_atomic("save.json", "text " + std::to_string(i), error)) << error;
    }
    EXPECT_EQ(tmp.get("victim"), "keep");
    EXPECT_EQ(tmp.get("save.json"), "text 19");
    EXPECT_EQ(entries(tmp.path()),
              (std::vector<std::string>{"save.json", "save.json.tmp-" + pid, "victim"}));
}

TEST(FileDataDirTest, FailedStepsAreNamedAndLeaveNoTemporaryFile) {
    TempFolder tmp;
    tmp.put("file", "x");
    std::string error;

    // A data path below a regular file cannot hold files.
    FileDataDir below_file(tmp.file("file") + "/data");
    EXPECT_FALSE(below_file.write_atomic("save.json", "new", error));
    EXPECT_EQ(error, "open: Not a directory");
    EXPECT_FALSE(FileDataDir::ensure_folder(below_file.folder()));

    // A folder where the file should be: the rename is the step that fails.
    FileDataDir dir(tmp.path());
    ASSERT_TRUE(FileDataDir::ensure_folder(tmp.file("save.json/keep")));
    EXPECT_FALSE(dir.write_atomic("save.json", "new", error));
    EXPECT_EQ(error.substr(0, 8), "rename: ") << error;
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"file", "save.json"}));

    errno = 0;
    EXPECT_FALSE(dir.read_text("save.json"));
    EXPECT_EQ(errno, EISDIR);

    // An oversized file is refused before it is read (sparse, so the test stays cheap).
    std::filesystem::resize_file(tmp.file("file"), FileDataDir::MAX_READ_BYTES + 1);
    errno = 0;
    EXPECT_FALSE(dir.read_text("file"));
    EXPECT_EQ(errno, EFBIG);
}

TEST(FileDataDirTest, EnsureFolderCreatesMissingParents) {
    TempFolder tmp;
    const std::string nested = tmp.file("a/b/c");
    EXPECT_TRUE(FileDataDir::ensure_folder(nested));
    EXPECT_TRUE(FileDataDir::ensure_folder(nested + "/"));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_FALSE(FileDataDir::ensure_folder(""));
}

// A file that is a symbolic link: the write replaces what the link leads to, through chains
// and relative links, creating it when missing; the link itself stays, and the temporary file
// is made (and cleaned up) beside the target.
TEST(FileDataDirTest, WritesThroughSymbolicLinks) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link in the data folder -> to
        std::string target;  // the file that must hold the text afterwards, under `other`
        bool target_exists;
    };
    const std::vector<Case> cases = {
        {"an absolute link", {{"save.json", "@/real.json"}}, "real.json", true},
        {"a dangling link", {{"save.json", "@/new.json"}}, "new.json", false},
        {"a relative link", {{"save.json", "../other/real.json"}}, "real.json", true},
        {"a chain of links",
         {{"save.json", "hop.json"}, {"hop.json", "@/real.json"}},
         "real.json",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        fs::create_directories(tmp.file("data"));
        fs::create_directories(tmp.file("other"));
        const std::string other = tmp.file("other");
        if (c.target_exists) {
            tmp.put("other/" + c.target, "old");
            ::chmod(tmp.file("other/" + c.target).c_str(), 0600);
        }
        for (const auto& [link, to] : c.links) {
            std::string where = to[0] == '@' ? other + to.substr(1) : to;
            fs::create_symlink(where, tmp.file("data/" + link));
        }
        tmp.put("other/" + c.target + ".tmp-77", "left by a crash");
        FileDataDir dir(tmp.file("data"));
        std::string error;
        ASSERT_TRUE(dir.write_atomic("save.json", "new", error)) << error;
        EXPECT_TRUE(fs::is_symlink(tmp.file("data/save.json")));
        EXPECT_EQ(tmp.get("other/" + c.target), "new");
        EXPECT_EQ(dir.read_text("save.json"), "new");
        // The target keeps its permission bits, and a sibling that is no temporary file of
        // this process stays.
        if (c.target_exists) {
            EXPECT_EQ(fs::status(tmp.file("other/" + c.target)).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
        EXPECT_EQ(entries(other), (std::vector<std::string>{c.target, c.target + ".tmp-77"}));
        EXPECT_EQ(tmp.get("other/" + c.target + ".tmp-77"), "left by a crash");
    }

    TempFolder tmp;
    fs::create_symlink("b.json", tmp.file("a.json"));
    fs::create_symlink("a.json", tmp.file("b.json"));
    FileDataDir dir(tmp.path());
    std::string error;
    EXPECT_FALSE(dir.write_atomic("a.json", "x", error));
    EXPECT_EQ(error, "open: Too many levels of symbolic links");
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"a.json", "b.json"}));
}

// No data folder at all: nothing is there, and nothing can be written, removed or renamed.
TEST(FileDataDirTest, WithoutAFolderEveryOperationFails) {
    FileDataDir dir("");
    std::string error;
    EXPECT_FALSE(dir.exists("save.json"));
    errno = 0;
    EXPECT_FALSE(dir.read_text("save.json"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(dir.write_atomic("save.json", "x", error));
    EXPECT_EQ(error, "open: No such file or directory");
    EXPECT_FALSE(dir.remove("save.json"));
    EXPECT_FALSE(dir.rename("save.json", "save.json.bak"));
    EXPECT_EQ(dir.full_path("save.json"), "");
}

TEST(FileDataDirTest, RenameReplacesTheTarget) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    tmp.put("a", "first");
    tmp.put("b", "second");
    EXPECT_TRUE(dir.rename("a", "b"));
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"b"});
    EXPECT_EQ(tmp.get("b"), "first");
    EXPECT_FALSE(dir.rename("a", "b"));
    EXPECT_FALSE(dir.rename("b", "../b"));
}

// A FIFO, a folder or a file too large in a file's place is never waited on: each reads as
// nothing, with errno saying why.
TEST(FileDataDirTest, OddFilesReadAsNothingWithoutWaiting) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0600), 0);
    fs::create_directories(tmp.file("folder"));
    tmp.put("big", std::string(100, 'x'));
    struct Case {
        const char* name;
        size_t limit;
        int err;
    };
    for (const Case& c :
         {Case{"fifo", FileDataDir::MAX_READ_BYTES, EINVAL},
          Case{"folder", FileDataDir::MAX_READ_BYTES, EISDIR}, Case{"big", 99, EFBIG}}) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_FALSE(dir.read_text(c.name, c.limit));
        EXPECT_EQ(errno, c.err);
    }
    EXPECT_EQ(dir.read_text("big", 100), std::string(100, 'x'));
    // Written over, the FIFO becomes a plain file.
    std::string error;
    ASSERT_TRUE(dir.write_atomic("fifo", "now a file", error)) << error;
    EXPECT_EQ(dir.read_text("fifo"), "now a file");
}

// One game owns a folder at a time; another reads it but writes, removes and renames nothing.
TEST(FileDataDirTest, OneOwnerAtATime) {
    TempFolder tmp;
    tmp.put("save.json", "the owner's");
    auto owner = std::make_unique<FileDataDir>(tmp.path());
    ASSERT_TRUE(owner->claim());
    EXPECT_FALSE(owner->held_elsewhere());

    FileDataDir other(tmp.path());
    EXPECT_FALSE(other.claim());
    EXPECT_TRUE(other.held_elsewhere());
    EXPECT_EQ(other.read_text("save.json"), "the owner's");
    std::string error;
    EXPECT_FALSE(other.write_atomic("save.json", "mine", error));
    EXPECT_EQ(error, std::string("open: ") + DataDir::HELD_ELSEWHERE_REASON);
    EXPECT_FALSE(other.remove("save.json"));
    EXPECT_FALSE(other.rename("save.json", "save.json.bak"));
    EXPECT_EQ(tmp.get("save.json"), "the owner's");
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{FileDataDir::LOCK_NAME, "save.json"}));

    ASSERT_TRUE(owner->write_atomic("save.json", "the owner's next", error)) << error;
    // The lock ends with its owner; the next game to start owns the folder.
    owner.reset();
    FileDataDir next(tmp.path());
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.write_atomic("save.json", "next", error)) << error;
}

// A data folder removed while the game runs is made again by the next write, with the lock.
TEST(FileDataDirTest, AVanishedFolderIsMadeAgain) {
    TempFolder tmp;
    const std::string data = tmp.file("a/data");
    ASSERT_TRUE(FileDataDir::ensure_folder(data));
    FileDataDir dir(data);
    ASSERT_TRUE(dir.claim());
    fs::remove_all(tmp.file("a"));
    std::string error;
    ASSERT_TRUE(dir.write_atomic("save.json", "again", error)) << error;
    EXPECT_EQ(tmp.get("a/data/save.json"), "again");
    FileDataDir other(data);
    EXPECT_FALSE(other.claim());
}
