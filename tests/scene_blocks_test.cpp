// The scene building blocks on the offscreen context: the leaf spin's angle
// and axis, the ball list's accumulated turns and random draws, leaf fields,
// mesh sets, the yard backdrop and the shadow decal.
#include "scenes/scene_blocks.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "support/gl_feedback.h"
#include "support/solid_texture.h"
#include "support/test_support.h"

namespace {

using Matrix = std::array<GLfloat, 16>;

Matrix modelview() {
    Matrix m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

GLint get_int(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// A square over -1..1 in the GL's x and y at z = 0; the file stores it as (x, 0, y)
// because meshes reach the GL as (x, z, y).
TGeoxData square_mesh() {
    TGeoxData mesh;
    mesh.vertices = {{-1, 0, -1, 0, 0, 0, 0, 1}, {1, 0, -1, 1, 0, 0, 0, 1},
                     {1, 0, 1, 1, 1, 0, 0, 1}, {-1, 0, 1, 0, 1, 0, 0, 1}};
    mesh.faces = {{0, 1, 2, 0, 0, 1}, {0, 2, 3, 0, 0, 1}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

class SceneBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test_context();
        texture_table_clear(texture_table);
        mesh_plane = square_mesh();
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glColor4f(1, 1, 1, 1);
    }

    // The screen in pixels, origin bottom-left, for the pixel checks.
    static void pixel_view() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 0, 480, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

struct SpinCase {
    const char* name;
    int32_t q, i, n;
    float t, ph, f;
    int32_t m;
    float angle, ax, ay, az;  // worked out by hand from the formula, to float
};

// The spin turns by exactly these floats: the leaf's matrix is the one
// glRotatef builds with them, bit for bit.
TEST_F(SceneBlocks, LeafSpinTurnsByParityOfQ) {
    const SpinCase cases[] = {
        {"leaf 0 takes the even axis with weight 1", 0, 0, 2500, 0.5f, 0.25f, 2520, 2500,
         2104.19995f, 0.72592312f, 1, 0.52389467f},
        {"even q weights the x axis", 2, 1000, 2500, 0.3f, 0.1f, 2520, 2500, 1886.59302f,
         1.34150589f, 1, 0.52389467f},
        {"odd q turns back and weights z", 1, 1001, 2500, 0.3f, 0.1f, 2520, 2500, -1887.34314f,
         0.72592312f, 1, 0.96860164f},
        {"atom leaf 3499: angle over 3500, axis over 4500", 3499, 3499, 3500, 0.4f, 0.7f, 160, 4500,
         -345.580231f, 0.72592312f, 1, 1.38749194f},
        {"kind parity, even kind", 2, 7, 500, 0.2f, 0.5f, 2520, 500, 1867.18176f, 0.74746847f, 1,
         0.52389467f},
        {"kind parity, odd kind, same leaf", 3, 7, 500, 0.2f, 0.5f, 2520, 500, -1867.18176f,
         0.72592312f, 1, 0.53944385f},
        // The exact angle 2119.5162353515630... lies just above the midpoint
        // of two floats; in double the sum lands just below it.
        {"extended precision picks the angle's float", 107, 107, 2500, 0.52131182f, 0.175799996f, 2520, 2500,
         -2119.51636f, 0.72592312f, 1, 0.571430802f},
        // ph cancels nearly all of 1.17 t w, so the last bits of w decide the
        // angle's float: w in double gives 4.01009747e-05.
        {"a weight rounded to double shows through the cancelling phase", 0, 51, 2500, 0.5f, -0.610300064f, 2520,
         2500, 4.01009784e-05f, 0.757317841f, 1, 0.52389467f},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        glLoadIdentity();
        glRotatef(c.angle, c.ax, c.ay, c.az);
        const Matrix want = modelview();
        TLeafStep leaf;
        leaf_spin(leaf, c.q, c.i, c.n, c.t, c.ph, c.f, c.m);
        EXPECT_EQ(leaf.m, want);
    }
    glLoadIdentity();
}

// The system's generator, written out again: one draw below a million per value.
double next_random(uint32_t& seed) {
    seed = seed * 134775813u + 1u;
    const uint32_t r = static_cast<uint32_t>((static_cast<uint64_t>(seed) * 1000000u) >> 32);
    return r / 1000000.0;
}

// The whole frame of white planes on black, read back.
template <typename Draw>
std::vector<uint8_t> frame_of(Draw draw) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
        glScalef(3, 3, 3);
        draw();
    glPopMatrix();
    std::vector<uint8_t> pixels(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_TEXTURE_2D);
    return pixels;
}

// Compared by pixels: the GL's feedback mode does not apply the turns recorded
// between the primitives of a list.
TEST_F(SceneBlocks, BallListAccumulatesItsTurnsAndDrawsOncePerPlane) {
    constexpr int32_t n = 4;
    random_seed = 881275191u;
    uint32_t seed = random_seed;
    std::vector<float> angles;
    for (int k = 0; k < n; ++k) angles.push_back(static_cast<float>(next_random(seed) * 1440));

    // Built inside a push of a moved matrix: an unbalanced pop would give back
    // the matrix outside it, or underflow the stack.
    uint32_t list = 0;
    glPushMatrix();
        glTranslatef(3, 5, 7);
        const Matrix before = modelview();
        list = scene_plane_ball_list_build(scene_plane_ball_turns(n));
        EXPECT_EQ(random_seed, seed) << "exactly one draw per plane";
        EXPECT_EQ(modelview(), before);
    glPopMatrix();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_NE(list, 0u);

    const auto got = frame_of([&] { glCallList(list); });
    // Plane k is drawn under turns 1 to k, the first outermost.
    const auto accumulated = frame_of([&] {
        for (float a : angles) {
            glRotatef(a, 1, 0.7f, 1.2f);
            geox_draw_textured(mesh_plane);
        }
    });
    const auto each_alone = frame_of([&] {
        for (float a : angles) {
            glPushMatrix();
                glRotatef(a, 1, 0.7f, 1.2f);
                geox_draw_textured(mesh_plane);
            glPopMatrix();
        }
    });
    EXPECT_TRUE(got == accumulated);
    EXPECT_FALSE(got == each_alone);
    glDeleteLists(list, 1);
}

TEST_F(SceneBlocks, BallListDrawAddsWithoutDepthWritesAndLeavesOneOneBlend) {
    const uint32_t light = make_solid_texture(100, 100, 100, 255);
    texture_table_add(texture_table, "lightsphere", light);
    random_seed = 1;
    const uint32_t list = scene_plane_ball_list_build(scene_plane_ball_turns(1));
    pixel_view();
    glClearColor(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Matrix before = modelview();
    glEnable(GL_DEPTH_TEST);
    scene_plane_ball_list_draw(list, 320, 240, 0, 1000);
    glDisable(GL_DEPTH_TEST);

    const Rgb centre = read_pixel(320, 240);
    EXPECT_NEAR(centre.r, 150, 2);  // frame + light
    GLfloat depth = 0;
    glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1) << "the light writes no depth";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), light);
    EXPECT_EQ(modelview(), before);
    glDeleteLists(list, 1);
}

// The turned planes reach far along z, so the scale must be uniform: a corner
// off the plane z = 0 shows it in its window depth.
TEST_F(SceneBlocks, BallListDrawScalesUniformlyInBothForms) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
            glVertex3f(0, 0, 1);
            glVertex3f(1, 0, 1);
            glVertex3f(0, 1, 1);
        glEnd();
    glEndList();
    // The view's z runs over -10..10 into window depth 1..0.
    const auto depth_of = [](float eye_z) { return (1 - eye_z / 10) / 2; };
    struct Case {
        const char* name;
        bool moved;
        float z_move;
    };
    for (const Case& c : {Case{"in place", false, 0}, Case{"moved", true, 1}}) {
        SCOPED_TRACE(c.name);
        const auto polygons = feedback_polygons([&] {
            if (c.moved)
                scene_plane_ball_list_draw(list, 0, 0, c.z_move, 4);
            else
                scene_plane_ball_list_draw(list, 4);
        });
        const auto vertices = feedback_vertices(polygons);
        ASSERT_EQ(vertices.size(), 3u);
        for (const FeedbackVertex& v : vertices) EXPECT_NEAR(v.z, depth_of(c.z_move + 4), 1e-5);
    }
    glDeleteLists(list, 1);
}

