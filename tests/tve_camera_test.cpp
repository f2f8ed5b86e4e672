// Camera paths: sampling and its index bases, path files, recording, the
// free-flight moves and the matrices a camera loads.
#include "engine/tve_camera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "engine/tve_spline.h"
#include "support/test_support.h"

namespace {

using Fields = std::array<float, 10>;

Fields fields(const TCamera& c) {
    Fields f;
    std::memcpy(f.data(), &c, sizeof(TCamera));
    return f;
}

TCamera camera_of(const Fields& f) {
    TCamera c;
    std::memcpy(&c, f.data(), sizeof(TCamera));
    return c;
}

// A camera whose ten fields all differ, none of them a round number.
TCamera distinct_camera(float base) {
    Fields f;
    for (int i = 0; i < 10; ++i) f[i] = base + 1.37f * i - 0.011f * i * i;
    return camera_of(f);
}

// Paths live on the heap so that a read past slot 99 is caught by the sanitizer.
std::unique_ptr<TCameraPath> fresh_path() { return std::make_unique<TCameraPath>(); }

std::unique_ptr<TCameraPath> distinct_path(int32_t count) {
    auto path = fresh_path();
    for (int s = 0; s < camera_path_slots; ++s) path->cameras[s] = distinct_camera(10.0f * s - 300);
    path->count = count;
    return path;
}

Fields sample(const TCameraPath& path, float t) {
    TCamera c = distinct_camera(-999);  // every field must be overwritten
    camera_path_sample(c, path, t);
    return fields(c);
}

Fields hermite_of_slots(const TCameraPath& path, int i, float u) {
    const Fields a = fields(path.cameras[i]), b = fields(path.cameras[i + 1]), c = fields(path.cameras[i + 2]);
    Fields out;
    for (int f = 0; f < 10; ++f) out[f] = spline_hermite(a[f], b[f], c[f], u);
    return out;
}

std::vector<uint8_t> bytes_of(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

TEST(CameraPathSample, CountBelowFourCopiesSlotOne) {
    const int32_t counts[] = {-3, 0, 1, 2, 3};
    const float ts[] = {0.0f, 0.3f, 0.999f, -2.0f, 5.0f};
    for (int32_t count : counts) {
        auto path = distinct_path(count);
        for (float t : ts) EXPECT_EQ(sample(*path, t), fields(path->cameras[1])) << count << " at " << t;
    }
}

TEST(CameraPathSample, CountFourHasTwoSegments) {
    auto path = distinct_path(4);
    Fields poison;
    poison.fill(std::numeric_limits<float>::quiet_NaN());
    path->cameras[0] = camera_of(poison);  // slot 0 is never read

    EXPECT_EQ(sample(*path, 0.0f), fields(path->cameras[1]));
    EXPECT_EQ(sample(*path, 0.5f), fields(path->cameras[2]));
    struct Case {
        float t;
        int segment;
        float u;
    };
    const Case cases[] = {
        {0.25f, 1, 0.5f},
        {0.75f, 2, 0.5f},
        {0.875f, 2, 0.75f},
        {-0.25f, 1, -0.5f},  // the first segment extended backwards
    };
    for (const Case& c : cases) EXPECT_EQ(sample(*path, c.t), hermite_of_slots(*path, c.segment, c.u)) << c.t;

    // Slot 4 only bends the second segment.
    const Fields first = sample(*path, 0.25f), second = sample(*path, 0.75f);
    path->cameras[4] = distinct_camera(5000);
    EXPECT_EQ(sample(*path, 0.25f), first);
    EXPECT_NE(sample(*path, 0.75f), second);
}

// Segment i and parameter u on paths of 10 and 97 segments, worked out apart
// from the program in exact arithmetic: seg is 1/n rounded to float, i - 1 the
// exact n·t truncated, u = (t - (i - 1)·seg) / seg rounded once. Float
// arithmetic, an unrounded seg, or t·n - (i - 1) give u another last bit; a
// float product n·t would put the last two cases in the next segment, which
// on a zig-zag path gives the third other last bits (a straight path hides
// it). Since seg is rounded, u may pass 1 by a bit (third case).
TEST(CameraPathSample, SegmentAndParameterAreFormedAsStated) {
    struct Case {
        int32_t count;
        float t;
        int segment;
        float u;
    };
    const Case cases[] = {
        {99, 0x1.870d78p-1f, 75, 0x1.60d624p-4f},
        {12, 0x1.666666p-1f, 7, 0x1.fffff8p-1f},
        {99, 0x1.fab8bep-6f, 3, 0x1.000002p+0f},
    };
    for (const Case& c : cases) {
        auto path = distinct_path(c.count);
        for (int s = 0; s < camera_path_slots; ++s)
            path->cameras[s] = distinct_camera((s % 2 ? 1.0f : -1.0f) * (500.0f + 3.0f * s));
        EXPECT_EQ(sample(*path, c.t), hermite_of_slots(*path, c.segment, c.u)) << c.count << " at " << c.t;
    }
}

TEST(CameraPathSample, StartIsSlotOneExactly) {
    for (int32_t count : {4, 10, 57, 99}) {
        auto path = distinct_path(count);
        EXPECT_EQ(sample(*path, 0.0f), fields(path->cameras[1])) << count;
    }
}

TEST(CameraPathSample, LastSegmentApproachesTheLastButOneSlot) {
    auto path = distinct_path(99);
    const Fields end = sample(*path, std::nextafter(1.0f, 0.0f));
    const Fields want = fields(path->cameras[98]);
    for (int f = 0; f < 10; ++f) EXPECT_NEAR(end[f], want[f], 1e-3) << f;
}

// Slots past count hold a sentinel that must never show in a sample.
TEST(CameraPathSample, OutOfRangeParameterStaysWithinThePath) {
    auto path = distinct_path(10);
    for (int s = 11; s < camera_path_slots; ++s) path->cameras[s] = distinct_camera(1e30f);
    path->cameras[0] = distinct_camera(1e30f);
    const float ts[] = {1.0f, 1.5f, 7.0f, -0.125f, -0.2f, -50.0f};
    for (float t : ts) {
        const Fields got = sample(*path, t);
        for (float f : got) EXPECT_LT(std::fabs(f), 1e20f) << "t " << t;
    }
}

// Outside [-1/n, 1] the sample holds still at the nearer end; inside, the
// first segment may still be extended backwards.
TEST(CameraPathSample, ParameterIsClampedIntoThePath) {
    auto path = distinct_path(10);  // n = 8 segments
    const float seg = 0.125f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float t;
        Fields want;
    } cases[] = {
        {1.0f, hermite_of_slots(*path, 8, 1.0f)},
        {1.5f, hermite_of_slots(*path, 8, 1.0f)},
        {inf, hermite_of_slots(*path, 8, 1.0f)},
        {-0.0625f, hermite_of_slots(*path, 1, -0.5f)},
        {-seg, hermite_of_slots(*path, 1, -1.0f)},
        {-50.0f, hermite_of_slots(*path, 1, -1.0f)},
        {-inf, hermite_of_slots(*path, 1, -1.0f)},
        {nan, fields(path->cameras[1])},
    };
    for (const auto& c : cases) EXPECT_EQ(sample(*path, c.t), c.want) << "t " << c.t;

    // The end of the last segment is its end key, as t nears 1 from below.
    const Fields end = sample(*path, 1.0f), near_end = sample(*path, std::nextafter(1.0f, 0.0f));
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(end[f], fields(path->cameras[9])[f]) << f;
        EXPECT_NEAR(near_end[f], end[f], 1e-3) << f;
    }
}

