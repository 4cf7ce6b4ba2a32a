// The yardstick for the game's launch, memory, idle CPU and closing: SDL started, a window of the
// game's size with a renderer made as the game makes it, one frame cleared and presented, nothing
// else.
//   empty_window                  print "presented" after the first presented frame, then exit
//   empty_window --stay           then wait, asleep, until standard input closes or SDL is told
//                                 to quit (SIGTERM, SIGINT, the window closed), then exit
//   empty_window --wait-quit      then wait, asleep, until SDL is told to quit, then exit
//   --audio                       with either: the sound device opened after the first frame as
//                                 the game opens it (and closed at exit), for fair close times
//   --software                    with any: SDL's software renderer asked for, as
//                                 SDL_RENDER_DRIVER=software asks the game
//   --remember DIR                with any: the GPU probe's answer kept in DIR, as the game
//                                 keeps it in its data folder (without: probed every start)
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/file_data_dir.h"
#include "platform/sdl/renderer_choice.h"

int main(int argc, char** argv) {
    bool stay = false;
    bool wait_quit = false;
    bool audio = false;
    bool software = false;
    std::unique_ptr<FileDataDir> memory;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0)
            stay = true;
        else if (std::strcmp(argv[i], "--wait-quit") == 0)
            wait_quit = true;
        else if (std::strcmp(argv[i], "--audio") == 0)
            audio = true;
        else if (std::strcmp(argv[i], "--software") == 0)
            software = true;
        else if (std::strcmp(argv[i], "--remember") == 0 && i + 1 < argc)
            memory = std::make_unique<FileDataDir>(argv[++i]);
    }
    // The same choice as the game, made as early; --software as SDL_RENDER_DRIVER=software
    // asks for it.
    if (software)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer_choice::prepare(memory.get());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1152, 608, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? renderer_choice::create(window, true) : nullptr;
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
    // As the game: the sound device after the first picture, with the same format.
    bool audio_open = false;
    if (audio && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        Mix_Init(MIX_INIT_OGG);
        audio_open = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
    }
    if (stay) {
        // Standard input closing is a quit as well; the thread only reads and pushes.
        std::thread([] {
            char byte;
            while (read(0, &byte, 1) > 0) {
            }
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }).detach();
    }
    if (stay || wait_quit) {
        while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
        }
    }
    if (audio_open)
        Mix_CloseAudio();
    if (audio)
        Mix_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
