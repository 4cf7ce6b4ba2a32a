// Preloaded into a program (LD_PRELOAD) to count its SDL_RenderPresent calls, for
// bench/measure_binary: the count lives in the 8-byte file named by PRESENT_COUNTER_FILE, a
// native 64-bit integer that a script reads while the program runs. Nothing else changes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

struct SDL_Renderer;

namespace {
using Present = void (*)(SDL_Renderer*);
Present real_present = nullptr;
uint64_t* counter = nullptr;

void open_counter() {
    real_present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    const char* path = std::getenv("PRESENT_COUNTER_FILE");
    if (!path)
        return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* map = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            counter = static_cast<uint64_t*>(map);
    }
    close(fd);
}
}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (!real_present)
        open_counter();
    if (counter)
        __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
    if (real_present)
        real_present(renderer);
}