TEST(CameraPathSample, CountAboveNinetyNineReadsOnlyTheArray) {
    for (int32_t count : {100, 150, std::numeric_limits<int32_t>::max()}) {
        auto path = distinct_path(count);
        for (float t : {0.0f, 0.5f, 0.999f, 1.0f, -1.0f}) {
            const Fields got = sample(*path, t);
            for (float f : got) EXPECT_TRUE(std::isfinite(f)) << count << " at " << t;
        }
        EXPECT_EQ(sample(*path, 0.0f), fields(path->cameras[1]));
    }
}

TEST(CameraPathAdd, FillsSlotsFromOneAndStopsAtNinetyNine) {
    auto path = fresh_path();
    path->cameras[0] = distinct_camera(-1);
    camera_path_clear(*path);
    for (int k = 1; k <= 99; ++k) {
        camera_path_add(distinct_camera(static_cast<float>(k)), *path);
        ASSERT_EQ(path->count, k);
    }
    camera_path_add(distinct_camera(1000), *path);  // refused: the path is full
    EXPECT_EQ(path->count, 99);
    EXPECT_EQ(fields(path->cameras[0]), fields(distinct_camera(-1)));
    EXPECT_EQ(fields(path->cameras[1]), fields(distinct_camera(1)));
    EXPECT_EQ(fields(path->cameras[99]), fields(distinct_camera(99)));
}

