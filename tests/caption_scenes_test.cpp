// The caption scenes drawn on the offscreen context with textures made here:
// the title's inset and brightness, the intro's fade and the outro's end of the show.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "engine/tve_frame.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_greet.h"
#include "scenes/scene_intro.h"
#include "scenes/scene_outro.h"
#include "scenes/scene_season.h"
#include "scenes/scene_smallfall.h"
#include "scenes/scene_sphere.h"
#include "scenes/scene_title.h"
#include "support/caption_probe.h"
#include "support/gl_feedback.h"
#include "support/gl_lists.h"
#include "support/glow_probe.h"
#include "support/post_steps_probe.h"
#include "support/scene_fixture.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

class CaptionScenes : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        make_frame_textures_once();
        globals_init();
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        texture_table_add(texture_table, "font", make_solid_texture(255, 255, 255, 255));
        texture_table_add(texture_table, "title", make_solid_texture(200, 100, 50, 255));
        glViewport(0, 0, 640, 480);
        glColor4f(1, 1, 1, 0.75f);
    }
};

// The first quad of a draw, whether the GL hands it back whole or as two triangles.
size_t polygons_per_quad(const std::vector<FeedbackPolygon>& polygons) {
    return !polygons.empty() && polygons[0].size() == 3 ? 2 : 1;
}

struct TitleCase {
    int32_t t;
    float b, c;
    const char* brightness;  // 0.6 sin(pi p)
};

TEST_F(CaptionScenes, TitleInsetNarrowsAndBrightnessRisesToTheMiddle) {
    tscene_title title;
    title.start_time = 0;
    title.end_time = 18112;
    // b = (1 - p)/10, c = 3b/4; at p = 1/4 the brightness is 0.6 sin(pi/4) = 0.424264.
    // At t = 2, p = 0.000110424029 as a float: 1 - p rounds to 0.999889553, whose
    // tenth rounds to 0.0999889523 (the tenth of 1 - p rounded once would be
    // 0.0999889597); c = 0.0749917179 and the brightness 0.6 sin(pi p) = 0.000208.
    const TitleCase cases[] = {{0, 0.1f, 0.075f, "black 0.000000"},
                               {2, 0.0999889523f, 0.0749917179f, "black 0.000208"},
                               // three quarters of the float 0.075 round to 0.0562500022
                               {4528, 0.075f, 0.0562500022f, "black 0.424264"},
                               {9056, 0.05f, 0.0375f, "black 0.600000"}};
    for (const TitleCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << k.t);
        const auto polygons = feedback_polygons([&] { title.draw(k.t); });
        const size_t per_quad = polygons_per_quad(polygons);
        ASSERT_GE(polygons.size(), 2 * per_quad);
        const std::vector<FeedbackPolygon> first(polygons.begin(), polygons.begin() + per_quad);
        const auto picture = feedback_vertices(first);
        struct Corner {
            float x, y, s, t;
        };
        // Window rows: screen y 60 is window y 420.
        for (const Corner& c : {Corner{0, 420, k.b, k.c}, Corner{640, 420, 1 - k.b, k.c},
                                Corner{640, 60, 1 - k.b, 1 - k.c}, Corner{0, 60, k.b, 1 - k.c}}) {
            const FeedbackVertex* v = feedback_find(picture, c.x, c.y);
            ASSERT_NE(v, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(v->s, c.s);
            EXPECT_EQ(v->t, c.t);
            EXPECT_EQ(v->a, 0.75f) << "no colour of its own";
        }
        EXPECT_EQ(probe_post_steps(polygons), std::string(k.brightness) +
                                                  ", bar, bar, vignette, grain, shrink, small, capture, "
                                                  "glow 0.750000, glow 0.750000");
    }

    // Drawn for real: black at the start, the picture at 60 % in the middle, glow on top.
    title.draw(0);
    const Rgb start = read_pixel(320, 240);
    EXPECT_LE(start.r, 2);
    title.draw(9056);
    const Rgb middle = read_pixel(320, 240);
    EXPECT_GT(middle.r, 150);
    EXPECT_GT(middle.r, middle.g);
    EXPECT_GT(middle.g, middle.b);
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_FLOAT_EQ(colour[3], 0.75f) << "the glow's mix alpha carries into the next frame";
    std::array<GLfloat, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<GLfloat, 4>{0, 0, 0, 0})) << "the clear colour the frame leaves";
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

