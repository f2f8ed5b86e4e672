// The start-up over the sample data: no log is written, the loads run in slot
// order between 16 loader screens and the music starts last; the loader
// picture as the frame renderer writes it; a missing font file ends the start.
#include "runtime/demo_start.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/tve_frame.h"
#include "engine/tve_textures.h"
#include "platform/pf_files.h"
#include "platform/pf_sound.h"
#include "runtime/globalscenes.h"
#include "runtime/mediadata.h"
#include "runtime/tve_log.h"
#include "scenes/globaldata.h"
#include "support/test_support.h"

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

// What happened during the start-up, in order.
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

void start_with_recording_scenes() {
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
    demo_loader_screen_hook = note_loader_screen;
    demo_start();
    demo_loader_screen_hook = nullptr;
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

        start_with_recording_scenes();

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

TEST(DemoStart, MissingFontFileIsTheInputOutputErrorNamingIt) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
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
}

}  // namespace
