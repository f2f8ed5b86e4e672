// The window, message, display-mode and GL-context services the program shell
// calls, shaped after the desktop calls it was written against and built on SDL2.
// Handles are small non-zero numbers; 0 means none.
#pragma once

#include <cstdint>
#include <string>

using WindowHandle = uintptr_t;
using DeviceContext = uintptr_t;
using GlContext = uintptr_t;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);

enum : uint32_t {
    WM_ACTIVATE = 0x0006,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
};

enum : WParam {
    SC_CLOSE = 0xF060,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// Virtual-key codes the program reads.
enum : uint32_t {
    VK_SHIFT = 16,
    VK_ESCAPE = 27,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
};

struct WinMessage {
    WindowHandle window = 0;
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
};

struct WinRect {
    int32_t left, top, right, bottom;
};

struct WinPoint {
    int32_t x, y;
};

enum class WindowStyle { popup, overlapped };

// Window classes; names are compared without regard to case.
bool win_register_class(const std::string& class_name, WindowProc proc);
bool win_unregister_class(const std::string& class_name);

// Full-screen display mode of width x height at bits per pixel, and its
// restore, which also runs when the process exits after a change.
bool win_change_display_mode(int32_t width, int32_t height, int32_t bits);
void win_restore_display_mode();
void win_show_cursor(bool show);
// The client rectangle becomes the window rectangle; with SDL the client area
// is what is asked for, so there is no frame to add.
void win_adjust_window_rect(WinRect& rect, WindowStyle style);

// A hidden window of the given class; 0 on failure.
WindowHandle win_create_window(const std::string& class_name, const std::string& title,
                               WindowStyle style, int32_t x, int32_t y, int32_t width, int32_t height);
bool win_destroy_window(WindowHandle window);
// Showing a window holds the desktop's screen saver and monitor power-down back
// and asks the window with WM_SYSCOMMAND SC_SCREENSAVE and SC_MONITORPOWER;
// default processing of either lets them go.
void win_show_window(WindowHandle window);
void win_set_foreground(WindowHandle window);
void win_set_focus(WindowHandle window);

// Pixel format and GL context of a window's device context.
struct PixelFormatRequest {
    bool double_buffer = false;
    int32_t colour_bits = 0;
    int32_t depth_bits = 0;
};
DeviceContext win_get_dc(WindowHandle window);
bool win_release_dc(WindowHandle window, DeviceContext dc);
int32_t win_choose_pixel_format(DeviceContext dc, const PixelFormatRequest& request);
bool win_set_pixel_format(DeviceContext dc, int32_t format, const PixelFormatRequest& request);
GlContext gl_create_context(DeviceContext dc);
// dc 0 and context 0 release the current context.
bool gl_make_current(DeviceContext dc, GlContext context);
bool gl_delete_context(GlContext context);
bool gl_swap_buffers(DeviceContext dc);

// The message queue.
bool win_peek_message(WinMessage& out);  // takes and removes one message
void win_translate_message(const WinMessage& msg);
LResult win_dispatch_message(const WinMessage& msg);
LResult win_def_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
void win_post_quit_message(int32_t exit_code);

uint32_t win_tick_count();
WinPoint win_cursor_pos();
