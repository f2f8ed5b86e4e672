// The program shell: the message-and-frame loop, the window procedure, the
// projection, and the failure paths of the window creation.
#include "runtime/demo_main.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "common/tve_log.h"
#include "engine/tve_globals.h"
#include "platform/pf_signals.h"
#include "platform/pf_sound.h"
#include "runtime/globalscenes.h"
#include "support/recorded_dialog.h"
#include "support/sdl_events.h"
#include "support/sdl_window.h"
#include "support/test_support.h"
#include "swap_watch.h"

namespace {

// A scene over [0, 100000) that records what it sees when it draws; it can
// mark Escape as the closing scene does.
class RecordingScene : public tve_genericscene {
public:
    void draw(int32_t t) override {
        (void)t;
        ++draws;
        presented_at_draw = swap_watch_presented();
        key_37_at_draw = key_states[VK_LEFT];
        if (mark_escape) key_states[VK_ESCAPE] = -1;
    }
    int draws = 0;
    uint32_t presented_at_draw = 0;
    int32_t key_37_at_draw = 0;
    bool mark_escape = false;
};

void drain_queue() {
    WinMessage msg;
    while (win_peek_message(msg)) {
    }
}

// The test's GL window presents the frames; a second window of a class with
// the program's window procedure takes the messages.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const GlTestContext& gl = gl_test_context();
        static WindowHandle made = [] {
            if (!win_register_class("ShellTest", demo_window_proc)) throw std::runtime_error("class");
            return win_create_window("ShellTest", "shell", WindowStyle::overlapped, 0, 0, 640, 480);
        }();
        shell = made;
        if (SDL_Window* sdl = made ? sdl_window_titled("shell") : nullptr) shell_id = SDL_GetWindowID(sdl);
        glcontext = gl;
    }
    void SetUp() override {
        ASSERT_NE(shell, 0u);
        ASSERT_NE(shell_id, 0u);
        mediadata_init();  // no music stream: the clock reads 0, inside the scene's window
        device_context = glcontext.dc;
        scene.start_time = 0;
        scene.end_time = 100000;
        saved_ = scene_table;
        scene_table.fill(nullptr);
        scene_table[0] = &scene;
        drain_queue();
        recorded_dialog_take();
    }
    void TearDown() override {
        scene_table = saved_;
        drain_queue();
        mediadata_init();
        gl_make_current(glcontext.dc, glcontext.context);
    }
    static inline WindowHandle shell = 0;
    static inline Uint32 shell_id = 0;  // its SDL window, which the desktop's input reaches
    static inline GlTestContext glcontext;
    RecordingScene scene;

private:
    std::array<tve_genericscene*, 32> saved_{};
};

TEST_F(ShellTest, FrameTurnPresentsBeforeItTestsEscape) {
    const uint32_t before = swap_watch_presented();
    EXPECT_TRUE(demo_loop_turn());  // an empty queue: one frame, the show goes on
    EXPECT_EQ(scene.draws, 1);
    EXPECT_EQ(scene.presented_at_draw, before);
    EXPECT_EQ(swap_watch_presented(), before + 1);

    scene.mark_escape = true;  // the closing scene asks for the end
    EXPECT_FALSE(demo_loop_turn());
    EXPECT_EQ(scene.draws, 2);
    EXPECT_EQ(swap_watch_presented(), before + 2);  // that frame is still shown
}