TEST(CameraPathFile, RecordingSavesSlotsFromZero) {
    ScopedTempDir dir;
    auto recorded = fresh_path();
    camera_path_clear(*recorded);
    const int K = 5;
    for (int k = 1; k <= K; ++k) camera_path_add(distinct_camera(100.0f * k), *recorded);
    EXPECT_EQ(camera_path_save(*recorded, dir.file("default.camera")), "");

    const std::vector<uint8_t> file = read_bytes(dir.file("default.camera"));
    ASSERT_EQ(file.size(), 40u * K);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 40), std::vector<uint8_t>(40, 0));
    for (int k = 1; k < K; ++k) {
        const TCamera want = distinct_camera(100.0f * k);
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 40 * k, file.begin() + 40 * (k + 1)),
                  bytes_of(&want, sizeof want)) << "record " << k;
    }

    // Played back, record 0 is skipped and the flight starts at record 1.
    auto loaded = fresh_path();
    camera_path_load(*loaded, dir.file("default.camera"));
    EXPECT_EQ(loaded->count, K);
    EXPECT_EQ(sample(*loaded, 0.0f), fields(distinct_camera(100)));
    EXPECT_EQ(fields(loaded->cameras[K]), Fields{});
}

// A save that cannot be made names the file and the reason and ends nothing.
TEST(CameraPathFile, FailedSaveSaysWhyAndGoesOn) {
    ScopedTempDir dir;
    std::filesystem::create_directory(dir.file("default.camera"));
    auto recorded = fresh_path();
    camera_path_clear(*recorded);
    camera_path_add(distinct_camera(1), *recorded);
    const std::string in_a_folder = dir.file("default.camera");
    EXPECT_EQ(camera_path_save(*recorded, in_a_folder),
              "cannot create \"" + in_a_folder + "\" (" + in_a_folder + "): Is a directory");
    const std::string nowhere = dir.file("gone/default.camera");
    EXPECT_EQ(camera_path_save(*recorded, nowhere),
              "cannot create \"" + nowhere + "\" (" + nowhere + "): No such file or directory");
}

