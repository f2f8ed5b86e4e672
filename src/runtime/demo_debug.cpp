// The debug camera controls over the global camera: movement keys, field of
// view and speed keys, the mouse drag and the right-button recording.
#include "runtime/demo_debug.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/mediadata.h"
#include "engine/tve_camera.h"
#include "engine/tve_globals.h"

namespace {

using ext = long double;

constexpr uint32_t key_digit_1 = 49;  // main keyboard digits 1 to 8; keypad digits differ
constexpr int32_t digit_keys = 8;
constexpr std::array<float, digit_keys> digit_fov{10, 30, 50, 70, 90, 110, 130, 150};
constexpr std::array<float, digit_keys> digit_speed{0.0001f, 0.001f, 0.01f, 0.1f, 1, 10, 100, 1000};

bool down(uint32_t key) { return key_states[key] != 0; }

// camera_speed times a factor, rounded to float before it is handed on.
float speed_times(ext factor) { return static_cast<float>(ext(camera_speed) * factor); }

void movement_keys() {
    if (down(VK_LEFT)) camera_strafe(global_camera, static_cast<float>(ext(camera_speed) / 3));
    if (down(VK_RIGHT)) camera_strafe(global_camera, static_cast<float>(-ext(camera_speed) / 3));
    if (down(VK_UP)) camera_move_forward(global_camera, speed_times(3));
    if (down(VK_DOWN)) camera_move_forward(global_camera, speed_times(-3));
    if (down(VK_PRIOR)) camera_lift(global_camera, speed_times(45));
    if (down(VK_NEXT)) camera_lift(global_camera, speed_times(-45));
}

// Home and End clear their own entry, so each key-down message counts once.
void zoom_keys() {
    if (down(VK_HOME)) {
        key_states[VK_HOME] = 0;
        global_camera.fov = global_camera.fov + 5;
    }
    if (down(VK_END)) {
        key_states[VK_END] = 0;
        global_camera.fov = global_camera.fov - 5;
    }
}

// Shift picks the row once; every digit held assigns, so the highest wins.
void digit_keys_row() {
    const bool shift = down(VK_SHIFT);
    for (int32_t d = 0; d < digit_keys; ++d) {
        if (!down(key_digit_1 + static_cast<uint32_t>(d))) continue;
        if (shift)
            global_camera.fov = digit_fov[static_cast<size_t>(d)];
        else
            camera_speed = digit_speed[static_cast<size_t>(d)];
    }
}

// The signed 32-bit difference of two screen coordinates, as a float, over 333.
float turn_angle(int32_t now, int32_t before) {
    const int32_t pixels = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(before));
    return static_cast<float>(ext(static_cast<float>(pixels)) / 333);
}

}  // namespace

void demo_debug_controls() {
    demo_debug_keys();
    demo_debug_drag(win_cursor_pos());
}

void demo_debug_keys() {
    movement_keys();
    zoom_keys();
    digit_keys_row();
}

void demo_debug_drag(WinPoint cursor) {
    if (mouse_down)
        camera_rotate(global_camera, turn_angle(cursor.y, last_cursor_pos.y),
                      turn_angle(cursor.x, last_cursor_pos.x), 0);
    // Followed in every turn, so pressing the button later makes no jump.
    last_cursor_pos = cursor;
}

void demo_debug_record() {
    // A full path takes no more cameras; the file is rewritten all the same.
    camera_path_add(global_camera, global_camera_path);
    // A stray click in a folder the show may not write to must not end it.
    const std::string failed = camera_path_save(global_camera_path, "default.camera");
    if (!failed.empty())
        std::fprintf(stderr, "Camera warning: %s; the recorded cameras are not saved, the show plays on\n", failed.c_str());
}
