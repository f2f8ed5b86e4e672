// Frames of the whole show over the sample data, started in this process as
// the program starts: the glow's corner redraw and the start-up's warm-up
// change no pixel, the warm-up leaves every state as it found it, and a frame
// allocates nothing; and both programs run through. The program links the
// sound library with a clock it sets, and sees each frame as it is presented.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/mediadata.h"
#include "engine/tve_globals.h"
#include "runtime/demo_main.h"
#include "runtime/demo_start.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "snd_fixed_clock.h"
#include "support/allocation_count.h"
#include "support/glow_reference.h"
#include "support/test_support.h"
#include "swap_watch.h"

namespace {

namespace fs = std::filesystem;

const std::string sample_dir = std::string(TMVL_BINARY_DIR) + "/sample";

// One frame of every top-level scene and of every sub-scene (the four
// containers at the first beat of each of their sub-scenes): a mid-frame blur
// (sign, waterfilled, killself, outro), white-outs (atom, greet, outro), the
// water scenes' depth function, every leaf field.
const int32_t show_times[] = {
    9000,                                // title
    27000,                               // sphere
    45000,                               // smallfall
    72000,                               // giorl
    99000,                               // season
    109238, 110370, 111502, 112634,      // meat: waterover, stair, cup, intro
    127350, 128482, 129614, 130746,      // meatmore: grass, waterunder, waterfilled, cuptwo
    145179, 145745, 146311, 146877,      // meatrepeat: subself, sphere, subbaken, sphere
    170000,                              // baken
    190000,                              // sign
    199798, 200930, 202062, 203194,      // meatkilla: killme, killself, killfall, killthroat
    244000,                              // atom
    260000,                              // greet
    295000,                              // outro
};

using Picture = std::vector<uint8_t>;

Picture read_picture() {
    Picture p(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return p;
}

int32_t differing_pixels(const Picture& a, const Picture& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

// The frame the main loop draws at music time t (the buffer swap adds nothing).
Picture frame_at(int32_t t) {
    snd_fixed_clock_set(t);
    demo_draw_frame();
    return read_picture();
}

// The GL state a scene can set, by name, read back as numbers.
using GlState = std::vector<std::pair<std::string, double>>;

GlState gl_state() {
    GlState s;
    auto ints = [&s](const char* name, GLenum what, int n) {
        GLint v[16] = {};
        glGetIntegerv(what, v);
        for (int i = 0; i < n; ++i) s.emplace_back(std::string(name) + "[" + std::to_string(i) + "]", v[i]);
    };
    auto floats = [&s](const char* name, GLenum what, int n) {
        GLfloat v[16] = {};
        glGetFloatv(what, v);
        for (int i = 0; i < n; ++i) s.emplace_back(std::string(name) + "[" + std::to_string(i) + "]", v[i]);
    };
#define ENABLED(cap) s.emplace_back(#cap, glIsEnabled(cap))
    ENABLED(GL_TEXTURE_2D);
    ENABLED(GL_DEPTH_TEST);
    ENABLED(GL_BLEND);
    ENABLED(GL_ALPHA_TEST);
    ENABLED(GL_FOG);
    ENABLED(GL_CULL_FACE);
    ENABLED(GL_SCISSOR_TEST);
    ENABLED(GL_TEXTURE_GEN_S);
    ENABLED(GL_TEXTURE_GEN_T);
    ENABLED(GL_LIGHTING);
    ENABLED(GL_COLOR_MATERIAL);
    ENABLED(GL_VERTEX_ARRAY);
    ENABLED(GL_COLOR_ARRAY);
    ENABLED(GL_TEXTURE_COORD_ARRAY);
    ENABLED(GL_NORMAL_ARRAY);
#undef ENABLED
    ints("depth func", GL_DEPTH_FUNC, 1);
    ints("depth writes", GL_DEPTH_WRITEMASK, 1);
    ints("blend src", GL_BLEND_SRC, 1);
    ints("blend dst", GL_BLEND_DST, 1);
    ints("alpha func", GL_ALPHA_TEST_FUNC, 1);
    floats("alpha ref", GL_ALPHA_TEST_REF, 1);
    ints("matrix mode", GL_MATRIX_MODE, 1);
    ints("texture", GL_TEXTURE_BINDING_2D, 1);
    ints("shade model", GL_SHADE_MODEL, 1);
    ints("fog mode", GL_FOG_MODE, 1);
    floats("fog start", GL_FOG_START, 1);
    floats("fog end", GL_FOG_END, 1);
    floats("fog colour", GL_FOG_COLOR, 4);
    ints("viewport", GL_VIEWPORT, 4);
    ints("scissor box", GL_SCISSOR_BOX, 4);
    ints("cull face", GL_CULL_FACE_MODE, 1);
    ints("front face", GL_FRONT_FACE, 1);
    ints("polygon mode", GL_POLYGON_MODE, 2);
    ints("pack alignment", GL_PACK_ALIGNMENT, 1);
    ints("unpack alignment", GL_UNPACK_ALIGNMENT, 1);
    ints("read buffer", GL_READ_BUFFER, 1);
    ints("modelview depth", GL_MODELVIEW_STACK_DEPTH, 1);
    ints("projection depth", GL_PROJECTION_STACK_DEPTH, 1);
    ints("texture depth", GL_TEXTURE_STACK_DEPTH, 1);
    ints("perspective hint", GL_PERSPECTIVE_CORRECTION_HINT, 1);
    ints("colour writes", GL_COLOR_WRITEMASK, 4);
    floats("colour", GL_CURRENT_COLOR, 4);
    floats("texture coords", GL_CURRENT_TEXTURE_COORDS, 4);
    floats("normal", GL_CURRENT_NORMAL, 3);
    floats("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    floats("depth clear", GL_DEPTH_CLEAR_VALUE, 1);
    floats("depth range", GL_DEPTH_RANGE, 2);
    floats("modelview", GL_MODELVIEW_MATRIX, 16);
    floats("projection", GL_PROJECTION_MATRIX, 16);
    floats("texture matrix", GL_TEXTURE_MATRIX, 16);
    GLint gen = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &gen);
    s.emplace_back("texgen s", gen);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &gen);
    s.emplace_back("texgen t", gen);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &gen);
    s.emplace_back("texture env", gen);
    return s;
}

// What frames write outside the GL, as numbers: seed, clock, keys, the camera
// and the water's live heights.
GlState module_state() {
    GlState s;
    s.emplace_back("random seed", random_seed);
    s.emplace_back("music time", music_time);
    for (size_t k = 0; k < key_states.size(); ++k)
        s.emplace_back("key " + std::to_string(k), key_states[k]);
    const float* camera = &global_camera.fov;
    for (int i = 0; i < 10; ++i) s.emplace_back("camera " + std::to_string(i), camera[i]);
    for (size_t m = 0; m < meshset_waterleafs_live.meshes.size(); ++m)
        for (const TGeoxVertex& v : meshset_waterleafs_live.meshes[m].vertices) {
            s.emplace_back("water " + std::to_string(m) + " z", v.z);
            s.emplace_back("water " + std::to_string(m) + " nx", v.nx);
        }
    return s;
}

void expect_same(const GlState& before, const GlState& after) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].second, after[i].second) << before[i].first;
}