TEST_F(ShellTest, EscapeHeldWhenTheLoopStartsEndsItAtTheFirstFrame) {
    push_sdl_key(shell_id, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(demo_loop_turn());
    EXPECT_EQ(scene.draws, 0);
    // Translating the key brings its character, one more message turn.
    while (demo_loop_turn()) ASSERT_EQ(scene.draws, 0);
    EXPECT_EQ(scene.draws, 1);
}

// A tap quicker than a frame: its key-down and key-up both arrive between two
// frame turns. It ends the loop at the next frame, and counts only once.
TEST_F(ShellTest, EscapeTappedBetweenTwoFramesEndsTheLoopAtTheNextFrame) {
    EXPECT_TRUE(demo_loop_turn());
    ASSERT_EQ(scene.draws, 1);
    push_sdl_key(shell_id, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_sdl_key(shell_id, SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    int turns = 1;
    while (demo_loop_turn()) {
        ASSERT_EQ(scene.draws, 1) << "no frame before the tap's messages are taken";
        ASSERT_LT(++turns, 10);
    }
    EXPECT_EQ(key_states[VK_ESCAPE], 0);
    EXPECT_EQ(scene.draws, 2);
    EXPECT_TRUE(demo_loop_turn());
    EXPECT_EQ(scene.draws, 3);
}

TEST_F(ShellTest, CloseRequestEndsTheLoopWithoutAnotherFrame) {
    struct Case {
        const char* name;
        void (*request)(Uint32 window_id);
    };
    // Alt+F4 is the close command by way of the system key.
    const Case cases[] = {
        {"close box", [](Uint32 id) { push_sdl_close_request(id); }},
        {"Alt+F4", [](Uint32 id) { push_sdl_key(id, SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.draws = 0;
        const uint32_t before = swap_watch_presented();
        key_states[VK_LEFT] = -1;
        c.request(shell_id);
        push_sdl_key(shell_id, SDL_KEYUP, SDL_SCANCODE_LEFT);
        int turns = 1;
        while (demo_loop_turn()) ASSERT_LT(++turns, 10);
        // The request, the key behind it, then WM_QUIT: the quit waits for the queue.
        EXPECT_EQ(turns, 3);
        EXPECT_EQ(key_states[VK_LEFT], 0);
        EXPECT_EQ(scene.draws, 0);
        EXPECT_EQ(swap_watch_presented(), before);
        EXPECT_TRUE(demo_loop_turn());  // WM_QUIT was taken once: the next turn draws
        EXPECT_EQ(scene.draws, 1);
    }
}

// Interrupt, termination and hang-up end the loop as the close box does,
// without another frame; each counts once.
TEST_F(ShellTest, SignalEndsTheLoopAsTheCloseBoxDoes) {
    sig_install_close_handlers();
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(s);
        scene.draws = 0;
        ASSERT_EQ(raise(s), 0);
        int turns = 1;
        while (demo_loop_turn()) ASSERT_LT(++turns, 10);
        EXPECT_EQ(scene.draws, 0);
        EXPECT_TRUE(demo_loop_turn());
        EXPECT_EQ(scene.draws, 1);
    }
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
}

TEST_F(ShellTest, OneMessagePerTurnBeforeTheNextFrame) {
    // A key pressed and released between two frames is never seen by a frame.
    push_sdl_key(shell_id, SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    push_sdl_key(shell_id, SDL_KEYUP, SDL_SCANCODE_LEFT);
    EXPECT_TRUE(demo_loop_turn());
    EXPECT_EQ(key_states[VK_LEFT], -1);
    EXPECT_EQ(scene.draws, 0);
    EXPECT_TRUE(demo_loop_turn());
    EXPECT_EQ(key_states[VK_LEFT], 0);
    EXPECT_EQ(scene.draws, 0);
    EXPECT_TRUE(demo_loop_turn());
    EXPECT_EQ(scene.draws, 1);
    EXPECT_EQ(scene.key_37_at_draw, 0);
}

TEST_F(ShellTest, WindowProcedureTable) {
    struct Case {
        uint32_t message;
        WParam wparam;
        LParam lparam;
        int key;               // the key_states entry to look at
        int32_t key_before, key_after;
        bool mouse_before, mouse_after;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 38, 1, 38, 0, -1, false, false},
        {WM_KEYDOWN, 38, LParam(1) << 30 | 1, 38, -1, -1, false, false},  // auto-repeat
        {WM_KEYUP, 38, LParam(3) << 30 | 1, 38, -1, 0, false, false},
        {WM_KEYDOWN, 97, 1, 49, 0, 0, false, false},                      // keypad 1 is not digit 1
        {WM_SYSKEYDOWN, 65, LParam(1) << 29 | 1, 65, 0, 0, false, false},  // Alt+A: default processing
        {WM_SYSKEYUP, 65, LParam(7) << 29 | 1, 65, -1, -1, false, false},
        {WM_LBUTTONDOWN, 0, 0, 0, 0, 0, false, true},
        {WM_LBUTTONUP, 0, 0, 0, 0, 0, true, false},
        {WM_RBUTTONUP, 0, 0, 0, 0, 0, true, true},
        {WM_ACTIVATE, 1, 0, 0, 0, 0, false, false},
        {WM_MOUSEMOVE, 0, 0, 0, 0, 0, true, true},
    };
    // The right-button release records the camera into the working folder.
    ScopedTempDir dir;
    ScopedChdir in_dir(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message << " wparam " << std::dec << c.wparam);
        key_states.fill(0);
        key_states[c.key] = c.key_before;
        mouse_down = c.mouse_before;
        EXPECT_EQ(demo_window_proc(shell, c.message, c.wparam, c.lparam), 0);
        EXPECT_EQ(key_states[c.key], c.key_after);
        EXPECT_EQ(mouse_down, c.mouse_after);
        WinMessage msg;
        EXPECT_FALSE(win_peek_message(msg)) << "nothing is posted";
    }
}

TEST_F(ShellTest, ScreenSaverAndMonitorPowerDownAreRefused) {
    // A window with default processing lets the saver go once it is asked...
    static WindowHandle plain = [] {
        win_register_class("ShellTestPlain", win_def_window_proc);
        return win_create_window("ShellTestPlain", "plain", WindowStyle::overlapped, 0, 0, 64, 64);
    }();
    ASSERT_NE(plain, 0u);
    win_show_window(plain);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    WinMessage msg;
    while (win_peek_message(msg)) win_dispatch_message(msg);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    // ...the program's window answers 0 and holds it back.
    win_show_window(shell);
    int questions = 0;
    while (win_peek_message(msg)) {
        if (msg.message == WM_SYSCOMMAND) {
            ++questions;
            EXPECT_EQ(win_dispatch_message(msg), 0);
        }
    }
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(demo_window_proc(shell, WM_SYSCOMMAND, SC_MONITORPOWER, 1), 0);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());

    // The whole command is compared: with low bits set it is the desktop's.
    EXPECT_EQ(demo_window_proc(shell, WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0), 0);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(ShellTest, PerspectiveOfTheWholeWindow) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);  // a modelview of its own, which the call replaces
    glMatrixMode(GL_PROJECTION);
    demo_set_perspective(640, 480);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    GLfloat p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double f = 1 / std::tan(22.5 * M_PI / 180);
    EXPECT_NEAR(p[0], f / (640.0 / 480.0), 1e-5);  // the aspect is a real quotient
    EXPECT_NEAR(p[5], f, 1e-5);
    EXPECT_NEAR(p[10], -100.1 / 99.9, 1e-5);
    EXPECT_NEAR(p[14], -20.0 / 99.9, 1e-5);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST_F(ShellTest, TakenClassNameFailsTheRegistration) {
    ASSERT_TRUE(win_register_class("OpenGl", demo_window_proc));
    EXPECT_FALSE(demo_create_window("tmvl_dms", 640, 480, 32, false));
    EXPECT_EQ(recorded_dialog_take(),
              (std::vector<RecordedBox>{{"Failed To Register The Window Class.", "Error", MB_OK | MB_ICONERROR}}));
    EXPECT_EQ(window_handle, 0u);
    EXPECT_TRUE(win_unregister_class("OpenGl"));
}

// Each step of the teardown says what failed and the next one runs all the same.
TEST_F(ShellTest, TeardownFailuresSayWhatAndGoOn) {
    gl_context = 0xDEAD;      // no context of the window layer: its deletion fails
    device_context = 0xBEEF;  // no window holds it: its release fails
    window_handle = 0;
    fullscreen_flag = 0;
    demo_kill_window();
    const std::vector<RecordedBox> said = {
        {"Release of Rendering Context failed.", " Shutdown Error", MB_OK | MB_ICONERROR},
        {"Release of Device Context failed.", " Shutdown Error", MB_OK | MB_ICONERROR},
        {"Could Not Unregister Class.", "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION},  // "OpenGl" is not registered
    };
    EXPECT_EQ(recorded_dialog_take(), said);
    EXPECT_EQ(gl_context, 0u);
    EXPECT_EQ(device_context, 0u);
}

TEST_F(ShellTest, TeardownGivesTheDisplayItsModeBackInFullScreenOnly) {
    for (const int32_t flag : {0, -1}) {
        SCOPED_TRACE(flag);
        ASSERT_TRUE(win_change_display_mode(1024, 768, 32));  // the offscreen display's own mode
        const WindowHandle popup = win_create_window("ShellTest", "popup", WindowStyle::popup, 0, 0, 1024, 768);
        SDL_Window* sdl = sdl_window_titled("popup");
        ASSERT_NE(sdl, nullptr);
        ASSERT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
        fullscreen_flag = flag;
        win_show_cursor(false);
        demo_kill_window();
        recorded_dialog_take();  // the class box
        EXPECT_EQ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) != 0, flag == 0);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, flag != 0) << "the cursor comes back with the desktop's mode";
        win_show_cursor(true);
        win_restore_display_mode();
        win_destroy_window(popup);
    }
}

TEST_F(ShellTest, RefusedWindowedFallbackCloses) {
    // The offscreen display has no 640x480 mode; the viewer answers No.
    recorded_dialog_answer({IDNO});
    EXPECT_FALSE(demo_create_window("tmvl_dms", 640, 480, 32, true));
    const std::vector<RecordedBox> said = {
        {"This FullScreen Mode Is Not Supported. Use Windowed Mode Instead?", "Kelvo GL", MB_YESNO | MB_ICONEXCLAMATION},
        {"Program Will Now Close.", "Error", MB_OK | MB_ICONERROR},
    };
    EXPECT_EQ(recorded_dialog_take(), said);
    EXPECT_EQ(fullscreen_flag, -1);
    EXPECT_EQ(window_handle, 0u);
    // The class stays registered, and names are compared without regard to case.
    EXPECT_FALSE(win_register_class("OPENGL", demo_window_proc));
    EXPECT_TRUE(win_unregister_class("OpenGl"));
}

// Releasing the current context fails only where the window layer has no
// video, as in a fresh process; every later step still runs.
TEST(DemoProgramTest, ContextReleaseFailureSaysSoAndGoesOn) {
    EXPECT_EXIT(
        {
            gl_context = 0xDEAD;
            device_context = 0;
            window_handle = 0;
            fullscreen_flag = 0;
            demo_kill_window();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^ Shutdown Error: Release of DC and RC failed\\.\n"
        " Shutdown Error: Release of Rendering Context failed\\.\n"
        "SHUTDOWN ERROR: Could Not Unregister Class\\.\n$");
}

// Without a display, or on a video driver that cannot start, the program fails
// as a window that cannot be made does (exit code 1), instead of playing to
// nobody; a driver named on purpose is used as asked.
TEST(DemoProgramTest, NoDisplayIsAWindowCreationError) {
    struct Case {
        const char* name;
        const char* video_driver;  // nullptr: unset
        const char* said;
    };
    const Case cases[] = {
        {"no display", nullptr, "Error: Window creation error\\.\n$"},
        {"a driver that cannot open", "no_such_driver", "Error: Window creation error\\.\n$"},
        // The window is made; the start-up then finds no data in the folder.
        {"offscreen asked for", "offscreen", "I/O error: cannot open \"data\\\\font\\.jpg\\.packed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        ScopedChdir in_dir(dir.path());
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                if (c.video_driver)
                    setenv("SDL_VIDEODRIVER", c.video_driver, 1);
                else
                    unsetenv("SDL_VIDEODRIVER");
                std::exit(demo_program(false));
            },
            ::testing::ExitedWithCode(1), c.said);
    }
}

// The window the start-up leaves as its missing data ends the program (the
// folder is empty). The display keeps a switched mode after the process, so
// the fatal error must give it back first; the windowed fallback the viewer
// takes is a framed window at the desktop's corner, shown, with the cursor.
TEST(DemoProgramTest, WindowLeftByAFatalErrorAtTheStartUp) {
    struct Case {
        const char* name;
        int32_t width, height;  // full screen
        int answer;             // to the fallback question; 0: none asked
        const char* said;
    };
    const Case cases[] = {
        // The offscreen display's own mode, so that the switch succeeds.
        {"mode switched", 1024, 768, 0,
         "I/O error: cannot open .*\nmade 1 flag -1 shown 1 borderless 1 full 0 at 0,0 cursor 0\n$"},
        // The offscreen display has no 640x480 mode.
        {"windowed fallback", 640, 480, IDYES,
         "Use Windowed Mode Instead\\?\nI/O error: cannot open .*\n"
         "made 1 flag 0 shown 1 borderless 0 full 0 at 0,0 cursor 1\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir dir;
        ScopedChdir in_dir(dir.path());
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
                // Runs after every exit handler registered later, the restore among them.
                std::atexit([] {
                    SDL_Window* sdl = sdl_window_titled("tmvl_dms");
                    const Uint32 flags = sdl ? SDL_GetWindowFlags(sdl) : 0;
                    int x = -1, y = -1;
                    if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
                    std::fprintf(stderr, "made %d flag %d shown %d borderless %d full %d at %d,%d cursor %d\n",
                                 sdl != nullptr, fullscreen_flag, (flags & SDL_WINDOW_SHOWN) != 0,
                                 (flags & SDL_WINDOW_BORDERLESS) != 0, (flags & SDL_WINDOW_FULLSCREEN) != 0, x, y,
                                 SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE);
                });
                demo_modules_init();
                if (c.answer) recorded_dialog_answer({c.answer});
                demo_create_window("tmvl_dms", c.width, c.height, 32, true);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), c.said);
    }
}