// The leaf list for the field tests: the square, one quad per leaf.
class LeafFields : public SceneBlocks {
protected:
    void SetUp() override {
        SceneBlocks::SetUp();
        mesh_leafsmall = mesh_plane;
        leaf_list = glGenLists(1);
        glNewList(leaf_list, GL_COMPILE);
            geox_draw_textured(mesh_plane);
        glEndList();
        mesh_leafsmall.displayList = static_cast<int32_t>(leaf_list);
    }
    void TearDown() override { glDeleteLists(leaf_list, 1); }
    GLuint leaf_list = 0;
};

TEST_F(LeafFields, LeavesRunKindByKindInIndexOrderAndSkippedLeavesAreLeftOut) {
    TLeafField field;
    field.kinds = 3;
    field.leaves = 2;
    field.bracket = LeafBracket::kind;
    const GLint depth_before = get_int(GL_MODELVIEW_STACK_DEPTH);
    int deepest = 0;
    const auto polygons = feedback_polygons([&] {
        scene_leaf_field(
            field,
            [&](TLeafStep& leaf, int32_t kind, int32_t j) {
                deepest = std::max(deepest, get_int(GL_MODELVIEW_STACK_DEPTH));
                leaf_translate(leaf, static_cast<float>(2 * kind + j) - 5, 0, 0);
                leaf_scale(leaf, 0.1f, 0.1f, 0.1f);
            },
            [](int32_t kind, int32_t j) { return !(kind == 2 && j == 1); });
    });
    // The batch pushes nothing: the GL sees one draw per kind.
    EXPECT_EQ(deepest, depth_before);
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), depth_before);

    // Centres of the drawn leaves in window x, two triangles per leaf.
    std::vector<int> centres;
    const auto vertices = feedback_vertices(polygons);
    ASSERT_EQ(vertices.size() % 6, 0u);
    for (size_t k = 0; k < vertices.size(); k += 6) {
        float sum = 0;
        for (size_t v = k; v < k + 6; ++v) sum += vertices[v].x;
        centres.push_back(static_cast<int>(std::lround(sum / 6)));
    }
    // Leaf (kind, j) sits at x = 2 kind + j - 5 in a view of -10..10 over 640 pixels.
    const auto at = [](int kind, int j) { return static_cast<int>(std::lround((2 * kind + j - 5 + 10) * 32.0)); };
    EXPECT_EQ(centres, (std::vector<int>{at(1, 0), at(1, 1), at(2, 0), at(3, 0), at(3, 1)}));
}