// Taken at every loader screen; the start-up's last one stays.
struct Snapshot {
    GlState gl, modules;
} at_last_loader_screen, after_start_up;

void take_loader_snapshot() { at_last_loader_screen = {gl_state(), module_state()}; }

// The program's start-up, in a copy of the sample data, with the grain's
// offsets all made one so that no picture depends on the tick count.
class ShowFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(sample_dir + "/data")) throw std::runtime_error("no sample data in " + sample_dir);
        dir_ = new ScopedTempDir;
        fs::copy(sample_dir, dir_->path(), fs::copy_options::recursive);
        chdir_ = new ScopedChdir(dir_->path());
        demo_modules_init();
        device_context = gl_test_context().dc;
        snd_fixed_clock_set(0);
        swap_watch_set(take_loader_snapshot);  // the start-up presents only loader screens
        demo_start();
        swap_watch_set(nullptr);
        after_start_up = {gl_state(), module_state()};
        noise_offsets.fill(noise_offsets[0]);
    }
    static void TearDownTestSuite() {
        delete chdir_;
        delete dir_;
    }
    static ScopedTempDir* dir_;
    static ScopedChdir* chdir_;
};
ScopedTempDir* ShowFrames::dir_ = nullptr;
ScopedChdir* ShowFrames::chdir_ = nullptr;

// Every glow pass of the show redraws the whole capture (the reference) or
// the corner; each frame follows a frame of its own time, so that both start
// from the same state.
TEST_F(ShowFrames, GlowCornerRedrawChangesNoPixel) {
    for (int32_t t : show_times) {
        SCOPED_TRACE(t);
        frame_at(t);
        glow_redraw_set(GlowRedraw::full);
        const Picture full = frame_at(t);
        glow_redraw_set(GlowRedraw::corner);
        const Picture corner = frame_at(t);
        EXPECT_EQ(differing_pixels(full, corner), 0);
    }
}

// The start-up's own warm-up runs right after the last loader screen: what
// that screen left is what the start-up leaves.
TEST_F(ShowFrames, StartUpEndsInTheStateOfItsLastLoaderScreen) {
    ASSERT_FALSE(at_last_loader_screen.gl.empty());
    expect_same(at_last_loader_screen.gl, after_start_up.gl);
    expect_same(at_last_loader_screen.modules, after_start_up.modules);
}

