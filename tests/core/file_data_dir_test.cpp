#include "platform/file_data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_folder.h"

namespace {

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

TEST(FileDataDirTest, LeftoverTemporaryFilesAreIgnoredThenCleanedUp) {
    TempFolder tmp;
    FileDataDir dir(tmp.path());
    tmp.put("save.json", "old");
    tmp.put("save.json.tmp-4242", "half");
    tmp.put("other.json.tmp-1", "not ours");
    EXPECT_EQ(dir.read_text("save.json"), "old");

    std::string error;
    ASSERT_TRUE(dir.write_atomic("save.json", "new", error)) << error;
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"other.json.tmp-1", "save.json"}));
    EXPECT_EQ(tmp.get("save.json"), "new");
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
    namespace fs = std::filesystem;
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
        if (c.target_exists)
            tmp.put("other/" + c.target, "old");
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
        EXPECT_EQ(entries(other), std::vector<std::string>{c.target});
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
