// Window classes, windows, the message queue, the display mode, the cursor and
// the GL context over SDL2. SDL events become desktop messages in one place,
// translate_event.
#include "platform/pf_window.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/pf_sdl.h"
#include "platform/pf_signals.h"

namespace {

// The one pixel format offered: double-buffered RGBA, 8 bits per colour
// channel, 24-bit depth, no alpha, stencil or accumulation buffers.
constexpr int32_t offered_pixel_format = 1;

constexpr WParam WA_INACTIVE = 0;
constexpr WParam WA_ACTIVE = 1;
constexpr WParam MK_LBUTTON = 0x01;
constexpr WParam MK_RBUTTON = 0x02;
constexpr WParam MK_SHIFT = 0x04;
constexpr WParam MK_CONTROL = 0x08;
constexpr uint32_t VK_CONTROL = 17;
constexpr uint32_t VK_MENU = 18;
constexpr uint32_t VK_F4 = 115;
constexpr uint32_t VK_F10 = 121;
constexpr LParam key_context_alt = LParam(1) << 29;
constexpr LParam key_previous_down = LParam(1) << 30;
constexpr LParam key_transition_up = LParam(1) << 31;

struct WindowClass {
    std::string name;
    WindowProc proc;
};

struct Window {
    SDL_Window* sdl = nullptr;
    std::string class_name;
    WindowProc proc = nullptr;
    DeviceContext dc = 0;
    int32_t pixel_format = 0;
};

struct Context {
    SDL_GLContext sdl = nullptr;
};

std::vector<WindowClass> classes;
std::map<WindowHandle, Window> windows;
std::map<GlContext, Context> contexts;
uintptr_t next_handle = 1;  // windows, device contexts and GL contexts share one numbering

std::deque<WinMessage> queue;
bool quit_posted = false;
int32_t quit_code = 0;

bool display_mode_changed = false;
SDL_DisplayMode fullscreen_mode{};

const WindowClass* find_class(const std::string& name) {
    for (const WindowClass& c : classes)
        if (strcasecmp(c.name.c_str(), name.c_str()) == 0) return &c;
    return nullptr;
}

Window* find_window(WindowHandle handle) {
    auto it = windows.find(handle);
    return it == windows.end() ? nullptr : &it->second;
}

Window* window_of_dc(DeviceContext dc) {
    for (auto& [handle, w] : windows)
        if (dc != 0 && w.dc == dc) return &w;
    return nullptr;
}

WindowHandle handle_of_sdl(Uint32 window_id) {
    SDL_Window* sdl = SDL_GetWindowFromID(window_id);
    for (auto& [handle, w] : windows)
        if (sdl && w.sdl == sdl) return handle;
    return 0;
}

// The offered pixel format as SDL is asked for it.
void set_gl_attributes() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void post(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    queue.push_back(WinMessage{window, message, wparam, lparam});
}

// Delivers a message at once, as the desktop's SendMessage does.
LResult send(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    Window* w = find_window(window);
    return w ? w->proc(window, message, wparam, lparam) : 0;
}

LParam point_lparam(int32_t x, int32_t y) {
    return static_cast<LParam>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}

WParam mouse_key_flags() {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mod = SDL_GetModState();
    WParam flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mod & KMOD_CTRL) flags |= MK_CONTROL;
    return flags;
}