// State that no frame leaves: the warm-up must give back what it found, not
// what frames usually leave.
void set_unusual_state() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(0.25f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 0, 0, 1);
    glDepthFunc(GL_GREATER);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glEnable(GL_FOG);
    glFogf(GL_FOG_END, 7);
    glViewport(10, 20, 300, 200);
    glScissor(1, 2, 3, 4);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    key_states[VK_SHIFT] = -1;  // as a held key leaves it
}

TEST_F(ShowFrames, WarmUpLeavesEveryStateAsItFoundIt) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;  // frames drawn first
        bool unusual;
    };
    // After water frames (less-or-equal depth, the live heights written), a
    // mid-frame blur and a sub-scene's colour; then over state no frame leaves.
    const Case cases[] = {{"after frames", {109238, 190000, 128482, 72000}, false},
                          {"unusual state", {128482}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t t : c.before) frame_at(t);
        glPushAttrib(GL_ALL_ATTRIB_BITS);  // the test's own, to clean up after itself
        if (c.unusual) set_unusual_state();
        const GlState gl = gl_state(), modules = module_state();
        demo_warm_up();
        expect_same(gl, gl_state());
        expect_same(modules, module_state());
        key_states[VK_SHIFT] = 0;
        glPopAttrib();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        demo_set_perspective(640, 480);
    }
}

TEST_F(ShowFrames, FramesAfterTheWarmUpAreTheFramesWithoutIt) {
    // Frames with layers that take the colour the last frame left, frames
    // after the water's depth function, and the first frame of the show.
    for (int32_t t : {9000, 72000, 110370, 128482, 170000, 190000, 244000, 295000}) {
        SCOPED_TRACE(t);
        frame_at(t);
        const Picture without = frame_at(t);
        // Wiped (a clear changes no state; no frame scissors), so that a frame
        // the warm-up kept from drawing cannot pass for the one before it.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        demo_warm_up();
        EXPECT_EQ(differing_pixels(without, frame_at(t)), 0);
    }
}

TEST_F(ShowFrames, FramesAllocateNothing) {
    // From the show's first frame on: what a frame keeps between frames was
    // made by the start-up's warm-up.
    for (int32_t t : show_times) {
        SCOPED_TRACE(t);
        snd_fixed_clock_set(t);
        allocation_count_begin();
        demo_draw_frame();
        EXPECT_EQ(allocation_count_end(), 0);
    }
}

// --- the whole program ---

// What the window's GL context offers, as the first loader screen sees it: the
// depth buffer asked for, and no alpha or stencil planes.
std::string context_seen;
void note_context() {
    if (!context_seen.empty()) return;
    GLint depth = 0, alpha = 0, stencil = 0, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_VIEWPORT, viewport);
    context_seen = "depth bits " + std::to_string(depth) + ", alpha bits " + std::to_string(alpha) +
                   ", stencil bits " + std::to_string(stencil) + ", viewport " + std::to_string(viewport[0]) + " " +
                   std::to_string(viewport[1]) + " " + std::to_string(viewport[2]) + " " +
                   std::to_string(viewport[3]);
}

// The sample data's copy a child process works in; its exit skips the
// destructors, so an exit handler removes it.
std::string child_copy;
void remove_child_copy() { fs::remove_all(child_copy); }

// Both programs over the sample data, their clock held where the closing scene
// asks for the end, so the windowed one shows one frame and ends with 0; the
// full-screen one finds no 640x480 mode on the offscreen display, and its
// fallback question is answered No without a desktop.
TEST(DemoProgram, WindowedRunsInItsWindowAndFullScreenAsksFirst) {
    ScopedTempDir copy;
    fs::copy(sample_dir, copy.path(), fs::copy_options::recursive);
    ScopedChdir in(copy.path());
    child_copy = copy.path();
    struct Case {
        bool fullscreen;
        int exit_code;
        const char* said;
    };
    const Case cases[] = {
        {false, 0, "depth bits 24, alpha bits 0, stencil bits 0, viewport 0 0 640 480"},
        {true, 1, "Kelvo GL: This FullScreen Mode Is Not Supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullscreen ? "full screen" : "windowed");
        EXPECT_EXIT(
            {
                std::atexit(remove_child_copy);
                swap_watch_set(note_context);
                snd_fixed_clock_set(305000);
                const int code = demo_program(c.fullscreen);
                std::fprintf(stderr, "%s\n", context_seen.c_str());
                std::exit(code);
            },
            ::testing::ExitedWithCode(c.exit_code), c.said);
    }
}

}  // namespace
