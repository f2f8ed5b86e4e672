// A definition of SDL's buffer swap in the program itself takes precedence
// over the shared library's for the window layer's calls; it forwards each
// one to SDL's own and then tells the watcher.
#include "swap_watch.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void (*watcher)() = nullptr;
uint32_t presented = 0;

}  // namespace

void swap_watch_set(void (*after_swap)()) { watcher = after_swap; }

uint32_t swap_watch_presented() { return presented; }

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap sdl_swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (!sdl_swap) {
        std::fprintf(stderr, "swap_watch: SDL_GL_SwapWindow not found: %s\n", dlerror());
        std::abort();
    }
    sdl_swap(window);
    ++presented;
    if (watcher) watcher();
}
