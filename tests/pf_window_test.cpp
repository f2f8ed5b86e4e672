// Tests of the window layer's own services: the tick count, the pixel format of
// the context it makes, and the messages it makes of the events SDL delivers (pushed into
// SDL's queue here, as the desktop would deliver them).
#include "platform/pf_window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/sdl_events.h"
#include "support/sdl_window.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

long long ms_since(SteadyClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

// Over a short sleep the tick count advances by the real time between its reads.
TEST(WindowTickTest, FollowsTheMonotonicClockInMilliseconds) {
    SteadyClock::time_point before_first = SteadyClock::now();
    uint32_t first = win_tick_count();
    SteadyClock::time_point after_first = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long long least = ms_since(after_first);
    uint32_t second = win_tick_count();
    long long most = ms_since(before_first);
    EXPECT_GE(static_cast<long long>(second - first), least - 2);
    EXPECT_LE(static_cast<long long>(second - first), most + 2);
}

LResult ignore_messages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// A window with its GL context made as the program makes them, current; 0s
// where a step failed.
struct MadeContext {
    WindowHandle window = 0;
    DeviceContext dc = 0;
    GlContext context = 0;
};
MadeContext make_context(const char* title, int32_t width) {
    static const bool registered = win_register_class("WindowContextTest", ignore_messages);
    MadeContext made;
    if (!registered) return made;
    made.window = win_create_window("WindowContextTest", title, WindowStyle::overlapped, 0, 0, width, 480);
    made.dc = win_get_dc(made.window);
    PixelFormatRequest request;
    request.double_buffer = true;
    request.colour_bits = 32;
    request.depth_bits = 24;
    const int32_t format = win_choose_pixel_format(made.dc, request);
    if (!format || !win_set_pixel_format(made.dc, format, request)) return made;
    made.context = gl_create_context(made.dc);
    if (made.context && !gl_make_current(made.dc, made.context)) made.context = 0;
    return made;
}

void release(const MadeContext& made) {
    gl_make_current(0, 0);
    if (made.context) gl_delete_context(made.context);
    if (made.window) win_destroy_window(made.window);
}

// The context offers what the program asks for: 8 bits per colour channel, no
// alpha, a depth buffer of at least 24 bits (more than SDL's default; the
// desktop's GLX gives the deepest it has), no stencil or accumulation buffers.
// The offscreen driver's EGL has no accumulation buffers and single-buffers
// whatever is asked, so the test also runs under Xvfb's GLX, where both are
// chosen by what is asked.
TEST(WindowPixelFormatTest, ContextHasTheProgramsPixelFormat) {
    const MadeContext made = make_context("format", 640);
    ASSERT_NE(made.context, 0u);
    struct Plane {
        const char* name;
        GLenum bits;
        GLint value;
        bool at_least;
    };
    const Plane planes[] = {
        {"red", GL_RED_BITS, 8, false},
        {"green", GL_GREEN_BITS, 8, false},
        {"blue", GL_BLUE_BITS, 8, false},
        {"alpha", GL_ALPHA_BITS, 0, false},
        {"depth", GL_DEPTH_BITS, 24, true},
        {"stencil", GL_STENCIL_BITS, 0, false},
        {"accum red", GL_ACCUM_RED_BITS, 0, false},
        {"accum green", GL_ACCUM_GREEN_BITS, 0, false},
        {"accum blue", GL_ACCUM_BLUE_BITS, 0, false},
        {"accum alpha", GL_ACCUM_ALPHA_BITS, 0, false},
    };
    for (const Plane& p : planes) {
        GLint value = -1;
        glGetIntegerv(p.bits, &value);
        if (p.at_least) {
            EXPECT_GE(value, p.value) << p.name;
        } else {
            EXPECT_EQ(value, p.value) << p.name;
        }
    }
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") {
        GLboolean doubled = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
        EXPECT_TRUE(doubled) << "double buffering";
    }
    release(made);
}