TEST_F(CaptionScenes, IntroCaptionsAreTransparentAtTheStartAndOpaqueHalfway) {
    tscene_intro intro;
    intro.start_time = 0;
    intro.end_time = 100000;
    struct IntroCase {
        int32_t t;
        float alpha;
        int min_centre, max_centre;
    };
    for (const IntroCase& k : {IntroCase{0, 0, 0, 2}, IntroCase{50000, 1, 250, 255}}) {
        SCOPED_TRACE(testing::Message() << "sub-time " << k.t);
        const auto polygons = feedback_polygons([&] { intro.draw(k.t); });
        const auto captions = probe_captions(polygons);
        ASSERT_EQ(captions.size(), 2u);
        EXPECT_NEAR(captions[0].a, k.alpha, 1e-7);
        EXPECT_NEAR(captions[1].a, k.alpha, 1e-7);
        EXPECT_EQ(probe_post_steps(polygons),
                  "caption, caption, bar, bar, vignette, grain, shrink, small, capture, glow 0.750000, "
                  "glow 0.750000");

        intro.draw(k.t);
        const Rgb centre = read_pixel(320, 240);
        EXPECT_GE(centre.r, k.min_centre);
        EXPECT_LE(centre.r, k.max_centre);
    }
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

TEST_F(CaptionScenes, OutroRaisesEscapeFromTheFramePastEightyPercent) {
    tscene_outro outro;
    outro.start_time = 289792;
    outro.end_time = 307904;
    struct OutroCase {
        int32_t t;
        int32_t escape;
    };
    for (const OutroCase& k : {OutroCase{289792, 0}, OutroCase{304281, 0}, OutroCase{304282, -1},
                               OutroCase{307903, -1}}) {
        SCOPED_TRACE(testing::Message() << "t = " << k.t);
        key_states.fill(0);
        outro.draw(k.t);
        EXPECT_EQ(key_states[VK_ESCAPE], k.escape);
        int32_t others = 0;
        for (size_t i = 0; i < key_states.size(); ++i)
            if (i != VK_ESCAPE) others |= key_states[i];
        EXPECT_EQ(others, 0) << "no other key is touched";
    }
    // At the start the white-out hides everything under white.
    outro.draw(289792);
    const Rgb below_captions = read_pixel(320, 100);  // screen row 380
    EXPECT_GE(below_captions.r, 250);
    EXPECT_GE(below_captions.b, 250);
    key_states.fill(0);
}

// The closing scene's steps after its captions: the white-out a = sin(pi p)^(1/4)
// only while p < 1/2, the blur M(m) with m = 1 - (p + sqrt(p))/2, the letterbox
// and G(135, 0.75). Worked out in double precision from p as a float:
// p = 1/4 gives a = 0.917004 and m = 0.625; p = 9055/18112 gives a = 1 - 4e-9 and
// m = 0.396494; p = 1/2 gives m = 1 - (0.5 + 0.707107)/2 = 0.396447; p = 14490/18112
// gives m = 0.152769.
TEST_F(CaptionScenes, OutroWhitensTheFirstHalfAndBlursMoreAndMore) {
    tscene_outro outro;
    outro.start_time = 289792;
    outro.end_time = 307904;
    const std::string captions = "caption, caption, caption, caption, ";
    const std::string end = "bar, bar, vignette, grain, shrink, small, capture, glow 0.750000, glow 0.750000";
    struct Case {
        int32_t t;
        const char* whiteout;
        const char* blur;
        float m;  // the blur's mix as the GL receives it
    };
    // At t = 289855, p = 0.00347835687: m = 0.968771994 rounded once from extended
    // precision (0.968772054 in single precision); a = 0.323317.
    const Case cases[] = {
        {289792, "white 0.000000, ", "glow 1.000000", 1},
        {289855, "white 0.323317, ", "glow 0.968772", 0.968771994f},
        {294320, "white 0.917004, ", "glow 0.625000", 0.625f},
        {298847, "white 1.000000, ", "glow 0.396494", 0.396493733f},
        {298848, "", "glow 0.396447", 0.396446615f},
        {304282, "", "glow 0.152769", 0.152769208f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const auto polygons = feedback_polygons([&] { outro.draw(c.t); });
        const std::string steps = probe_post_steps(polygons);
        EXPECT_EQ(steps, captions + c.whiteout + "shrink, small, capture, " + c.blur + ", " + end);
        // The first blended glow is the blur's.
        for (const FeedbackPolygon& p : polygons)
            if (post_steps_detail::step_of(p).rfind("glow", 0) == 0) {
                EXPECT_EQ(p[0].a, c.m);
                break;
            }
        key_states.fill(0);
    }
    outro.draw(294320);
    key_states.fill(0);
    EXPECT_EQ(last_glow_weight_mismatch(135), "");
}

// Every scene that writes text, drawn with empty meshes after a load over path
// files written here; the captions are read back from feedback. The values
// are worked out by hand from the scenes' formulas at the chosen progress.
class CaptionTexts : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        make_frame_textures_once();
        globals_init();
        lists = std::make_unique<ScopedDisplayLists>();
        texture_table_clear(texture_table);
        add_neutral_letterbox();
        mesh_sphere = mesh_plane = mesh_grass = mesh_tree = mesh_dead = mesh_seasoncut = TGeoxData{};
        meshset_yard = meshset_baken = TGeoxScene{};
        meshset_seasonwindow = TGeoxScene{};
        meshset_seasonwindow.count = 1;
        meshset_seasonwindow.meshes = {TGeoxData{}};
        meshset_seasonwindow.filteredNames = {"frame"};
        std::filesystem::create_directories(dir.file("data"));
        for (const char* file : {"season", "dead", "baken", "atom", "sphere1", "smallfall"})
            write_cameras(dir.file(std::string("data/") + file + ".camera"),
                          camera_walk({0, 10, -100}, {0, 10, 0}));
        glViewport(0, 0, 640, 480);
    }
    void TearDown() override { lists.reset(); }

    ScopedTempDir dir;
    std::unique_ptr<ScopedDisplayLists> lists;
};

