#include "platform/sdl/probed_choice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using Answer = GpuProbe::Answer;
using Failure = GpuProbe::Failure;
using Verdict = ProbedChoice::Verdict;

std::optional<Answer> answers_gpu() {
    return Answer::GPU;
}
std::optional<Answer> answers_cpu() {
    return Answer::CPU;
}
std::optional<Answer> answers_untold() {
    return Answer::UNTOLD;
}
// SDL could not start.
std::optional<Answer> fails() {
    return std::nullopt;
}
std::optional<Answer> crashes() {
    ::prctl(PR_SET_DUMPABLE, 0);  // no core file
    ::raise(SIGABRT);
    return Answer::GPU;
}
std::optional<Answer> hangs() {
    for (;;)
        ::pause();
}

// A machine in a temporary folder: its devices, what /sys says of them and its boot.
struct Machine {
    TempFolder root;
    ProbeMemory::Places places{root.file("dev"), root.file("sys"), root.file("boot_id")};

    explicit Machine(const std::vector<std::string>& nodes, std::string boot = "boot-1") {
        std::filesystem::create_directories(places.dev + "/dri");
        for (const std::string& node : nodes)
            root.put("dev/dri/" + node, "");
        root.put("boot_id", boot + "\n");
    }
    // What /sys tells of a render node: its PCI identity and its kernel driver.
    void describe(const std::string& node, const std::string& vendor, const std::string& driver) {
        const std::string device = places.sys + "/class/drm/" + node + "/device";
        std::filesystem::create_directories(device);
        root.put("sys/class/drm/" + node + "/device/vendor", vendor + "\n");
        root.put("sys/class/drm/" + node + "/device/device", "0x1050\n");
        std::filesystem::create_directories(places.sys + "/bus/pci/drivers/" + driver);
        std::filesystem::create_symlink("../../../../bus/pci/drivers/" + driver,
                                        device + "/driver");
    }
};

// No child of this process is left, running or unreaped.
bool no_child_left() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

constexpr std::chrono::milliseconds SHORT_LIMIT{200};

}  // namespace