// The module start gives the shared state its start values, the default
// camera among them, which the title scene applies as it finds it.
TEST(DemoProgramTest, ModuleStartSetsTheDefaults) {
    // The scene objects it makes stay in the table, as in the program.
    global_camera = TCamera{};
    camera_speed = 5;
    demo_modules_init();
    EXPECT_EQ(global_camera.fov, 70);
    EXPECT_EQ(global_camera.position.z, -10);
    EXPECT_EQ(global_camera.target.z, 10);
    EXPECT_EQ(global_camera.up.y, 10);
    EXPECT_EQ(camera_speed, 0.01f);
    EXPECT_TRUE(log_enabled);
    log_enabled = false;
}

// No sound device: the show plays silently and says so, once.
TEST(DemoProgramTest, SoundInitSaysWhenTheShowPlaysSilently) {
    ScopedTempDir dir;
    struct Case {
        const char* driver;
        int warnings;
        int32_t rate;  // of the open device
    };
    const Case cases[] = {{"no_such_driver", 1, 0}, {"disk", 0, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", dir.file("out.raw").c_str(), 1);
        testing::internal::CaptureStderr();
        sound_init();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(snd_device_rate(), c.rate);
        snd_close();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        int warnings = 0;
        for (size_t at = said.find("Sound warning"); at != std::string::npos; at = said.find("Sound warning", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << said;
        if (c.warnings) {
            EXPECT_NE(said.find("Sound warning: no sound device (Audio target 'no_such_driver' not available); "
                                "the show plays silently\n"),
                      std::string::npos)
                << said;
        }
    }
}

}  // namespace