// Each kind shows its own texture; texels of alpha one half or more are cut away.
TEST_F(LeafFields, EachKindBindsItsLeafTextureAndTheAlphaTestKeepsLowAlpha) {
    const uint8_t colours[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
    for (int k = 0; k < 5; ++k)
        texture_table_add(texture_table, leaf_kind_texture(k + 1),
                          make_solid_texture(colours[k][0], colours[k][1], colours[k][2], 0));
    const uint32_t opaque = make_solid_texture(255, 255, 255, 255);
    texture_table_add(texture_table, "solid", opaque);
    glEnable(GL_TEXTURE_2D);

    pixel_view();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto place = [](TLeafStep& leaf, int32_t kind, int32_t j) {
        leaf_translate(leaf, static_cast<float>(100 * kind), static_cast<float>(100 + 200 * j), 0);
        leaf_scale(leaf, 20, 20, 1);
    };
    TLeafField five;
    five.kinds = 5;
    five.leaves = 1;
    five.bracket = LeafBracket::kind;
    scene_leaf_field(five, place);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(testing::Message() << "kind " << k + 1);
        const Rgb px = read_pixel(100 * (k + 1), 100);
        EXPECT_EQ(px.r, colours[k][0]);
        EXPECT_EQ(px.g, colours[k][1]);
        EXPECT_EQ(px.b, colours[k][2]);
    }
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);

    TLeafField cut;
    cut.texture = "solid";
    cut.kinds = 2;
    cut.leaves = 2;
    cut.bind_before_setup = true;
    scene_leaf_field(cut, place);
    EXPECT_EQ(read_pixel(100, 300).r, 0) << "an opaque texel fails the leaf test";
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), opaque);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// The threshold itself, read back: the field checks draw texel alpha 0 and 255
// only, which both sides of a nearby threshold sort alike.
TEST_F(SceneBlocks, LeafSetUpKeepsAlphaBelowOneHalfAndResetPassesAll) {
    scene_leaf_setup(LeafTransparency::alpha_test);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_LESS);
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(ref, 0.5f);
    scene_leaf_reset(LeafTransparency::alpha_test);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(ref, 0.0f);
}

