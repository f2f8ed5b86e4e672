// The program shell: module start and end, the window with its GL context, the
// window procedure and the message-and-frame loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pf_window.h"

// Module initialisation in dependency order, and finalisation in reverse.
void demo_modules_init();
void demo_modules_free();

// Program entry: initialises every module, runs demo_main, finalises in
// reverse order. Returns the process exit code: 0, or 1 when the window or
// context could not be made.
int demo_program(bool fullscreen_build);

// Returns false when demo_create_window failed.
bool demo_main(bool fullscreen_build);
bool demo_create_window(const std::string& title, int32_t width, int32_t height, int32_t bits,
                        bool fullscreen);
void demo_set_perspective(int32_t width, int32_t height);
LResult demo_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
void demo_kill_window();

// One turn of the loop: handles one queued message or draws and presents one
// frame. Returns false once the loop is to end.
bool demo_loop_turn();