// The virtual-key code of a key; 0 for keys the desktop's codes do not name.
// Letters follow the keyboard layout, the other keys their position.
uint32_t virtual_key(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + static_cast<uint32_t>(key.sym - SDLK_a);
    SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + static_cast<uint32_t>(sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + static_cast<uint32_t>(sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + static_cast<uint32_t>(sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + static_cast<uint32_t>(sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    default: return 0;
    }
}

void post_key(WindowHandle window, const SDL_KeyboardEvent& key) {
    uint32_t vk = virtual_key(key.keysym);
    if (vk == 0) return;
    bool up = key.type == SDL_KEYUP;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // Keys held with Alt (but not Ctrl+Alt) and F10 are system keys.
    bool system = (alt && !ctrl) || vk == VK_F10;
    LParam lparam = 1;  // repeat count
    if (alt) lparam |= key_context_alt;
    if (up || key.repeat) lparam |= key_previous_down;
    if (up) lparam |= key_transition_up;
    uint32_t message = system ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    post(window, message, vk, lparam);
}

void post_mouse_move(WindowHandle window, const SDL_MouseMotionEvent& motion) {
    // The desktop keeps at most one pending move: the newest position wins.
    if (!queue.empty() && queue.back().window == window && queue.back().message == WM_MOUSEMOVE) queue.pop_back();
    post(window, WM_MOUSEMOVE, mouse_key_flags(), point_lparam(motion.x, motion.y));
}

void post_mouse_button(WindowHandle window, const SDL_MouseButtonEvent& button) {
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    uint32_t message;
    if (button.button == SDL_BUTTON_LEFT)
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (button.button == SDL_BUTTON_RIGHT)
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else
        return;
    // The key flags tell the state after this press or release.
    WParam changed = button.button == SDL_BUTTON_LEFT ? MK_LBUTTON : MK_RBUTTON;
    WParam flags = down ? mouse_key_flags() | changed : mouse_key_flags() & ~changed;
    post(window, message, flags, point_lparam(button.x, button.y));
}

// The one place where SDL events become desktop messages.
void translate_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (WindowHandle w = handle_of_sdl(e.key.windowID)) post_key(w, e.key);
        break;
    case SDL_MOUSEMOTION:
        if (WindowHandle w = handle_of_sdl(e.motion.windowID)) post_mouse_move(w, e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (WindowHandle w = handle_of_sdl(e.button.windowID)) post_mouse_button(w, e.button);
        break;
    case SDL_WINDOWEVENT:
        if (WindowHandle w = handle_of_sdl(e.window.windowID)) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) post(w, WM_CLOSE, 0, 0);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) post(w, WM_ACTIVATE, WA_ACTIVE, 0);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) post(w, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        break;
    default:
        // SDL_QUIT follows the last window's close request, which already
        // became WM_CLOSE; the window procedure decides what closing means.
        break;
    }
}

void pump_events() {
    // A signal asks every window to close, as its close box would; the note
    // waits for a window to take it.
    if (!windows.empty() && sig_take_close_request())
        for (auto& [handle, w] : windows) post(handle, WM_CLOSE, 0, 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate_event(e);
}

char character_of(WParam vk) {
    bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    bool caps = (SDL_GetModState() & KMOD_CAPS) != 0;
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift != caps ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9' && !shift) return static_cast<char>(vk);
    if (vk >= 96 && vk <= 105) return static_cast<char>('0' + (vk - 96));
    if (vk == 8 || vk == 9 || vk == 13 || vk == VK_ESCAPE || vk == 32) return static_cast<char>(vk);
    return 0;
}

}  // namespace

bool pf_sdl_video_init() {
    static bool no_display = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (no_display) return false;
    // SDL installs no signal handlers (the programs install their own close
    // requests), and the screen saver stays the desktop's until a window asks
    // to hold it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    bool driver_asked_for = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Without a display SDL falls back to a driver that shows nothing; the
    // show would play to nobody. Only the frame renderer and the tests, which
    // name their driver, want that.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_asked_for && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        no_display = true;
        return false;
    }
    return true;
}

bool win_register_class(const std::string& class_name, WindowProc proc) {
    if (class_name.empty() || !proc || find_class(class_name)) return false;
    classes.push_back(WindowClass{class_name, proc});
    return true;
}

