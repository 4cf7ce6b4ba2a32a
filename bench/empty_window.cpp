// The yardstick for the game's launch and memory: SDL started, a window of the game's size
// with a renderer made as the game makes it, one frame cleared and presented, nothing else.
//   empty_window           print "presented" after the first presented frame, then exit
//   empty_window --stay    then wait for standard input to close (so its memory can be read)
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_app.h"

int main(int argc, char** argv) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1152, 608, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                        SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    // The same choice as the game: SDL's software renderer where OpenGL would draw on the CPU.
    if (renderer && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        SdlApp::renders_on_cpu(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (window && !renderer)
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::puts("presented");
    std::fflush(stdout);
    if (stay) {
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
