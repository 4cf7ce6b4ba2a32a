#include "platform/sdl/renderer_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// A device folder holding `entries` (a name ending in '/' is a folder).
void make_devices(const TempFolder& folder, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        if (!entry.empty() && entry.back() == '/')
            mkdir(folder.file(entry).c_str(), 0755);
        else
            folder.put(entry, "");
    }
}

}  // namespace

// OpenGL is tried only where a GPU may draw it: on X11 and Wayland a render node or NVIDIA's
// device says so; a card node alone (a display without 3D) or nothing at all does not; other
// systems cannot be told apart, so they try.
TEST(RendererChoice, OpenGlIsTriedOnlyWhereAGpuMayDrawIt) {
    struct Case {
        std::string video;
        std::vector<std::string> devices;
        bool gpu;
    };
    const std::vector<Case> cases = {
        {"x11", {}, false},
        {"x11", {"dri/"}, false},
        {"x11", {"dri/", "dri/card0"}, false},
        {"x11", {"dri/", "dri/card0", "dri/renderD128"}, true},
        {"wayland", {"dri/", "dri/renderD129"}, true},
        {"wayland", {"dri/", "dri/card1"}, false},
        {"x11", {"nvidia0", "nvidiactl"}, true},
        {"x11", {"null", "zero"}, false},
        {"windows", {}, true},
        {"cocoa", {}, true},
        {"offscreen", {}, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        make_devices(folder, c.devices);
        SCOPED_TRACE(c.video + " with " + std::to_string(c.devices.size()) + " devices");
        EXPECT_EQ(renderer_choice::gpu_may_draw(c.video, folder.path().c_str()), c.gpu);
    }
}