struct CaptionCase {
    const char* scene;
    tve_genericscene* object;
    int32_t start, end, t;
    std::vector<ProbedCaption> captions;
};

TEST_F(CaptionTexts, EveryScenesLinesWithTheirPlaceSizeSpacingAndColour) {
    tscene_title title;
    tscene_intro intro;
    tscene_outro outro;
    tscene_season season;
    tscene_greet greet;
    tscene_baken baken;
    tscene_atom atom;
    tscene_sphere sphere;
    tscene_smallfall smallfall;
    {
        ScopedChdir in(dir.path());
        for (tve_genericscene* s : std::initializer_list<tve_genericscene*>{
                 &season, &greet, &baken, &atom, &sphere, &smallfall})
            s->load();
    }
    const float r2 = 0.70710677f;  // sin(pi/4) = cos(pi/4), as a float
    const CaptionCase cases[] = {
        {"title", &title, 0, 18112, 9056, {}},
        // p = 1/4: alpha sin(pi/4); advances 22 + 5/4 and 30.8 + 8.4/4.
        {"intro", &intro, 0, 100000, 25000,
         {{"my own", 320, 200, 30, 30, 23.25f, 0.61f, 0.61f, 0.61f, r2},
          {"vornet of sellow", 320, 240, 42, 42, 32.9f, 1, 1, 1, r2}}},
        // p = 1/2: c = cos(pi/4); advances 65 + 8.5, 15 + 1.5 and 22 + 4.
        {"outro", &outro, 289792, 307904, 298848,
         {{"tamvel", 320, 240, 80, 80, 73.5f, 1, 1, 1, r2},
          {"my own vornet of sellow", 320, 170, 20, 20, 16.5f, 1, 1, 1, 0.35355338f},
          {"first presented at hv11 by", 320, 190, 20, 20, 16.5f, 1, 1, 1, 0.35355338f},
          {"pelmo / dusvet", 320, 300, 30, 30, 26, 1, 1, 1, 0.53033006f}}},
        {"season", &season, 90560, 108672, 99616,
         {{"redrum", 160, 220, 50, 50, 40, 0, 0, 0, 1}, {"side", 160, 260, 50, 50, 40, 0, 0, 0, 1}}},
        // p = 14.5/16: the fixed line at 0.6 (1 - p); entry 14 half through its
        // sixteenth, size 45, advance 37.5, alpha |sin(14.5 pi)| = 1.
        {"greet", &greet, 253568, 289792, 253568 + 32828,
         {{"we have no vornet for", 320, 210, 14, 14, 12, 1, 1, 1, 0.05625f},
          {"hv11 visitors", 320, 240, 45, 45, 37.5f, 1, 1, 1, 1}}},
        {"baken", &baken, 163008, 181120, 172064,
         {{"black", 160, 220, 50, 50, 40, 0, 0, 0, 1}, {"filled", 160, 260, 50, 50, 40, 0, 0, 0, 1}}},
        {"atom", &atom, 235456, 253568, 244512, {{"collapse me", 320, 160, 50, 50, 40, 1, 1, 1, 1}}},
        {"sphere", &sphere, 18112, 36223, 27000, {{"closer", 160, 240, 50, 50, 40, 0, 0, 0, 1}}},
        // p = 1/2: 8p is whole, so the warped progress is 1/2 too: size 25, alpha 0.5.
        {"smallfall", &smallfall, 36224, 54336, 45280,
         {{"READY TO SELLOW?", 320, 240, 25, 25, 30, 1, 1, 1, 0.5f}}},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.scene);
        c.object->start_time = c.start;
        c.object->end_time = c.end;
        glColor4f(1, 1, 1, 0.75f);
        const auto got = probe_captions(feedback_polygons([&] { c.object->draw(c.t); }));
        ASSERT_EQ(got.size(), c.captions.size());
        for (size_t k = 0; k < got.size(); ++k) expect_caption(got[k], c.captions[k], 0.01, 1e-7);
    }
}

}  // namespace