TEST(CameraPathFile, LoadFillsWholeRecordsOnly) {
    ScopedTempDir dir;
    std::vector<uint8_t> records;
    for (int k = 0; k < 100; ++k) {
        const TCamera c = distinct_camera(7.0f * k);
        const std::vector<uint8_t> b = bytes_of(&c, sizeof c);
        records.insert(records.end(), b.begin(), b.end());
    }
    struct Case {
        size_t bytes;
        int32_t count;
    };
    const Case cases[] = {{0, 0}, {39, 0}, {40, 1}, {85, 2}, {4000, 100}};
    for (const Case& c : cases) {
        write_bytes(dir.file("p.path"), std::vector<uint8_t>(records.begin(), records.begin() + c.bytes));
        auto path = distinct_path(-7);
        const TCamera kept = path->cameras[c.count < 100 ? c.count : 0];
        camera_path_load(*path, dir.file("p.path"));
        EXPECT_EQ(path->count, c.count) << c.bytes;
        for (int k = 0; k < c.count; ++k) EXPECT_EQ(fields(path->cameras[k]), fields(distinct_camera(7.0f * k)));
        if (c.count < 100) {
            EXPECT_EQ(fields(path->cameras[c.count]), fields(kept)) << "slot after the records";
        }
    }
    auto empty = fresh_path();
    write_bytes(dir.file("empty.camera"), {});
    camera_path_load(*empty, dir.file("empty.camera"));
    EXPECT_EQ(sample(*empty, 0.3f), Fields{});
}

TEST(CameraPathFileDeath, RefusesFilesItCannotHold) {
    ScopedTempDir dir;
    write_bytes(dir.file("long.camera"), std::vector<uint8_t>(40 * 101, 0));
    auto path = fresh_path();
    EXPECT_EXIT(camera_path_load(*path, dir.file("long.camera")), ::testing::ExitedWithCode(1),
                "long\\.camera.*101 records");
    EXPECT_EXIT(camera_path_load(*path, dir.file("missing.camera")), ::testing::ExitedWithCode(1),
                "cannot open.*missing\\.camera");
}

struct MoveCase {
    TVector3 position, target, up;
    float step;
    TVector3 want_position, want_target;
};

void expect_vector(const TVector3& got, const TVector3& want, const char* what) {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.z, want.z) << what;
}

TEST(CameraMoves, ForwardAndStrafe) {
    const MoveCase forward[] = {
        {{1, 2, 3}, {4, 6, 8}, {0, 1, 0}, 0.5f, {2.5f, 2, 5.5f}, {5.5f, 6, 10.5f}},
        {{1, 2, 3}, {1, 9, 3}, {0, 1, 0}, 3.0f, {1, 2, 3}, {1, 9, 3}},  // looking straight up
    };
    for (const MoveCase& c : forward) {
        TCamera cam{33, c.position, c.target, c.up};
        camera_move_forward(cam, c.step);
        expect_vector(cam.position, c.want_position, "forward position");
        expect_vector(cam.target, c.want_target, "forward target");
        EXPECT_EQ(cam.fov, 33);
    }
    const MoveCase strafe[] = {
        // up x d = (5, ., -3) for d = (3, 4, 5)
        {{1, 2, 3}, {4, 6, 8}, {0, 1, 0}, 2.0f, {11, 2, -3}, {14, 6, 2}},
        {{1, 2, 3}, {4, 6, 8}, {0, 2, 0}, 0.5f, {6, 2, 0}, {9, 6, 5}},     // up is not normalised
        {{1, 2, 3}, {4, 6, 8}, {6, 8, 10}, 1.0f, {1, 2, 3}, {4, 6, 8}},    // up parallel to d
        // Worked out in exact arithmetic, each component of up x d and each
        // step rounded once; float products there give other last bits.
        {{0.92f, -1.8f, -0.14f}, {-1.92f, -2.35f, -2.95f}, {1.8f, 1.7f, -1.3f}, 0.69f,
         {-0x1.6f4b2p+1f, -1.8f, 0x1.410d5ap+1f}, {-0x1.6d681ep+2f, -2.35f, -0x1.3505d2p-2f}},
    };
    for (const MoveCase& c : strafe) {
        TCamera cam{33, c.position, c.target, c.up};
        camera_strafe(cam, c.step);
        expect_vector(cam.position, c.want_position, "strafe position");
        expect_vector(cam.target, c.want_target, "strafe target");
    }
}

