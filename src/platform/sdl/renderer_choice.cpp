#include "platform/sdl/renderer_choice.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/probed_choice.h"

namespace renderer_choice {

bool renders_on_cpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return false;
    if (std::string_view(info.name).substr(0, 6) != "opengl")
        return false;
    // The renderer's context is current right after its creation.
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* name = get_string ? get_string(GL_RENDERER_NAME) : nullptr;
    if (!name)
        return false;
    std::string_view text(reinterpret_cast<const char*>(name));
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (text.find(cpu) != std::string_view::npos)
            return true;
    }
    return false;
}

namespace {
// The choice prepared before SDL started; the child it may wait for is ended with the process.
ProbedChoice& prepared() {
    static ProbedChoice choice;
    return choice;
}

// Whether this process runs threads besides the calling one.
bool other_threads_run() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return true;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count != 1;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether `folder` holds an entry whose name begins with `prefix`.
bool has_entry(const std::string& folder, std::string_view prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}
}  // namespace

bool gpu_may_draw(std::string_view video_driver, const char* device_folder) {
    if (video_driver != "x11" && video_driver != "wayland")
        return true;
    // Mesa's hardware drivers open a render node; NVIDIA's own driver its device, with or
    // without one. Without either, OpenGL here is Mesa drawing on the CPU.
    const std::string dev(device_folder);
    return has_entry(dev + "/dri", "renderD") || has_entry(dev, "nvidia");
}

void prepare(FileDataDir* memory) {
    if (other_threads_run())
        return;
    ProbedChoice::Setup setup;
    setup.memory = memory;
    setup.video_driver = environment("SDL_VIDEODRIVER");
    setup.chosen_outside = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    setup.display =
        setup.video_driver + "\n" + environment("DISPLAY") + "\n" + environment("WAYLAND_DISPLAY");
    prepared().begin(setup);
}

void show_software_frames_directly() {
    // Asked for from outside (SDL_RENDER_DRIVER=software), SDL's software renderer still shows
    // its picture through OpenGL, which may itself draw on the CPU; X11 shows it directly.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const char* video = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcasecmp(driver, "software") == 0 && video &&
        std::string_view(video) == "x11" &&
        SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Renderer* create(SDL_Window* window, bool accelerated) {
    SDL_Renderer* renderer = nullptr;
    const bool chosen_outside = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    // Taken even where unused, so that a child still running is ended now.
    const ProbedChoice::Verdict verdict = prepared().finish();
    if (accelerated && !chosen_outside) {
        if (verdict == ProbedChoice::Verdict::UNDECIDED) {
            const char* video = SDL_GetCurrentVideoDriver();
            accelerated = gpu_may_draw(video ? video : "");
        } else {
            accelerated = verdict == ProbedChoice::Verdict::GPU;
        }
    }
    if (accelerated) {
        show_software_frames_directly();
        renderer = SDL_CreateRenderer(
            window, -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (renderer && !chosen_outside && renders_on_cpu(renderer)) {
            // A render node whose OpenGL still draws on the CPU (a virtual GPU without 3D).
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer) {
        // Our own choice keeps the window's picture off OpenGL as well.
        if (!chosen_outside)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    return renderer;
}

}  // namespace renderer_choice
