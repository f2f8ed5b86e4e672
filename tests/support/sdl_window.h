// The SDL window behind a window of the platform layer, found by its title:
// the layer keeps its SDL windows to itself, and tests read their state from SDL.
#pragma once

#include <SDL.h>

#include <cstring>

inline SDL_Window* sdl_window_titled(const char* title) {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), title) == 0) return w;
    return nullptr;
}