// position + d * s is rounded once: here a float product would round first and land one bit lower.
TEST(CameraMoves, StepIsRoundedOnce) {
    const float p = -5144.0f / 4096, t = 196611.0f / 65536, s = 986.0f / 1024;
    const float d = t - p;  // exact
    const float once = static_cast<float>(static_cast<double>(p) + static_cast<double>(d) * s);  // exact in double
    volatile float product = d * s;
    const float twice = p + product;
    ASSERT_NE(once, twice);
    TCamera cam{70, {p, 0, 0}, {t, 0, 0}, {0, 1, 0}};
    camera_move_forward(cam, s);
    EXPECT_EQ(cam.position.x, once);
}

TEST(CameraMoves, SetAndLift) {
    TCamera cam = distinct_camera(3);
    const float fov = cam.fov;
    camera_set(cam, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(fields(cam), (Fields{fov, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    camera_lift(cam, -2.5f);
    EXPECT_EQ(fields(cam), (Fields{fov, 1, -0.5f, 3, 4, 2.5f, 6, 7, 8, 9}));
}

// The targets were worked out apart from the program: sin and cos to 200
// bits, each product and sum rounded to extended precision, terms added left
// to right, the result rounded to float. With sin and cos in float every
// block's result would differ in a last bit.
TEST(CameraRotate, BlocksTurnTheSameOffsetAndOverwrite) {
    const TVector3 eye{1, 2, 3}, d{3, 4, 5};
    const TVector3 target{eye.x + d.x, eye.y + d.y, eye.z + d.z};
    struct Case {
        float a1, a2, a3;
        TVector3 want;
    };
    const float a = 0.6f, b = 0.4f, c = 1.1f;
    // Block 1 turns (y, z) by a1, block 2 (x, z) by a2, block 3 (x, y) by a3.
    const float y1 = 0x1.3d335cp+1f, z1 = 0x1.2c53f4p+3f;
    const float x2 = 0x1.d0eb5ap+0f, z2 = 0x1.18c100p+3f;
    const float x3 = 0x1.7b3d52p+2f, y3 = 0x1.240900p+0f;
    const Case cases[] = {
        {0, 0, 0, target},
        {a, 0, 0, {target.x, y1, z1}},
        {0, b, 0, {x2, target.y, z2}},  // about the vertical axis: y stays
        {0, 0, c, {x3, y3, target.z}},
        {a, b, 0, {x2, y1, z2}},        // block 2 overwrites the z of block 1
        {a, b, c, {x3, y3, z2}},        // block 3 the x of block 2 and the y of block 1
        {0, 1.5707964f, 0, {eye.x - d.z, target.y, eye.z + d.x}},  // a quarter turn
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a1 << " " << k.a2 << " " << k.a3);
        TCamera cam{50, eye, target, {0.5f, 9, 0.25f}};
        camera_rotate(cam, k.a1, k.a2, k.a3);
        expect_vector(cam.target, k.want, "target");
        expect_vector(cam.position, eye, "position");
        expect_vector(cam.up, {0.5f, 9, 0.25f}, "up");
        EXPECT_EQ(cam.fov, 50);
    }
}

TEST(CameraRotate, SineAndCosineAreExtended) {
    // Each block's first component nearly cancels here, so sin and cos taken
    // in double instead of extended precision give -0x1.d58f1cp-14.
    const float e = -0x1.0059a6p+5f, t = -0x1.87bp-6f;    // the cancelling axis
    const float ep = -0x1.a8c266p+4f, tp = -0x1.d75e1p+4f; // the axis the sine takes
    const float a = -0x1.620dc8p-3f;
    struct Case {
        float a1, a2, a3;
        TVector3 eye, target;
        float TVector3::*turned;
    };
    const Case cases[] = {
        {a, 0, 0, {0, ep, e}, {0, tp, t}, &TVector3::z},
        {0, a, 0, {ep, 0, e}, {tp, 0, t}, &TVector3::z},
        {0, 0, a, {e, ep, 0}, {t, tp, 0}, &TVector3::x},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.a1 << " " << k.a2 << " " << k.a3);
        TCamera cam{50, k.eye, k.target, {0, 1, 0}};
        camera_rotate(cam, k.a1, k.a2, k.a3);
        EXPECT_EQ(cam.target.*k.turned, -0x1.d58f1ep-14f);
    }
}

TEST(CameraRotate, TermsAreAddedLeftToRight) {
    // The eye's component nearly cancels the turned offset, so grouping the
    // two products first gives other last bits: 0x1.4a948cp-26 for the first
    // case's y, -0x1.990f5cp-28 for the second case's z.
    struct Case {
        float a1;
        TVector3 eye, target;
        float y, z;
    };
    const Case cases[] = {
        {0x1.690356p-3f, {0, -0x1.4a0086p+3f, 0x1.29049ep+4f}, {0, -0x1.b5258p+1f, -0x1.85524p+0f},
         0x1.4a948ap-26f, 0x1.bc84e4p-21f},
        {-0x1.4f3556p-5f, {0, 0x1.68f596p+3f, -0x1.0418d8p+5f}, {0, -0x1.520f9p+0f, -0x1.f461p-2f},
         0x1.b216p-23f, -0x1.990f5ep-28f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.a1);
        TCamera cam{50, k.eye, k.target, {0, 1, 0}};
        camera_rotate(cam, k.a1, 0, 0);
        EXPECT_EQ(cam.target.y, k.y);
        EXPECT_EQ(cam.target.z, k.z);
    }
}

// Column-major 4x4 products, as the GL keeps its matrices.
using Mat = std::array<double, 16>;

Mat multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) m[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return m;
}

Mat perspective(double fovy, double aspect, double near, double far) {
    const double f = 1 / std::tan(fovy * M_PI / 360);
    Mat m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (far + near) / (near - far);
    m[11] = -1;
    m[14] = 2 * far * near / (near - far);
    return m;
}

Mat look_at(const TCamera& c) {
    auto norm = [](std::array<double, 3> v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto f = norm({c.target.x - c.position.x, c.target.y - c.position.y, c.target.z - c.position.z});
    const auto s = norm(cross(f, {c.up.x, c.up.y, c.up.z}));
    const auto u = cross(s, f);
    Mat rot{};
    for (int i = 0; i < 3; ++i) {
        rot[i * 4 + 0] = s[i];
        rot[i * 4 + 1] = u[i];
        rot[i * 4 + 2] = -f[i];
    }
    rot[15] = 1;
    Mat move{};
    move[0] = move[5] = move[10] = move[15] = 1;
    move[12] = -c.position.x;
    move[13] = -c.position.y;
    move[14] = -c.position.z;
    return multiply(rot, move);
}

// The GL keeps float matrices: the projection is the double one rounded to
// float (two float steps allowed for a last bit of the tangent), the look-at
// is formed in float.
void expect_matrix(GLenum which, const Mat& want, double relative, double absolute) {
    GLfloat got[16];
    glGetFloatv(which, got);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], relative * std::fabs(want[i]) + absolute) << "element " << i;
}

TEST(CameraApply, LoadsPerspectiveAndLookAt) {
    gl_test_context();
    // Leftovers of a 2D view must be replaced, not multiplied.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(5, 6, 7);
    glMatrixMode(GL_TEXTURE);

    const TCamera cams[] = {
        {70, {0, 0, -10}, {0, 0, 10}, {0, 10, 0}},
        {45.5f, {12, -3, 40}, {-2, 8, 1}, {0.3f, 4, -0.2f}},
    };
    for (const TCamera& cam : cams) {
        camera_apply(cam);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        expect_matrix(GL_PROJECTION_MATRIX, perspective(cam.fov, 1.33333333333, 0.1, 99999), 2.4e-7, 0);
        expect_matrix(GL_MODELVIEW_MATRIX, look_at(cam), 1e-6, 1e-6);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