TEST_F(LeafFields, BlendedFieldWritesNoDepthAndResetsAfterwards) {
    texture_table_add(texture_table, "atom", make_solid_texture(255, 255, 255, 128));
    pixel_view();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    TLeafField field;
    field.texture = "atom";
    field.leaves = 2;
    field.transparency = LeafTransparency::blended;
    // Two leaves on the same spot: both blend, since the first wrote no depth.
    scene_leaf_field(field, [](TLeafStep& leaf, int32_t, int32_t) {
        leaf_translate(leaf, 320, 240, 0);
        leaf_scale(leaf, 20, 20, 1);
    });
    EXPECT_NEAR(read_pixel(320, 240).r, 191, 2);
    GLfloat depth = 0;
    glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(SceneBlocks, MeshSetBindsPrefixedKeysAndTheTransformFormPushesPerMesh) {
    TGeoxScene set;
    set.count = 2;
    set.meshes = {square_mesh(), square_mesh()};
    set.filteredNames = {"stone", "moss"};
    const uint32_t stone = make_solid_texture(1, 1, 1, 255);
    const uint32_t moss = make_solid_texture(2, 2, 2, 255);
    texture_table_add(texture_table, "cup.stone", stone);
    texture_table_add(texture_table, "cup.moss", moss);

    const GLint depth_before = get_int(GL_MODELVIEW_STACK_DEPTH);
    const auto polygons = feedback_polygons([&] {
        scene_draw_mesh_set(set, "cup.", [](int32_t k) { glTranslatef(5.0f * k, 0, 0); });
    });
    const auto v = feedback_vertices(polygons);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[6].x - v[0].x, 5 * 32.0f, 1e-3);  // mesh 1 under its own translation
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), depth_before);
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), moss);

    // An empty set binds nothing and draws nothing.
    glBindTexture(GL_TEXTURE_2D, stone);
    TGeoxScene empty;
    EXPECT_TRUE(feedback_polygons([&] { scene_draw_mesh_set(empty, "cup."); }).empty());
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), stone);
}

// A square over -1..1 in the GL's x and z at height slope * x, as the ground and sky
// planes lie; its corners carry (tag, 0.1) to (tag, 0.4) in drawing order.
TGeoxData flat_tagged_square(float tag, float slope = 0) {
    TGeoxData mesh;
    const float xs[4] = {-1, 1, 1, -1}, zs[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) mesh.vertices.push_back({xs[k], zs[k], slope * xs[k], tag, 0.1f * (k + 1), 0, 1, 0});
    mesh.faces = {{0, 1, 2, 0, 1, 0}, {0, 2, 3, 0, 1, 0}};
    mesh.vertexCount = 4;
    mesh.faceCount = 2;
    return mesh;
}

