// The start-up over the sample data: no log is written, the loads run in slot
// order between 16 loader screens and the music starts last; the loader
// picture as the frame renderer writes it; a missing font file ends the start.
// The program sees each loader screen as it is presented (swap_watch).
#include "runtime/demo_start.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/mediadata.h"
#include "common/tve_log.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "platform/pf_files.h"
#include "platform/pf_sound.h"
#include "runtime/globalscenes.h"
#include "scenes/globaldata.h"
#include "support/glow_model.h"
#include "support/test_support.h"
#include "swap_watch.h"

namespace fs = std::filesystem;

namespace {

const std::string sample_dir = std::string(TMVL_BINARY_DIR) + "/sample";
const std::string demo_frames = std::string(TMVL_BINARY_DIR) + "/tools/demo_frames";

struct SampleCopy {
    ScopedTempDir dir;
    SampleCopy() {
        if (!fs::exists(sample_dir + "/data")) throw std::runtime_error("no sample data in " + sample_dir);
        fs::copy(sample_dir, dir.path(), fs::copy_options::recursive);
    }
};

std::string leftover_dir;
void remove_leftover() { fs::remove_all(leftover_dir); }

// What happened during the start-up, in order; every frame it presents is a
// loader screen.
std::vector<std::string> events;

void note_loader_screen() { events.push_back(music_stream ? "screen after sound" : "screen"); }

class RecordingScene : public tve_genericscene {
public:
    explicit RecordingScene(int slot) : slot_(slot) {}
    void load() override { events.push_back("load " + std::to_string(slot_) + (music_stream ? " after sound" : "")); }

private:
    int slot_;
};

// The slots the show fills; the rest stay empty and must be skipped.
const int filled_slots[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16};

void start_with_recording_scenes(void (*at_loader_screen)() = note_loader_screen) {
    scene_table.fill(nullptr);
    static std::vector<RecordingScene> scenes;
    scenes.clear();
    scenes.reserve(32);
    for (int slot : filled_slots) {
        scenes.emplace_back(slot);
        scene_table[static_cast<size_t>(slot)] = &scenes.back();
    }
    events.clear();
    music_stream = nullptr;
    device_context = gl_test_context().dc;
    swap_watch_set(at_loader_screen);
    demo_start();
    swap_watch_set(nullptr);
}

TEST(DemoStart, WritesNoLogLoadsInSlotOrderBetweenLoaderScreensAndStartsTheMusicLast) {
    struct Case {
        const char* what;
        bool log_exists;
    };
    for (const Case& c : {Case{"no log before", false}, Case{"a log before", true}}) {
        SCOPED_TRACE(c.what);
        SampleCopy copy;
        ScopedChdir in(copy.dir.path());
        const std::string old_log = "12:00:00 : an earlier run\r\n";
        if (c.log_exists) write_text(copy.dir.file("loading.log"), old_log);
        log_init();  // as the modules start: logging on
        ASSERT_TRUE(log_enabled);

        testing::internal::CaptureStderr();
        start_with_recording_scenes();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("cannot open"), std::string::npos) << "the soundtrack opens: " << said;

        if (c.log_exists)
            EXPECT_EQ(read_bytes(copy.dir.file("loading.log")), std::vector<uint8_t>(old_log.begin(), old_log.end()));
        else
            EXPECT_FALSE(fs::exists(copy.dir.file("loading.log")));

        std::vector<std::string> expected = {"screen", "screen"};
        for (int slot : filled_slots) {
            expected.push_back("load " + std::to_string(slot));
            expected.push_back("screen");
        }
        EXPECT_EQ(events, expected);
        EXPECT_EQ(std::count(events.begin(), events.end(), "screen"), 16);

        ASSERT_NE(music_stream, nullptr);
        EXPECT_EQ(music_channel, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_GE(snd_stream_get_time(music_stream), 40) << "the stream was played";
        EXPECT_EQ(texture_table.names[0], "font");
        EXPECT_EQ(texture_table.names[1], "loader");
    }
}

// --- the random draws of the start-up ---

// The generator's state at each loader screen, in order.
std::vector<uint32_t> seeds_at_screens;
void note_seed() { seeds_at_screens.push_back(random_seed); }

// How many generator steps (seed * 134775813 + 1) lead from one state to the
// other; -1 when more than `most`.
int64_t steps_between(uint32_t from, uint32_t to, int64_t most) {
    for (int64_t n = 0; n <= most; ++n, from = from * 134775813u + 1u)
        if (from == to) return n;
    return -1;
}

// The first screen comes before the shared media: the seed is set and nothing
// has drawn yet. Scenes that draw nothing leave every later screen at the
// state after the 2000 film-grain draws.
TEST(DemoStartDraws, SeedIsSetBeforeTheSharedMediaLoad) {
    SampleCopy copy;
    ScopedChdir in(copy.dir.path());
    random_seed = 12345;
    seeds_at_screens.clear();
    start_with_recording_scenes(note_seed);
    ASSERT_EQ(seeds_at_screens.size(), 16u);
    struct Screen {
        size_t index;
        uint32_t seed;
    };
    // 0x34873137 stepped 2000 times (worked out apart from the program, by
    // powers of the multiplier modulo 2^32).
    const uint32_t after_grain = 0x351806A7u;
    std::vector<Screen> want = {{0, 0x34873137u}};
    for (size_t k = 1; k < 16; ++k) want.push_back({k, after_grain});
    for (const Screen& w : want) EXPECT_EQ(seeds_at_screens[w.index], w.seed) << "screen " << w.index + 1;
    EXPECT_EQ(steps_between(0x34873137u, after_grain, 2000), 2000);
}

// The whole start-up with the show's own scenes: each load makes the draws its
// scene states, in slot order, 543461 in all. The counts, load by load:
TEST(DemoStartDraws, WholeStartUpMakes543461DrawsInSlotOrder) {
    SampleCopy copy;
    ScopedChdir in(copy.dir.path());
    globalscenes_init();
    seeds_at_screens.clear();
    device_context = gl_test_context().dc;
    swap_watch_set(note_seed);
    TCamera camera = global_camera;
    camera.fov = 33.5f;
    camera.position = {1.5f, -2.25f, 7};
    global_camera = camera;
    demo_start();
    swap_watch_set(nullptr);
    // The warm-up behind the last screen draws every scene once and puts back
    // what frames write: the camera, and the live water set as loaded.
    EXPECT_EQ(std::memcmp(&global_camera, &camera, sizeof camera), 0);
    ASSERT_EQ(meshset_waterleafs_live.count, meshset_waterleafs.count);
    for (int32_t k = 0; k < meshset_waterleafs.count; ++k) {
        const auto& live = meshset_waterleafs_live.meshes[static_cast<size_t>(k)].vertices;
        const auto& rest = meshset_waterleafs.meshes[static_cast<size_t>(k)].vertices;
        ASSERT_EQ(live.size(), rest.size());
        EXPECT_EQ(std::memcmp(live.data(), rest.data(), live.size() * sizeof live[0]), 0) << "water mesh " << k;
    }
    ASSERT_EQ(seeds_at_screens.size(), 16u);
    struct Load {
        const char* what;  // loaded between this screen and the previous one
        int64_t draws;
    };
    const Load loads[] = {
        {"shared media", 2000},   // the film grain: x and y of 1000 offsets
        {"slot 0, title", 0},     // the caption scenes draw nothing
        {"slot 1, sphere", 53046},  // 501 unused, 10 ball planes, 5 kinds x 1501 leaves x 7
        {"slot 2, smallfall", 30765},  // 5 kinds x 2051 leaves x 3
        {"slot 5, season", 27070},     // its meadow: 4501 x 3 tufts, 16 x 4 trees, 4501 x 3 grass list
        // waterover 5 x 151 x 4 discarded, stair 2501 x 3 leaves + 36 ball planes, cup and intro none
        {"slot 6, meat", 3020 + 7539},
        // grass its meadow, waterunder 3020, waterfilled 5 planes + 9 x 5 x 1501 discarded, cuptwo none
        {"slot 7, meatmore", 27070 + 3020 + 5 + 67545},
        {"slot 8, meatrepeat", 2 * 53046},  // subself and subbaken none, the sphere loaded twice more
        {"slot 9, baken", 37074},           // 2501 x 4 fountain leaves and its meadow
        {"slot 10, sign", 0},
        // killme 5 x 301 x 7, killself 5 x 501 x 4 + 5 x 501 x 3, killfall 5 x 701 x 7, killthroat 6501 x 4
        {"slot 11, meatkilla", 10535 + 17535 + 24535 + 26004},
        {"slot 12, atom", 40597},  // 1000 x 3 jitter, 3501 x 3 sprites, 24 discarded, its meadow
        {"slot 13, greet", 27006},  // the tufts and the grass list of a meadow, no trees
        {"slot 15, giorl", 33003},  // 11001 x 3 leaves
        {"slot 16, outro", 0},
    };
    int64_t total = 0;
    uint32_t from = 0x34873137u;
    for (size_t k = 0; k < 15; ++k) {
        SCOPED_TRACE(loads[k].what);
        const uint32_t to = seeds_at_screens[k + 1];
        EXPECT_EQ(steps_between(from, to, 200000), loads[k].draws);
        total += loads[k].draws;
        from = to;
    }
    EXPECT_EQ(total, 543461);
    EXPECT_EQ(steps_between(0x34873137u, random_seed, 600000), 543461) << "nothing draws after the last screen";
}

TEST(DemoStart, MissingFontFileIsTheInputOutputErrorNamingIt) {
    SampleCopy copy;
    fs::remove(path_resolve(copy.dir.path() + "/data/font.jpg.packed"));
    ScopedChdir in(copy.dir.path());
    leftover_dir = copy.dir.path();
    EXPECT_EXIT((std::atexit(remove_leftover), start_with_recording_scenes()), ::testing::ExitedWithCode(1),
                "font\\.jpg\\.packed");
}

// --- the loader picture ---

struct Image {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> pixels;  // rows as stored: PNG top first, GL bottom first
    int at(int x, int y, int c) const { return pixels[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

Image read_png(const std::string& path) {
    Image img;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) throw std::runtime_error("cannot read " + path);
    png.format = PNG_FORMAT_RGB;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return img;
}

Image texture_image(uint32_t texture) {
    Image img;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &img.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &img.height);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, img.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return img;
}

// Linear filtering with the default repeat wrap, at texture coordinates (s, t).
double sample(const Image& tex, double s, double t, int c) {
    const double u = s * tex.width - 0.5, v = t * tex.height - 0.5;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    const double a = u - i, b = v - j;
    auto texel = [&](int x, int y) {
        return tex.at(((x % tex.width) + tex.width) % tex.width, ((y % tex.height) + tex.height) % tex.height, c);
    };
    return (1 - a) * (1 - b) * texel(i, j) + a * (1 - b) * texel(i + 1, j) + (1 - a) * b * texel(i, j + 1) +
           a * b * texel(i + 1, j + 1);
}

// The tool's loader.png against the loader texture: the frame the glow pass
// captured is the picture in the centred 480x360 rectangle at 70 %, black
// around it; the PNG is that frame at 0.75 plus 1.25 times the glow.
TEST(DemoStart, FrameRendererShowsTheDimmedLoaderPictureUnderTheGlow) {
    SampleCopy copy;
    ScopedTempDir out;
    const std::string command = demo_frames + " --data " + copy.dir.path() + " --out " + out.path() +
                                " --loader > " + out.file("stdout.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Image png = read_png(out.file("loader.png"));
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);

    // The same start-up in this process leaves the last loader screen's
    // capture and glow in the frame-effect textures.
    {
        ScopedChdir in(copy.dir.path());
        start_with_recording_scenes();
    }
    const Image loader = texture_image(texture_find(texture_table, "loader"));
    const Image capture = texture_image(frame_capture_texture);
    const Image glow = texture_image(frame_glow_texture);

    int worst_frame = 0, worst_png = 0;
    for (int y = 2; y < 480; y += 3)
        for (int x = 1; x < 640; x += 3) {
            const int wy = 479 - y;  // GL rows count from the bottom
            const bool inside = x >= 80 && x < 560 && y >= 60 && y < 420;
            for (int c = 0; c < 3; ++c) {
                const double picture =
                    inside ? sample(loader, (x + 0.5 - 80) / 480, (y + 0.5 - 60) / 360, c) : 0;
                worst_frame = std::max(worst_frame, static_cast<int>(std::lround(
                                                         std::abs(capture.at(x, wy, c) - 0.7 * picture))));
                const double g = sample(glow, (x + 0.5) / 640, (wy + 0.5) / 480, c);
                const double expected = std::min(255.0, 0.75 * capture.at(x, wy, c) + 1.25 * g);
                worst_png = std::max(worst_png, static_cast<int>(std::lround(std::abs(png.at(x, y, c) - expected))));
            }
        }
    EXPECT_LE(worst_frame, 3) << "the frame under the glow is the loader picture at 70 %";
    EXPECT_LE(worst_png, 4) << "the PNG is that frame mixed with the glow";

    // The glow is that frame shrunk and blurred with weight 135.
    const GlowBlock expected_glow =
        glow_model_blur(glow_model_shrink([&capture](int x, int wy, int c) { return capture.at(x, wy, c); }), 135);
    int worst_glow = 0;
    for (size_t i = 0; i < expected_glow.size(); ++i)
        worst_glow = std::max(worst_glow, std::abs(glow.pixels[i] - expected_glow[i]));
    EXPECT_LE(worst_glow, 2) << "the glow of the loader screen";
}

// What the start-up leaves: its GL defaults, the state of the last loader
// screen and glow pass, and the three frame-effect textures.
TEST(DemoStart, LeavesItsDefaultsAndTheLastLoaderScreensState) {
    SampleCopy copy;
    ScopedChdir in(copy.dir.path());
    start_with_recording_scenes();

    struct Flag {
        const char* what;
        GLenum cap;
        bool on;
    };
    for (const Flag& f : {Flag{"texturing", GL_TEXTURE_2D, true}, Flag{"blending", GL_BLEND, false},
                          Flag{"depth test", GL_DEPTH_TEST, false}})
        EXPECT_EQ(glIsEnabled(f.cap) == GL_TRUE, f.on) << f.what;
    struct Integer {
        const char* what;
        GLenum name;
        GLint value;
    };
    for (const Integer& i : {Integer{"shading", GL_SHADE_MODEL, GL_SMOOTH},
                             Integer{"perspective hint", GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                             Integer{"matrix mode", GL_MATRIX_MODE, GL_MODELVIEW},
                             Integer{"bound texture", GL_TEXTURE_BINDING_2D, static_cast<GLint>(frame_glow_texture)}}) {
        GLint value = -1;
        glGetIntegerv(i.name, &value);
        EXPECT_EQ(value, i.value) << i.what;
    }
    struct Colour {
        const char* what;
        GLenum name;
        std::array<GLfloat, 4> value;
    };
    for (const Colour& c : {Colour{"clear colour", GL_COLOR_CLEAR_VALUE, {0, 0, 0, 1}},
                            Colour{"current colour, the glow's mix", GL_CURRENT_COLOR, {1, 1, 1, 0.75f}}}) {
        std::array<GLfloat, 4> value{};
        glGetFloatv(c.name, value.data());
        EXPECT_EQ(value, c.value) << c.what;
    }

    struct Texture {
        const char* what;
        uint32_t id;
        GLint width, height;
    };
    for (const Texture& t : {Texture{"capture", frame_capture_texture, 1024, 512},
                             Texture{"small", frame_small_texture, 256, 256},
                             Texture{"glow", frame_glow_texture, 128, 128}}) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(glIsTexture(t.id));
        glBindTexture(GL_TEXTURE_2D, t.id);
        GLint width = 0, height = 0, level1 = -1, min = 0, mag = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(width, t.width);
        EXPECT_EQ(height, t.height);
        EXPECT_EQ(level1, 0) << "no mipmaps";
        EXPECT_EQ(min, GL_LINEAR);
        EXPECT_EQ(mag, GL_LINEAR);
    }
    // The two textures of the loader screen, with the filters they are loaded with.
    for (const char* name : {"font", "loader"}) {
        glBindTexture(GL_TEXTURE_2D, texture_find(texture_table, name));
        GLint min = 0, mag = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(min, GL_LINEAR) << name;
        EXPECT_EQ(mag, GL_LINEAR) << name;
    }
}

}  // namespace
