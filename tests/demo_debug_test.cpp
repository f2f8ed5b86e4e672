// The debug camera: what each key, key combination and drag does to the global
// camera and the speed, where the frame turn runs them, and the recording file.
#include "runtime/demo_debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "engine/tve_globals.h"
#include "runtime/demo_main.h"
#include "runtime/globalscenes.h"
#include "support/test_support.h"

namespace {

// Top-row digit keys, whose key codes are the characters '1', '3', '7' and '8'; the digit test
// below covers the whole row from 49 to 56.
constexpr uint32_t key_1 = 49, key_3 = 51, key_7 = 55, key_8 = 56;
// A keypad key whose code lies outside 49 to 56; the cases check that it acts as no digit, with or
// without Shift.
constexpr uint32_t keypad_3 = 99;

// Eye at the origin looking 10 down -z, up +y: strafing moves along x by
// -10 per unit, moving forward along z by -10, lifting along y.
void known_camera() {
    // Arguments are eye, target and up, so the target sits 10 from the eye and every move below is
    // a multiple of that distance.
    camera_set(global_camera, 0, 0, 0, 0, 0, -10, 0, 1, 0);
    global_camera.fov = 70;
}

// SetUp and TearDown both reinitialise the shared state, so one test's key states, speed, cursor
// or recorded path never reach the next test.
class DebugControls : public ::testing::Test {
protected:
    void SetUp() override {
        mediadata_init();
        globals_init();
        known_camera();
    }
    void TearDown() override {
        mediadata_init();
        globals_init();
    }
};

// One row per case: the keys held down, the speed before the call, and the eye, target, field of
// view and speed expected after one demo_debug_keys call.
struct KeyCase {
    const char* name;
    std::initializer_list<uint32_t> keys;
    float speed;
    float eye_x, eye_y, eye_z, target_x, target_y, target_z, fov;
    float speed_after;
};

TEST_F(DebugControls, KeysMoveTheCameraOrSetFieldOfViewOrSpeed) {
    // A strafe at speed 1 moves by 1/3 of a unit, and a unit along x is 10 here, so left ends at x
    // = -3.33 for both eye and target.
    const float third = 10.0f / 3;
    // Traced moves: up at speed 1 is 1 * 3 * 10 = 30 down -z; down at speed 2 is 60 back; page
    // down at 0.01 is 0.01 * 45 = 0.45 lower. A digit's speed only shows in speed_after, so up
    // with 8 still moves by 30.
    const KeyCase cases[] = {
        {"left strafes by speed/3", {VK_LEFT}, 1, -third, 0, 0, -third, 0, -10, 70, 1},
        {"right strafes the other way", {VK_RIGHT}, 1, third, 0, 0, third, 0, -10, 70, 1},
        {"left and right nearly cancel", {VK_LEFT, VK_RIGHT}, 1, 0, 0, 0, 0, 0, -10, 70, 1},
        {"up moves forward by speed*3", {VK_UP}, 1, 0, 0, -30, 0, 0, -40, 70, 1},
        {"down moves back", {VK_DOWN}, 2, 0, 0, 60, 0, 0, 50, 70, 2},
        {"page up lifts by speed*45", {VK_PRIOR}, 1, 0, 45, 0, 0, 45, -10, 70, 1},
        {"page down lowers", {VK_NEXT}, 0.01f, 0, -0.45f, 0, 0, -0.45f, -10, 70, 0.01f},
        {"up and page up both", {VK_UP, VK_PRIOR}, 1, 0, 45, -30, 0, 45, -40, 70, 1},
        {"home widens by 5", {VK_HOME}, 1, 0, 0, 0, 0, 0, -10, 75, 1},
        {"end narrows by 5", {VK_END}, 1, 0, 0, 0, 0, 0, -10, 65, 1},
        {"shift 1", {VK_SHIFT, key_1}, 1, 0, 0, 0, 0, 0, -10, 10, 1},
        {"shift 8", {VK_SHIFT, key_8}, 1, 0, 0, 0, 0, 0, -10, 150, 1},
        {"shift 3 and 7: the higher wins", {VK_SHIFT, key_3, key_7}, 1, 0, 0, 0, 0, 0, -10, 130, 1},
        {"1 sets the slowest speed", {key_1}, 1, 0, 0, 0, 0, 0, -10, 70, 0.0001f},
        {"8 sets the fastest", {key_8}, 1, 0, 0, 0, 0, 0, -10, 70, 1000},
        {"3 and 7: the higher wins", {key_3, key_7}, 1, 0, 0, 0, 0, 0, -10, 70, 100},
        {"a new speed counts from the next turn", {key_8, VK_UP}, 1, 0, 0, -30, 0, 0, -40, 70, 1000},
        {"keypad 3 is no digit", {keypad_3}, 1, 0, 0, 0, 0, 0, -10, 70, 1},
        {"shift and keypad 3", {VK_SHIFT, keypad_3}, 1, 0, 0, 0, 0, 0, -10, 70, 1},
        {"shift alone", {VK_SHIFT}, 1, 0, 0, 0, 0, 0, -10, 70, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same camera with every key up, so its expected values stand
        // alone.
        known_camera();
        key_states.fill(0);
        // -1 in key_states marks a key as held down.
        for (uint32_t k : c.keys) key_states[k] = -1;
        camera_speed = c.speed;
        demo_debug_keys();
        EXPECT_NEAR(global_camera.position.x, c.eye_x, 1e-5);
        EXPECT_NEAR(global_camera.position.y, c.eye_y, 1e-5);
        EXPECT_NEAR(global_camera.position.z, c.eye_z, 1e-5);
        EXPECT_NEAR(global_camera.target.x, c.target_x, 1e-5);
        EXPECT_NEAR(global_camera.target.y, c.target_y, 1e-5);
        EXPECT_NEAR(global_camera.target.z, c.target_z, 1e-5);
        EXPECT_EQ(global_camera.fov, c.fov);
        EXPECT_EQ(camera_speed, c.speed_after);
        // No key or combination in the table touches the up vector.
        EXPECT_EQ(global_camera.up.y, 1);
    }
}

// Digits 1 to 8 give fields of view from 10 to 150 in steps of 20 and speeds from 0.0001 rising
// tenfold; Shift selects which of the two changes, and the other one is left alone.
TEST_F(DebugControls, EachDigitSetsItsFieldOfViewWithShiftAndItsSpeedWithout) {
    struct Digit {
        uint32_t key;
        float fov, speed;
    };
    const Digit digits[] = {{49, 10, 0.0001f}, {50, 30, 0.001f}, {51, 50, 0.01f}, {52, 70, 0.1f},
                            {53, 90, 1},       {54, 110, 10},    {55, 130, 100},  {56, 150, 1000}};
    for (const Digit& d : digits) {
        SCOPED_TRACE(testing::Message() << "key " << d.key);
        for (bool shift : {true, false}) {
            known_camera();
            // 33 and 7 are values no digit sets, so an unchanged value is told apart from one the
            // key happened to set.
            global_camera.fov = 33;
            camera_speed = 7;
            key_states.fill(0);
            key_states[d.key] = -1;
            key_states[VK_SHIFT] = shift ? -1 : 0;
            demo_debug_keys();
            EXPECT_EQ(global_camera.fov, shift ? d.fov : 33);
            EXPECT_EQ(camera_speed, shift ? 7 : d.speed);
        }
    }
}

// Both strafes are applied in order, left then right, and the result is reproduced by calling
// camera_strafe on a copy of the camera.
TEST_F(DebugControls, LeftThenRightBothApplyWithFloatSteps) {
    // From this eye the two strafes leave a rounding residue that differs from
    // no move and from the opposite order.
    camera_set(global_camera, 0.1f, 0, 0.7f, 0.1f, 0, -9.3f, 0, 1, 0);
    const TCamera start = global_camera;
    camera_speed = 0.3f;
    // The expected step is 0.3f divided by 3 in long double and rounded to float.
    const float step = static_cast<float>(static_cast<long double>(0.3f) / 3);
    TCamera expected = start, reversed = start;
    camera_strafe(expected, step);
    camera_strafe(expected, -step);
    camera_strafe(reversed, -step);
    camera_strafe(reversed, step);
    // These guards prove that this start point can reveal the order; without them the byte
    // comparison would also pass for no move or for the reversed order.
    ASSERT_NE(expected.position.x, start.position.x);
    ASSERT_NE(expected.position.x, reversed.position.x);

    key_states[VK_LEFT] = key_states[VK_RIGHT] = -1;
    demo_debug_keys();
    // Compares the whole camera byte for byte, fov and up included, so only the exact float
    // results pass.
    EXPECT_EQ(std::memcmp(&global_camera, &expected, sizeof(TCamera)), 0);
}

// Home and End put their entry back to 0 once they are applied, so a held key counts once until a
// new key-down sets -1 again.
TEST_F(DebugControls, HomeAndEndCountOncePerKeyDown) {
    key_states[VK_HOME] = -1;
    // Three turns with Home held still widen the view only once, from 70 to 75.
    for (int turn = 0; turn < 3; ++turn) demo_debug_keys();  // held over three turns
    EXPECT_EQ(global_camera.fov, 75);
    EXPECT_EQ(key_states[VK_HOME], 0);

    key_states[VK_HOME] = -1;  // an auto-repeat key-down
    demo_debug_keys();
    EXPECT_EQ(global_camera.fov, 80);

    key_states[VK_END] = -1;
    key_states[VK_LEFT] = -1;
    demo_debug_keys();
    demo_debug_keys();
    // End narrows from 80 to 75 once, while the held Left entry stays -1.
    EXPECT_EQ(global_camera.fov, 75);
    EXPECT_EQ(key_states[VK_END], 0);
    EXPECT_EQ(key_states[VK_LEFT], -1) << "a movement key stays held";
}

// The button flag, the cursor of the previous turn, the new cursor and the target expected after
// one demo_debug_drag call.
struct DragCase {
    const char* name;
    bool button;
    WinPoint before, cursor;
    float target_x, target_y, target_z;
};

// The turn in radians is the pixel delta divided by 333: x turns the view in the x-z plane and y
// in the y-z plane. For example 343 - 10 = 333 px gives 1 radian, so the target at distance 10
// goes to (10 sin 1, 0, -10 cos 1); a rise in y turns it up.
TEST_F(DebugControls, DragTurnsByPixelsOver333FromThePreviousTurn) {
    const float s1 = std::sin(1.0f), c1 = std::cos(1.0f);
    const float tiny = 1.0f / 333;
    const DragCase cases[] = {
        {"no button: nothing turns", false, {10, 10}, {500, 900}, 0, 0, -10},
        {"right 333 px: one radian in x-z", true, {10, 20}, {343, 20}, 10 * s1, 0, -10 * c1},
        {"left 333 px", true, {400, 20}, {67, 20}, -10 * s1, 0, -10 * c1},
        {"down 333 px: one radian in y-z", true, {5, -100}, {5, 233}, 0, 10 * s1, -10 * c1},
        {"one pixel up", true, {5, 7}, {5, 6}, 0, -10 * std::sin(tiny), -10 * std::cos(tiny)},
        {"cursor still", true, {70, 70}, {70, 70}, 0, 0, -10},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        known_camera();
        mouse_down = c.button;
        last_cursor_pos = c.before;
        demo_debug_drag(c.cursor);
        EXPECT_NEAR(global_camera.target.x, c.target_x, 1e-5);
        EXPECT_NEAR(global_camera.target.y, c.target_y, 1e-5);
        EXPECT_NEAR(global_camera.target.z, c.target_z, 1e-5);
        EXPECT_EQ(global_camera.position.x, 0);
        // The previous cursor is updated on every call, button or not, so the next drag counts
        // from here.
        EXPECT_EQ(last_cursor_pos.x, c.cursor.x) << "followed whether the button is held or not";
        EXPECT_EQ(last_cursor_pos.y, c.cursor.y);
    }
}

// What the program's start leaves (SetUp ran its mediadata_init): the speed
// 0.01, and a drag whose button went down while loading counts from (0, 0).
TEST_F(DebugControls, FirstTurnFliesFromTheStartValues) {
    key_states[VK_UP] = -1;
    demo_debug_keys();
    // Start speed 0.01: 10 * 0.01 * 3 = 0.3 forward.
    EXPECT_NEAR(global_camera.position.z, -0.3f, 1e-6);  // 10 to the target times 0.01 * 3
    key_states[VK_UP] = 0;

    known_camera();
    mouse_down = true;
    // The previous cursor is still (0, 0), so 333 px in x is one radian.
    demo_debug_drag({333, 0});
    EXPECT_NEAR(global_camera.target.x, 10 * std::sin(1.0f), 1e-5);  // one radian in x-z
    EXPECT_NEAR(global_camera.target.z, -10 * std::cos(1.0f), 1e-5);
}

// Because the cursor is followed without the button, the first drag with the button has a zero
// delta.
TEST_F(DebugControls, PressingTheButtonAfterMovingMakesNoJump) {
    last_cursor_pos = {0, 0};
    demo_debug_drag({300, 200});  // moved without the button
    mouse_down = true;
    // Same cursor as the previous call: no delta, so the target stays at (0, 0, -10).
    demo_debug_drag({300, 200});
    EXPECT_EQ(global_camera.target.x, 0);
    EXPECT_EQ(global_camera.target.y, 0);
    EXPECT_EQ(global_camera.target.z, -10);
}

// The frame turn draws, presents, tests Escape and then flies the camera, even
// in the turn that ends the show.
class CameraSeenAtDraw : public tve_genericscene {
public:
    // Records the eye's x at drawing time; 99 stays if the scene never draws.
    void draw(int32_t) override { eye_x_at_draw = global_camera.position.x; }
    float eye_x_at_draw = 99;
};

// The turn returns false for Escape, yet the camera moves only after drawing: draw saw x = 0, and
// the eye ends at -10/3.
TEST_F(DebugControls, FrameTurnFliesAfterDrawingEvenWhenEscapeIsDown) {
    const GlTestContext& gl = gl_test_context();
    device_context = gl.dc;
    CameraSeenAtDraw scene;
    scene.start_time = 0;
    scene.end_time = 100000;
    const auto saved = scene_table;
    scene_table.fill(nullptr);
    scene_table[0] = &scene;  // no music was started: the clock reads 0, in its window
    WinMessage msg;
    // Empties the message queue so that the turn draws a frame instead of taking a waiting
    // message.
    while (win_peek_message(msg)) {
    }

    camera_speed = 1;
    key_states[VK_LEFT] = -1;
    key_states[VK_ESCAPE] = -1;
    EXPECT_FALSE(demo_loop_turn());
    EXPECT_EQ(scene.eye_x_at_draw, 0);
    EXPECT_NEAR(global_camera.position.x, -10.0f / 3, 1e-5);

    // Puts the program's scenes back for the later tests.
    scene_table = saved;
}

// Runs each test in a fresh temporary working folder, where a right-button release writes
// default.camera.
class Recording : public DebugControls {
protected:
    ScopedTempDir dir;
    // Declared after dir, so it is built from a folder that already exists and is destroyed before
    // dir.
    ScopedChdir in{dir.path()};

    // Each n gives a camera whose bytes differ from every other n's, fov 40 + n among them.
    static TCamera numbered_camera(int n) {
        TCamera c;
        camera_set(c, n, n + 0.5f, -n, 1, 2, 3, 0, 1, 0);
        c.fov = 40.0f + n;
        return c;
    }
    void release_right_button_with(int n) {
        global_camera = numbered_camera(n);
        // The window procedure answers 0 to the release, which records the camera.
        EXPECT_EQ(demo_window_proc(0, WM_RBUTTONUP, 0, 0), 0);
    }
    // Reads the file as packed TCamera records; a size that is not a multiple of the record size
    // fails the check.
    std::vector<TCamera> recorded() {
        const std::vector<uint8_t> bytes = read_bytes(dir.file("default.camera"));
        EXPECT_EQ(bytes.size() % sizeof(TCamera), 0u);
        std::vector<TCamera> out(bytes.size() / sizeof(TCamera));
        // Skips the copy for an empty file, where there is nothing to copy.
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TCamera));
        return out;
    }
};