// The polygons whose first corner carries the tag, in drawing order.
std::vector<FeedbackPolygon> tagged_polygons(const std::vector<FeedbackPolygon>& all, float tag) {
    std::vector<FeedbackPolygon> out;
    for (const FeedbackPolygon& p : all)
        if (!p.empty() && std::fabs(p[0].s - tag) < 1e-6f) out.push_back(p);
    return out;
}

// Every corner of the polygon lies where the world point of its texture's
// corner number projects under the matrices now loaded.
void expect_corners_at(const FeedbackPolygon& polygon, const std::array<std::array<double, 3>, 4>& world) {
    std::array<GLdouble, 16> model{}, projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    for (const FeedbackVertex& v : polygon) {
        const int k = static_cast<int>(std::lround(v.t * 10)) - 1;
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        GLdouble x = 0, y = 0, z = 0;
        gluProject(world[k][0], world[k][1], world[k][2], model.data(), projection.data(), viewport.data(), &x,
                   &y, &z);
        EXPECT_NEAR(v.x, x, 0.02) << "corner " << k;
        EXPECT_NEAR(v.y, y, 0.02) << "corner " << k;
        EXPECT_NEAR(v.z, z, 1e-5) << "corner " << k;
    }
}

// A camera above and aside of the yard, near enough that a unit's move shows.
void oblique_camera(double ex, double ey, double ez, double tx, double ty, double tz) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, 4.0 / 3, 10, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(ex, ey, ez, tx, ty, tz, 0, 1, 0);
}