bool win_unregister_class(const std::string& class_name) {
    for (auto& [handle, w] : windows)
        if (strcasecmp(w.class_name.c_str(), class_name.c_str()) == 0) return false;  // still in use
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (strcasecmp(it->name.c_str(), class_name.c_str()) == 0) {
            classes.erase(it);
            return true;
        }
    }
    return false;
}

// SDL switches a display's mode only for a full-screen window on it, so a
// successful change is kept here and applied by the popup window created next,
// when it is shown. The display keeps a switched mode after the process ends,
// so every way out (a fatal error included) gives the desktop its own back.
bool win_change_display_mode(int32_t width, int32_t height, int32_t bits) {
    static bool restore_at_exit = false;
    if (!pf_sdl_video_init()) return false;
    // The display's own mode is always one it can show, whether its driver
    // lists it (X11 does) or not (the offscreen driver does not).
    int count = SDL_GetNumDisplayModes(0);
    for (int i = -1; i < count; ++i) {
        SDL_DisplayMode mode;
        if ((i < 0 ? SDL_GetDesktopDisplayMode(0, &mode) : SDL_GetDisplayMode(0, i, &mode)) != 0) continue;
        if (mode.w == width && mode.h == height && int32_t(SDL_BYTESPERPIXEL(mode.format)) * 8 == bits) {
            fullscreen_mode = mode;
            display_mode_changed = true;
            if (!restore_at_exit) restore_at_exit = std::atexit(win_restore_display_mode) == 0;
            return true;
        }
    }
    return false;
}

