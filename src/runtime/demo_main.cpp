// The program shell: module start and end, the 640x480 window with its GL
// context, the window procedure and the message-and-frame loop.
#include "runtime/demo_main.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <cstdlib>

#include "common/mediadata.h"
#include "common/tve_log.h"
#include "engine/tve_globals.h"
#include "platform/pf_dialog.h"
#include "platform/pf_memory.h"
#include "platform/pf_signals.h"
#include "runtime/demo_debug.h"
#include "runtime/demo_start.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"

namespace {

const char* const window_class_name = "OpenGl";

// An Escape key-down not yet seen by a frame turn. A frame can take hundreds
// of milliseconds on software GL, so a quick tap's key-up often comes before
// the next frame turn; the tap still ends the show. Written by the window
// procedure, read and cleared by the frame turn.
bool escape_pressed = false;

// Steps 6 to 10 of the window creation fail alike: tear down what exists,
// say what failed, give up.
bool creation_failed(const char* text) {
    demo_kill_window();
    message_box(text, "Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The full-screen mode, or the windowed fallback the viewer accepts; false
// when the viewer refuses it.
bool enter_display_mode(int32_t width, int32_t height, int32_t bits) {
    if (win_change_display_mode(width, height, bits)) return true;
    if (message_box("This FullScreen Mode Is Not Supported. Use Windowed Mode Instead?", "Kelvo GL",
                    MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        fullscreen_flag = 0;
        return true;
    }
    message_box("Program Will Now Close.", "Error", MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace

void demo_modules_init() {
    heap_keep_freed_memory();
    // Each page fault costs a fraction of a millisecond on a virtual machine;
    // the heap the loading is sure to take is faulted in at once instead.
    heap_prefault(48u << 20);
    // Floating-point exceptions are masked by default on this platform (x87
    // control word 0x037F, all SSE exceptions masked), so nothing traps.
    log_init();
    mediadata_init();
    globals_init();
    globalscenes_init();
}

void demo_modules_free() { globaldata_free(); }

int demo_program(bool fullscreen_build) {
    // First, so that a signal during the loading is not lost: the loop takes
    // it as its first message, as it would take a click on the close box.
    sig_install_close_handlers();
    demo_modules_init();
    bool shown = demo_main(fullscreen_build);
    demo_modules_free();
    // A window or context that could not be made is a failed run.
    return shown ? 0 : 1;
}

bool demo_main(bool fullscreen_build) {
    bool done = false;
    fullscreen_flag = fullscreen_build ? -1 : 0;
    if (!demo_create_window("tmvl_dms", 640, 480, 32, fullscreen_flag != 0)) return false;
    while (!done) done = !demo_loop_turn();
    demo_kill_window();
    return true;
}

bool demo_loop_turn() {
    WinMessage msg;
    if (win_peek_message(msg)) {
        if (msg.message == WM_QUIT) return false;
        win_translate_message(msg);
        win_dispatch_message(msg);
        return true;
    }

    // A frame turn: the frame is presented before Escape is tested, so the
    // frame in which the closing scene marks Escape is still shown.
    demo_draw_frame();
    gl_swap_buffers(device_context);
    bool go_on = key_states[VK_ESCAPE] == 0 && !escape_pressed;
    escape_pressed = false;
    // After the Escape test, in every frame turn, whatever the test found.
    demo_debug_controls();
    return go_on;
}

bool demo_create_window(const std::string& title, int32_t width, int32_t height, int32_t bits, bool fullscreen) {
    WinRect rect{0, 0, width, height};
    fullscreen_flag = fullscreen ? -1 : 0;

    if (!win_register_class(window_class_name, demo_window_proc)) {
        message_box("Failed To Register The Window Class.", "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    // A refused fallback leaves the class registered; nothing else was changed.
    if (fullscreen_flag && !enter_display_mode(width, height, bits)) return false;

    WindowStyle style = fullscreen_flag ? WindowStyle::popup : WindowStyle::overlapped;
    if (fullscreen_flag) win_show_cursor(false);
    win_adjust_window_rect(rect, style);

    window_handle = win_create_window(window_class_name, title, style, 0, 0, rect.right - rect.left,
                                      rect.bottom - rect.top);
    if (!window_handle) return creation_failed("Window creation error.");

    PixelFormatRequest request;
    request.double_buffer = true;
    request.colour_bits = bits;
    request.depth_bits = 24;

    device_context = win_get_dc(window_handle);
    if (!device_context) return creation_failed("Cant't create a GL device context.");
    int32_t pixel_format = win_choose_pixel_format(device_context, request);
    if (!pixel_format) return creation_failed("Cant't Find A Suitable PixelFormat.");
    if (!win_set_pixel_format(device_context, pixel_format, request))
        return creation_failed("Cant't set PixelFormat.");
    gl_context = gl_create_context(device_context);
    if (!gl_context) return creation_failed("Cant't create a GL rendering context.");
    if (!gl_make_current(device_context, gl_context))
        return creation_failed("Cant't activate the GL rendering context.");

    win_show_window(window_handle);
    win_set_foreground(window_handle);
    win_set_focus(window_handle);
    demo_set_perspective(width, height);
    demo_start();
    return true;
}

void demo_set_perspective(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(width) / height, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

LResult demo_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // The whole command is compared: the screen saver and the monitor
        // power-down are refused, every other command is the desktop's.
        if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER) return 0;
        break;
    case WM_ACTIVATE:
        return 0;
    case WM_CLOSE:
        win_post_quit_message(0);  // the loop's end tears the window down
        return 0;
    case WM_KEYDOWN:
        if (wparam < key_states.size()) key_states[wparam] = -1;
        if (wparam == VK_ESCAPE) escape_pressed = true;
        return 0;
    case WM_KEYUP:
        if (wparam < key_states.size()) key_states[wparam] = 0;
        return 0;
    case WM_LBUTTONDOWN:
        mouse_down = true;
        return 0;
    case WM_LBUTTONUP:
        mouse_down = false;
        return 0;
    case WM_RBUTTONUP:
        demo_debug_record();
        return 0;
    default:
        break;
    }
    return win_def_window_proc(window, message, wparam, lparam);
}

void demo_kill_window() {
    if (fullscreen_flag) {
        win_restore_display_mode();
        win_show_cursor(true);
    }
    if (gl_context) {
        if (!gl_make_current(device_context, 0))
            message_box("Release of DC and RC failed.", " Shutdown Error", MB_OK | MB_ICONERROR);
        if (!gl_delete_context(gl_context)) {
            message_box("Release of Rendering Context failed.", " Shutdown Error", MB_OK | MB_ICONERROR);
            gl_context = 0;
        }
    }
    if (device_context && !win_release_dc(window_handle, device_context)) {
        message_box("Release of Device Context failed.", " Shutdown Error", MB_OK | MB_ICONERROR);
        device_context = 0;
    }
    if (window_handle && !win_destroy_window(window_handle)) {
        message_box("Could not release hWnd.", " Shutdown Error", MB_OK | MB_ICONERROR);
        window_handle = 0;
    }
    // Class names match without regard to case: this removes "OpenGl".
    if (!win_unregister_class("OpenGL"))
        message_box("Could Not Unregister Class.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}