// What SDL refuses the layer reports as the desktop's call would: a window
// larger than SDL makes, a context of a GL version the driver does not have.
TEST(WindowPixelFormatTest, WhatSdlRefusesFailsTheStep) {
    const MadeContext too_large = make_context("too large", 20000);
    EXPECT_EQ(too_large.window, 0u);
    EXPECT_EQ(too_large.context, 0u);

    ASSERT_EQ(SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9), 0) << SDL_GetError();
    const MadeContext no_such_version = make_context("GL 9", 640);
    SDL_GL_ResetAttributes();
    EXPECT_NE(no_such_version.window, 0u);
    EXPECT_EQ(no_such_version.context, 0u);
    release(no_such_version);
}

constexpr LParam context_alt = LParam(1) << 29;

class WindowEventTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static WindowHandle made = [] {
            if (!win_register_class("WindowEventTest", ignore_messages)) return WindowHandle(0);
            return win_create_window("WindowEventTest", "events", WindowStyle::overlapped, 0, 0, 64, 64);
        }();
        window = made;
        if (SDL_Window* sdl = window ? sdl_window_titled("events") : nullptr) sdl_id = SDL_GetWindowID(sdl);
    }
    void SetUp() override {
        ASSERT_NE(window, 0u);
        ASSERT_NE(sdl_id, 0u);
        taken();  // whatever the window's creation delivered
    }
    // Every message the layer hands on now.
    static std::vector<WinMessage> taken() {
        std::vector<WinMessage> out;
        WinMessage msg;
        while (win_peek_message(msg)) out.push_back(msg);
        return out;
    }
    static void push_key(Uint32 type, SDL_Scancode scancode, Uint16 mod) {
        push_sdl_key(sdl_id, type, scancode, mod);
    }
    static void push_close_request() { push_sdl_close_request(sdl_id); }
    static inline WindowHandle window = 0;
    static inline Uint32 sdl_id = 0;
};

// Alt alone makes a key a system key; Ctrl+Alt (AltGr on many layouts) types
// ordinary keys, which still carry the Alt context bit.
TEST_F(WindowEventTest, KeysWithAltAreSystemKeysUnlessCtrlIsHeld) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        Uint16 mod;
        uint32_t down, up;
        WParam vk;
        bool alt_context;
    };
    const Case cases[] = {
        {"plain X", SDL_SCANCODE_X, KMOD_NONE, WM_KEYDOWN, WM_KEYUP, 'X', false},
        {"Ctrl+X", SDL_SCANCODE_X, KMOD_LCTRL, WM_KEYDOWN, WM_KEYUP, 'X', false},
        {"Alt+X", SDL_SCANCODE_X, KMOD_LALT, WM_SYSKEYDOWN, WM_SYSKEYUP, 'X', true},
        {"Ctrl+Alt+X", SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LALT, WM_KEYDOWN, WM_KEYUP, 'X', true},
        {"Ctrl+Alt+Left", SDL_SCANCODE_LEFT, KMOD_RCTRL | KMOD_RALT, WM_KEYDOWN, WM_KEYUP, VK_LEFT, true},
        {"F10", SDL_SCANCODE_F10, KMOD_NONE, WM_SYSKEYDOWN, WM_SYSKEYUP, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push_key(SDL_KEYDOWN, c.scancode, c.mod);
        push_key(SDL_KEYUP, c.scancode, c.mod);
        std::vector<WinMessage> got = taken();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].window, window);
        EXPECT_EQ(got[0].message, c.down);
        EXPECT_EQ(got[1].message, c.up);
        EXPECT_EQ(got[0].wparam, c.vk);
        EXPECT_EQ(got[1].wparam, c.vk);
        EXPECT_EQ((got[0].lparam & context_alt) != 0, c.alt_context);
    }
}