bool same(const TCamera& a, const TCamera& b) { return std::memcmp(&a, &b, sizeof(TCamera)) == 0; }

// After k releases the file holds k records from slot 0, which stays zero; release k's camera is
// in slot k and is only written by the next release.
TEST_F(Recording, EachReleaseRewritesTheFileFromSlotZero) {
    const TCamera zeros{};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(testing::Message() << k << " releases");
        release_right_button_with(k);
        const std::vector<TCamera> file = recorded();
        ASSERT_EQ(file.size(), static_cast<size_t>(k));
        EXPECT_TRUE(same(file[0], zeros)) << "slot 0 is never recorded into";
        for (int j = 1; j < k; ++j) EXPECT_TRUE(same(file[j], numbered_camera(j))) << "record " << j;
    }
    EXPECT_EQ(global_camera_path.count, 3);
    EXPECT_TRUE(same(global_camera_path.cameras[3], numbered_camera(3)));
}

// The file cannot be made (here a folder takes its name; tests run as root,
// for whom no folder is read-only): each release warns once, naming the file
// and the reason, and the show goes on. The cameras stay recorded and are in
// the next file that can be written.
TEST_F(Recording, AReleaseThatCannotWriteTheFileWarnsAndGoesOn) {
    // A folder with the file's name makes creating the file fail.
    std::filesystem::create_directory(dir.file("default.camera"));
    testing::internal::CaptureStderr();
    release_right_button_with(1);
    release_right_button_with(2);
    const std::string warning =
        "Camera warning: cannot create \"default.camera\" (default.camera): Is a directory; "
        "the recorded cameras are not saved, the show plays on\n";
    // Each of the two releases warns exactly once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning + warning);
    // The cameras are still recorded in memory although no file was written.
    EXPECT_EQ(global_camera_path.count, 2);

    std::filesystem::remove(dir.file("default.camera"));
    release_right_button_with(3);
    const std::vector<TCamera> file = recorded();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_TRUE(same(file[1], numbered_camera(1)));
    EXPECT_TRUE(same(file[2], numbered_camera(2)));
}

// The path holds 99 cameras in slots 1 to 99, so releases 100 to 105 change nothing; the file has
// 99 records, slots 0 to 98.
TEST_F(Recording, AFullPathRecordsNothingMore) {
    for (int n = 1; n <= 105; ++n) release_right_button_with(n);
    EXPECT_EQ(global_camera_path.count, 99);
    const std::vector<TCamera> file = recorded();
    ASSERT_EQ(file.size(), 99u);
    EXPECT_TRUE(same(file[98], numbered_camera(98)));
    EXPECT_TRUE(same(global_camera_path.cameras[99], numbered_camera(99)));
}

}  // namespace
