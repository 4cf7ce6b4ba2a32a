#pragma once

#include <SDL2/SDL.h>

#include <string_view>

class FileDataDir;

// Which of SDL's renderers a window gets: the accelerated one where a GPU draws it, SDL's own
// software renderer where OpenGL would only draw on the CPU (Mesa's llvmpipe and kin), which is
// slower for a 2D game and costs the GL stack's memory and threads for nothing.
namespace renderer_choice {

// True for an OpenGL renderer whose driver draws on the CPU.
bool renders_on_cpu(SDL_Renderer* renderer);

// Whether a GPU may draw for `video_driver` (SDL's current one): on X11 and Wayland, only where
// the kernel offers a render node (/dev/dri/renderD*) or NVIDIA's own device; elsewhere the
// system cannot be told from here, so yes. `device_folder` is where the nodes are looked for.
bool gpu_may_draw(std::string_view video_driver, const char* device_folder = "/dev");

// Before the renderer is made: where SDL's software renderer was asked for from outside, its
// frames go to an X11 window directly rather than through OpenGL.
void show_software_frames_directly();

// Before SDL starts in this process, for a window that is shown: where only OpenGL can tell a
// GPU from the CPU (a render node on X11 or Wayland), the answer remembered in `memory` (null:
// nowhere) or asked of a short-lived child process, which `create` then takes. Does nothing
// where the renderer is chosen from outside, or while another thread runs (the child is a copy
// of this process and could not safely start SDL).
void prepare(FileDataDir* memory);

// The renderer for `window`, made with vsync and render targets where it can; null with SDL's
// error set when none can be made. `accelerated` false goes straight to the software renderer.
SDL_Renderer* create(SDL_Window* window, bool accelerated);

}  // namespace renderer_choice