// Where a render node exists, the answer comes from a child process or from what an earlier
// start remembered; whatever the child does (answers, fails, crashes, hangs), the game gets a
// verdict, no child is left behind, and only a real answer is remembered. Without a node, or
// with the renderer or a headless driver chosen from outside, nothing is probed.
TEST(ProbedChoice, TheVerdictComesFromTheChildOrFromMemory) {
    enum class Kept { NOTHING, GPU, CPU, OTHER_KEY, JUNK };
    struct Case {
        std::string name;
        std::vector<std::string> nodes;
        Kept kept;
        GpuProbe::Body body;
        Verdict verdict;
        bool probed;
        Failure failure;
        Kept kept_after;
        std::string video_driver = "";
        bool chosen_outside = false;
    };
    const std::vector<Case> cases = {
        {"no node",
         {},
         Kept::NOTHING,
         answers_gpu,
         Verdict::UNDECIDED,
         false,
         Failure::NOT_STARTED,
         Kept::NOTHING},
        {"node, the CPU draws",
         {"renderD128"},
         Kept::NOTHING,
         answers_cpu,
         Verdict::SOFTWARE,
         true,
         Failure::NONE,
         Kept::CPU},
        {"node, a GPU draws",
         {"renderD128"},
         Kept::NOTHING,
         answers_gpu,
         Verdict::GPU,
         true,
         Failure::NONE,
         Kept::GPU},
        {"node, untold",
         {"renderD128"},
         Kept::NOTHING,
         answers_untold,
         Verdict::UNDECIDED,
         true,
         Failure::NONE,
         Kept::NOTHING},
        {"node, SDL fails",
         {"renderD128"},
         Kept::NOTHING,
         fails,
         Verdict::SOFTWARE,
         true,
         Failure::CRASHED,
         Kept::NOTHING},
        {"node, child crashes",
         {"renderD128"},
         Kept::NOTHING,
         crashes,
         Verdict::SOFTWARE,
         true,
         Failure::CRASHED,
         Kept::NOTHING},
        {"node, child hangs",
         {"renderD128"},
         Kept::NOTHING,
         hangs,
         Verdict::SOFTWARE,
         true,
         Failure::TIMED_OUT,
         Kept::NOTHING},
        {"remembered CPU",
         {"renderD128"},
         Kept::CPU,
         answers_gpu,
         Verdict::SOFTWARE,
         false,
         Failure::NOT_STARTED,
         Kept::CPU},
        {"remembered GPU",
         {"renderD128"},
         Kept::GPU,
         crashes,
         Verdict::GPU,
         false,
         Failure::NOT_STARTED,
         Kept::GPU},
        {"remembered for another machine",
         {"renderD128"},
         Kept::OTHER_KEY,
         answers_gpu,
         Verdict::GPU,
         true,
         Failure::NONE,
         Kept::GPU},
        {"memory damaged",
         {"renderD128"},
         Kept::JUNK,
         answers_cpu,
         Verdict::SOFTWARE,
         true,
         Failure::NONE,
         Kept::CPU},
        {"memory damaged, child hangs",
         {"renderD128"},
         Kept::JUNK,
         hangs,
         Verdict::SOFTWARE,
         true,
         Failure::TIMED_OUT,
         Kept::JUNK},
        {"renderer chosen outside",
         {"renderD128"},
         Kept::NOTHING,
         answers_gpu,
         Verdict::UNDECIDED,
         false,
         Failure::NOT_STARTED,
         Kept::NOTHING,
         "",
         true},
        {"offscreen driver",
         {"renderD128"},
         Kept::NOTHING,
         answers_gpu,
         Verdict::UNDECIDED,
         false,
         Failure::NOT_STARTED,
         Kept::NOTHING,
         "offscreen"},
        {"x11 asked for",
         {"renderD128"},
         Kept::NOTHING,
         answers_cpu,
         Verdict::SOFTWARE,
         true,
         Failure::NONE,
         Kept::CPU,
         "x11"},
        {"wayland first",
         {"renderD128"},
         Kept::NOTHING,
         answers_gpu,
         Verdict::GPU,
         true,
         Failure::NONE,
         Kept::GPU,
         "wayland,x11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(c.nodes);
        TempFolder data;
        FileDataDir memory(data.path());
        const std::string display = c.video_driver + "\n:0\n";
        const std::string key = ProbeMemory::machine_key(machine.places, display);
        auto text = [&](Kept kept) -> std::string {
            switch (kept) {
                case Kept::NOTHING:
                    return "<missing>";
                case Kept::GPU:
                    return ProbeMemory::text_for(key, Answer::GPU);
                case Kept::CPU:
                    return ProbeMemory::text_for(key, Answer::CPU);
                case Kept::OTHER_KEY:
                    return ProbeMemory::text_for("0123456789abcdef", Answer::CPU);
                case Kept::JUNK:
                    return ProbeMemory::text_for(key, Answer::CPU) + "answer gpu\n";
            }
            return "";
        };
        if (c.kept != Kept::NOTHING)
            data.put(ProbeMemory::FILE_NAME, text(c.kept));

        ProbedChoice choice;
        ProbedChoice::Setup setup;
        setup.places = machine.places;
        setup.memory = &memory;
        setup.body = c.body;
        setup.limit = SHORT_LIMIT;
        setup.video_driver = c.video_driver;
        setup.chosen_outside = c.chosen_outside;
        setup.display = display;
        choice.begin(setup);
        EXPECT_EQ(choice.finish(), c.verdict);
        EXPECT_EQ(choice.finish(), c.verdict);
        EXPECT_EQ(choice.probed(), c.probed);
        EXPECT_EQ(choice.failure(), c.failure);
        EXPECT_TRUE(no_child_left());
        EXPECT_EQ(data.get(ProbeMemory::FILE_NAME), text(c.kept_after));
    }
}

// A choice left unfinished (the game stopped before making its renderer) ends its child.
TEST(ProbedChoice, AnUnfinishedProbeLeavesNoChild) {
    Machine machine({"renderD128"});
    {
        ProbedChoice choice;
        ProbedChoice::Setup setup;
        setup.places = machine.places;
        setup.body = hangs;
        choice.begin(setup);
        EXPECT_TRUE(choice.probed());
    }
    EXPECT_TRUE(no_child_left());
}

// The remembered answer is bound to what it depends on: the render devices as /sys names
// them, the boot and the display. The same machine gives the same key; any change, another.
TEST(ProbeMemory, TheKeyChangesWithTheMachine) {
    auto key_of = [](const std::vector<std::string>& nodes, const std::string& boot,
                     const std::string& vendor, const std::string& driver,
                     const std::string& display) {
        Machine machine(nodes, boot);
        for (const std::string& node : nodes)
            machine.describe(node, vendor, driver);
        return ProbeMemory::machine_key(machine.places, display);
    };
    const std::vector<std::string> one = {"renderD128"};
    const std::string base = key_of(one, "boot-1", "0x1af4", "virtio-pci", ":0");
    EXPECT_EQ(key_of(one, "boot-1", "0x1af4", "virtio-pci", ":0"), base);
    const std::vector<std::string> others = {
        key_of(one, "boot-2", "0x1af4", "virtio-pci", ":0"),
        key_of(one, "boot-1", "0x8086", "virtio-pci", ":0"),
        key_of(one, "boot-1", "0x1af4", "i915", ":0"),
        key_of({"renderD128", "renderD129"}, "boot-1", "0x1af4", "virtio-pci", ":0"),
        key_of({"renderD129"}, "boot-1", "0x1af4", "virtio-pci", ":0"),
        key_of(one, "boot-1", "0x1af4", "virtio-pci", ":10"),
    };
    for (const std::string& other : others)
        EXPECT_NE(other, base);
    // Names that are not the kernel's render nodes are no part of it.
    EXPECT_EQ(key_of({"renderD128", "renderDx", "renderD"}, "boot-1", "0x1af4", "virtio-pci", ":0"),
              base);
}

// A file too large to be ours, or a folder where the file should be, is not believed.
TEST(ProbeMemory, OnlyItsOwnTextIsBelieved) {
    TempFolder data;
    FileDataDir dir(data.path());
    ProbeMemory memory(&dir, "00000000000000aa");
    EXPECT_EQ(memory.recall(), std::nullopt);
    EXPECT_TRUE(memory.remember(Answer::GPU));
    EXPECT_EQ(memory.recall(), Answer::GPU);
    EXPECT_FALSE(memory.remember(Answer::UNTOLD));
    EXPECT_EQ(memory.recall(), Answer::GPU);
    data.put(ProbeMemory::FILE_NAME, ProbeMemory::text_for("00000000000000aa", Answer::CPU) +
                                         std::string(ProbeMemory::MAX_BYTES, ' '));
    EXPECT_EQ(memory.recall(), std::nullopt);
    ::unlink(data.file(ProbeMemory::FILE_NAME).c_str());
    std::filesystem::create_directory(data.file(ProbeMemory::FILE_NAME));
    EXPECT_EQ(memory.recall(), std::nullopt);
    ProbeMemory nowhere(nullptr, "00000000000000aa");
    EXPECT_EQ(nowhere.recall(), std::nullopt);
    EXPECT_FALSE(nowhere.remember(Answer::CPU));
}

// The real probe in its child: under a video driver where OpenGL cannot be judged from outside
// (the tests' offscreen one), it says so rather than guessing, and the game decides as it
// would without a probe.
TEST(GpuProbe, TheRealProbeSaysWhenItCannotTell) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GpuProbe probe;
    ASSERT_TRUE(probe.start());
    EXPECT_EQ(probe.answer(), Answer::UNTOLD);
    EXPECT_EQ(probe.failure(), Failure::NONE);
    EXPECT_TRUE(no_child_left());
}