// The yard meshes 1850 further along z under their own textures, then the
// sky plane flattened at height 5000 and stretched 850 times in x and z.
TEST_F(SceneBlocks, YardBackdropMovesTheYardAndFlattensTheSkyAboveIt) {
    const uint32_t sky = make_solid_texture(0, 0, 255, 255);
    texture_table_add(texture_table, "flatsky", sky);
    texture_table_add(texture_table, "yard.wall", make_solid_texture(1, 1, 1, 255));
    meshset_yard = TGeoxScene{};
    meshset_yard.count = 1;
    meshset_yard.meshes = {flat_tagged_square(0.5f)};
    meshset_yard.filteredNames = {"wall"};
    // A sloping plane: only the y scale of 0 lays it flat at 5000.
    mesh_plane = flat_tagged_square(0.25f, 0.5f);

    struct View {
        const char* name;
        double eye[3], target[3];
        float tag;
        std::array<std::array<double, 3>, 4> world;  // corners 0 to 3
    };
    const View views[] = {
        {"yard", {30, 40, 1800}, {0, 0, 1850}, 0.5f, {{{-1, 0, 1849}, {1, 0, 1849}, {1, 0, 1851}, {-1, 0, 1851}}}},
        {"sky", {1500, 6500, -3000}, {0, 5000, 0}, 0.25f,
         {{{-850, 5000, -850}, {850, 5000, -850}, {850, 5000, 850}, {-850, 5000, 850}}}},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        oblique_camera(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2]);
        const Matrix camera = modelview();
        const auto polygons = feedback_polygons([] { scene_yard_backdrop(); });
        const auto drawn = tagged_polygons(polygons, view.tag);
        ASSERT_EQ(drawn.size(), 2u) << "two triangles, none cut by the view";
        for (const FeedbackPolygon& p : drawn) expect_corners_at(p, view.world);
        EXPECT_EQ(modelview(), camera);
    }
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), sky);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// The "sky" texture on the sphere mesh scaled by 50 about the origin, the
// camera matrix as it was afterwards.
TEST_F(SceneBlocks, SkyDomeScalesTheSphereByFiftyUnderTheSkyTexture) {
    const uint32_t sky = make_solid_texture(0, 0, 255, 255);
    texture_table_add(texture_table, "sky", sky);
    mesh_sphere = flat_tagged_square(0.625f);
    oblique_camera(60, 30, -80, 0, 0, 0);
    const Matrix camera = modelview();
    const auto polygons = feedback_polygons([] { scene_sky_dome(); });
    const auto drawn = tagged_polygons(polygons, 0.625f);
    ASSERT_EQ(drawn.size(), 2u);
    for (const FeedbackPolygon& p : drawn) expect_corners_at(p, {{{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}});
    EXPECT_EQ(modelview(), camera);
    EXPECT_EQ(static_cast<uint32_t>(get_int(GL_TEXTURE_BINDING_2D)), sky);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

struct DecalCase {
    const char* name;
    float a;
    bool shown;
    DecalDepth depth;
    int red;             // frame of red 200 under a black decal
    bool depth_written;
};

TEST_F(SceneBlocks, ShadowDecalDarkensByItsAlphaAndWritesDepthOnlyWhenLeftOn) {
    const DecalCase cases[] = {
        {"decal with depth writes off", 0.61f, true, DecalDepth::writes_off, 78, false},
        {"invisible decal before its time still writes depth", 0.5f, false,
         DecalDepth::writes_left_on, 200, true},
        {"visible decal with depth writes left on", 0.5f, true, DecalDepth::writes_left_on, 100, true},
    };
    texture_table_add(texture_table, "bigshadow", make_solid_texture(0, 0, 0, 255));
    for (const DecalCase& c : cases) {
        SCOPED_TRACE(c.name);
        pixel_view();
        glClearColor(200 / 255.0f, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        scene_shadow_decal(c.a, c.shown, c.depth, [] {
            glTranslatef(320, 240, 0);
            glScalef(50, 50, 1);
        });
        EXPECT_NEAR(read_pixel(320, 240).r, c.red, 2);

        // Read back: the plane's corners, told apart by their texture corner, under
        // the scene's transform, in the decal's colour.
        const auto polygons = feedback_polygons([&] {
            scene_shadow_decal(c.a, c.shown, c.depth, [] {
                glTranslatef(320, 240, 0);
                glRotatef(30, 0, 0, 1);
                glScalef(50, 80, 1);
            });
        });
        ASSERT_EQ(polygons.size(), 2u);
        for (const FeedbackPolygon& p : polygons)
            for (const FeedbackVertex& v : p) {
                const double cx = v.s * 2 - 1, cy = v.t * 2 - 1;  // the mesh corner, -1 or 1
                const double turn = 30 * 3.14159265358979323846 / 180;
                EXPECT_NEAR(v.x, 320 + 50 * cx * std::cos(turn) - 80 * cy * std::sin(turn), 0.01);
                EXPECT_NEAR(v.y, 240 + 50 * cx * std::sin(turn) + 80 * cy * std::cos(turn), 0.01);
                EXPECT_EQ(v.a, c.shown ? c.a : 0);
                EXPECT_EQ(v.r + v.g + v.b, 3);
            }
        GLfloat depth = 0;
        glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_EQ(depth < 1, c.depth_written);

        std::array<GLfloat, 4> colour{};
        glGetFloatv(GL_CURRENT_COLOR, colour.data());
        EXPECT_FLOAT_EQ(colour[3], c.shown ? c.a : 0);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);
        glDisable(GL_DEPTH_TEST);
    }
}

}  // namespace

// The clock w·p + phase is summed in extended precision; a product w·p
// rounded to a float first moves it by about 2e-8: less than a pixel's
// hundredth at the scene tests' views, yet a float step of both turns taken
// from it in each case here, where w·p is not a float.
TEST(LeafDriftClock, SumsTheRateTimesProgressUnrounded) {
    struct Case {
        const char* name;
        long double w;
        float p;
        long double phase;
        long double u;
    };
    const Case cases[] = {
        {"within the turn", 1.0012L, 0.5f, 0.125L, 0.625600000000000000002L},
        {"just past the wrap", 1.0012L, 0.5f, 0.5L, 0.000600000000000000055858L},
        {"float progress, float phase", 2.5L, 0.3f, 0.9f, 0.650000005960464477539L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leaf_drift_clock(c.w, c.p, c.phase), c.u);
    }
}