void win_restore_display_mode() {
    display_mode_changed = false;
    for (auto& [handle, w] : windows)
        if (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(w.sdl, 0);
}

void win_show_cursor(bool show) {
    if (pf_sdl_video_init()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void win_adjust_window_rect(WinRect& rect, WindowStyle style) {
    // SDL sizes the client area itself: the window rectangle is the client rectangle.
    (void)rect;
    (void)style;
}

WindowHandle win_create_window(const std::string& class_name, const std::string& title, WindowStyle style,
                               int32_t x, int32_t y, int32_t width, int32_t height) {
    const WindowClass* window_class = find_class(class_name);
    if (!window_class || !pf_sdl_video_init()) return 0;
    // X11 fixes a window's visual when it is made, so the offered pixel
    // format is asked for here; win_set_pixel_format then only selects it.
    set_gl_attributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool fullscreen = style == WindowStyle::popup && display_mode_changed;
    if (style == WindowStyle::popup) flags |= SDL_WINDOW_BORDERLESS;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (style == WindowStyle::overlapped) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!sdl) return 0;
    if (fullscreen) SDL_SetWindowDisplayMode(sdl, &fullscreen_mode);
    WindowHandle handle = next_handle++;
    Window w;
    w.sdl = sdl;
    w.class_name = window_class->name;
    w.proc = window_class->proc;
    w.dc = next_handle++;  // a class-owned device context: one per window, for its whole life
    windows[handle] = w;
    return handle;
}

bool win_destroy_window(WindowHandle window) {
    Window* w = find_window(window);
    if (!w) return false;
    SDL_DestroyWindow(w->sdl);
    windows.erase(window);
    for (auto it = queue.begin(); it != queue.end();) it = it->window == window ? queue.erase(it) : it + 1;
    if (windows.empty()) SDL_EnableScreenSaver();
    return true;
}

void win_show_window(WindowHandle window) {
    Window* w = find_window(window);
    if (!w) return;
    SDL_ShowWindow(w->sdl);
    // The desktop cannot tell when it would start the saver, so a shown window
    // holds both back and is asked at once; the answer stands while it lives.
    SDL_DisableScreenSaver();
    post(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    post(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}

void win_set_foreground(WindowHandle window) {
    if (Window* w = find_window(window)) SDL_RaiseWindow(w->sdl);
}

void win_set_focus(WindowHandle window) {
    // Only some video drivers can move the input focus; the others keep theirs.
    if (Window* w = find_window(window)) SDL_SetWindowInputFocus(w->sdl);
}

DeviceContext win_get_dc(WindowHandle window) {
    Window* w = find_window(window);
    return w ? w->dc : 0;
}

bool win_release_dc(WindowHandle window, DeviceContext dc) {
    Window* w = find_window(window);
    return w && dc != 0 && w->dc == dc;
}

int32_t win_choose_pixel_format(DeviceContext dc, const PixelFormatRequest& request) {
    (void)request;  // the offered format is the closest to any request
    return window_of_dc(dc) ? offered_pixel_format : 0;
}

bool win_set_pixel_format(DeviceContext dc, int32_t format, const PixelFormatRequest& request) {
    (void)request;
    Window* w = window_of_dc(dc);
    // A window's pixel format is set once.
    if (!w || format != offered_pixel_format || w->pixel_format != 0) return false;
    w->pixel_format = format;
    return true;
}

GlContext gl_create_context(DeviceContext dc) {
    Window* w = window_of_dc(dc);
    if (!w || w->pixel_format == 0) return 0;
    set_gl_attributes();
    SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext sdl = SDL_GL_CreateContext(w->sdl);
    if (!sdl) return 0;
    // SDL makes a new context current; the desktop leaves that to gl_make_current.
    SDL_GL_MakeCurrent(previous ? previous_window : nullptr, previous);
    GlContext handle = next_handle++;
    contexts[handle] = Context{sdl};
    return handle;
}

bool gl_make_current(DeviceContext dc, GlContext context) {
    if (context == 0) return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    auto it = contexts.find(context);
    Window* w = window_of_dc(dc);
    if (it == contexts.end() || !w || w->pixel_format == 0) return false;
    return SDL_GL_MakeCurrent(w->sdl, it->second.sdl) == 0;
}

bool gl_delete_context(GlContext context) {
    auto it = contexts.find(context);
    if (it == contexts.end()) return false;
    SDL_GL_DeleteContext(it->second.sdl);
    contexts.erase(it);
    return true;
}

bool gl_swap_buffers(DeviceContext dc) {
    Window* w = window_of_dc(dc);
    if (!w || w->pixel_format == 0) return false;
    SDL_GL_SwapWindow(w->sdl);
    return true;
}

bool win_peek_message(WinMessage& out) {
    pump_events();
    if (!queue.empty()) {
        out = queue.front();
        queue.pop_front();
        return true;
    }
    if (quit_posted) {
        quit_posted = false;
        out = WinMessage{0, WM_QUIT, static_cast<WParam>(quit_code), 0};
        return true;
    }
    return false;
}

// Character keys pressed down also bring their character, taken next.
void win_translate_message(const WinMessage& msg) {
    if (msg.message != WM_KEYDOWN || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (char c = character_of(msg.wparam))
        queue.push_front(WinMessage{msg.window, WM_CHAR, static_cast<unsigned char>(c), msg.lparam});
}

LResult win_dispatch_message(const WinMessage& msg) {
    Window* w = find_window(msg.window);
    return w ? w->proc(msg.window, msg.message, msg.wparam, msg.lparam) : 0;
}

LResult win_def_window_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == WM_SYSCOMMAND) {
        // The low four bits of a system command are the desktop's own.
        switch (wparam & 0xFFF0) {
        case SC_CLOSE:
            send(window, WM_CLOSE, 0, 0);
            break;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_EnableScreenSaver();
            break;
        default:
            break;
        }
        return 0;
    }
    if (message == WM_SYSKEYDOWN && wparam == VK_F4 && (lparam & key_context_alt))
        send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

void win_post_quit_message(int32_t exit_code) {
    quit_posted = true;
    quit_code = exit_code;
}

uint32_t win_tick_count() { return SDL_GetTicks(); }

WinPoint win_cursor_pos() {
    WinPoint p{0, 0};
    if (pf_sdl_video_init()) SDL_GetGlobalMouseState(&p.x, &p.y);
    return p;
}