// The keys the program reads arrive with the desktop's virtual-key codes, as
// ordinary key messages.
TEST_F(WindowEventTest, KeysTheProgramReadsHaveTheirVirtualKeyCodes) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        WParam vk;
    };
    const Case cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, 27},  {"Page Up", SDL_SCANCODE_PAGEUP, 33},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, 34}, {"End", SDL_SCANCODE_END, 35},
        {"Home", SDL_SCANCODE_HOME, 36},      {"Left", SDL_SCANCODE_LEFT, 37},
        {"Up", SDL_SCANCODE_UP, 38},          {"Right", SDL_SCANCODE_RIGHT, 39},
        {"Down", SDL_SCANCODE_DOWN, 40},      {"1", SDL_SCANCODE_1, '1'},
        {"8", SDL_SCANCODE_8, '8'},           {"left Shift", SDL_SCANCODE_LSHIFT, 16},
        {"right Shift", SDL_SCANCODE_RSHIFT, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push_key(SDL_KEYDOWN, c.scancode, KMOD_NONE);
        push_key(SDL_KEYUP, c.scancode, KMOD_NONE);
        std::vector<WinMessage> got = taken();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, WM_KEYDOWN);
        EXPECT_EQ(got[1].message, WM_KEYUP);
        EXPECT_EQ(got[0].wparam, c.vk);
        EXPECT_EQ(got[1].wparam, c.vk);
    }
}

// The left and right buttons become their own press and release messages,
// with the button's key flag set while it is held and the point in the
// client area; other buttons bring none.
TEST_F(WindowEventTest, MouseButtonsBecomeButtonMessages) {
    struct Case {
        const char* name;
        Uint32 type;
        Uint8 button;
        uint32_t message;
        WParam flags;
    };
    const Case cases[] = {
        {"left down", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN, 0x01},
        {"left up", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP, 0},
        {"right down", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, 0x02},
        {"right up", SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP, 0},
        {"middle down", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e;
        SDL_zero(e);
        e.type = c.type;
        e.button.windowID = sdl_id;
        e.button.button = c.button;
        e.button.state = c.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 12;
        e.button.y = 34;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        std::vector<WinMessage> got = taken();
        if (c.message == 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].window, window);
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(got[0].wparam, c.flags);
        EXPECT_EQ(got[0].lparam, LParam(34 << 16 | 12));
    }
}

// Closing the window asks its procedure (WM_CLOSE) and quits nothing by
// itself: what follows the request is still delivered.
TEST_F(WindowEventTest, CloseRequestIsAWindowMessage) {
    push_close_request();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE);
    std::vector<WinMessage> got = taken();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, window);
    EXPECT_EQ(got[0].message, WM_CLOSE);
    EXPECT_EQ(got[1].message, WM_KEYDOWN);
    EXPECT_EQ(got[1].wparam, WParam('A'));
}

// The offscreen display offers only its own mode, 1024x768 at 32 bits: a
// mode differing from it in any one of the three is refused.
TEST_F(WindowEventTest, DisplayModeMustMatchSizeAndDepth) {
    struct Case {
        int32_t width, height, bits;
        bool offered;
    };
    const Case cases[] = {
        {1024, 768, 32, true}, {1024, 768, 16, false}, {1024, 600, 32, false}, {800, 768, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        EXPECT_EQ(win_change_display_mode(c.width, c.height, c.bits), c.offered);
        win_restore_display_mode();
    }
}

// A popup made after the change shows in the changed mode, whatever its own size.
TEST_F(WindowEventTest, PopupShowsInTheChangedMode) {
    ASSERT_TRUE(win_change_display_mode(1024, 768, 32));
    const WindowHandle popup = win_create_window("WindowEventTest", "popup", WindowStyle::popup, 0, 0, 640, 480);
    ASSERT_NE(popup, 0u);
    SDL_Window* sdl = sdl_window_titled("popup");
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetWindowDisplayMode(sdl, &mode), 0) << SDL_GetError();
    EXPECT_EQ(mode.w, 1024);
    EXPECT_EQ(mode.h, 768);
    EXPECT_EQ(SDL_BITSPERPIXEL(mode.format), 24u);  // 32 bits per pixel, 24 of colour
    win_restore_display_mode();
    win_destroy_window(popup);
}

}  // namespace
