// Input as the desktop delivers it: SDL events pushed into SDL's queue for a
// window, which the platform layer turns into messages as it does in the show.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

inline void push_sdl_key(Uint32 window_id, Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.windowID = window_id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The window's close box.
inline void push_sdl_close_request(Uint32 window_id) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window_id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
