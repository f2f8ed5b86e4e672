// The shared media over the sample data: the film-grain offsets from the
// seeded generator, the texture table with each set's prefix and the mipmap
// levels, which file fills which mesh, the leaf list, the water leaves'
// centres and the two water copies; and small fixtures of our own for the
// water leaves and the leaf list.
#include "scenes/globaldata.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/mediadata.h"
#include "engine/tve_globals.h"
#include "platform/pf_files.h"
#include "runtime/demo_start.h"
#include "support/gl_feedback.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string sample_dir = std::string(TMVL_BINARY_DIR) + "/sample";

// A private copy of the sample data, so a test may change files in it.
struct SampleCopy {
    ScopedTempDir dir;
    SampleCopy() {
        if (!fs::exists(sample_dir + "/data")) throw std::runtime_error("no sample data in " + sample_dir);
        fs::copy(sample_dir, dir.path(), fs::copy_options::recursive);
    }
    std::string waterleafs() const { return path_resolve(dir.path() + "/data/waterleafs"); }
};

// A death-test child ends through exit, past every destructor.
std::string leftover_dir;
void remove_leftover() { fs::remove_all(leftover_dir); }

struct FileVertex {
    float x, y, z;
};

std::vector<uint8_t> geox_bytes(const std::vector<FileVertex>& vs) {
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const int32_t vertex_count = static_cast<int32_t>(vs.size());
    const int32_t face_count = vs.size() >= 3 ? 1 : 0;
    put(&vertex_count, 4);
    put(&face_count, 4);
    for (const FileVertex& v : vs) {
        const float f[5] = {v.x, v.y, v.z, 0, 0};
        put(f, sizeof f);
    }
    if (face_count) {
        const int32_t face[3] = {0, 1, 2};
        put(face, sizeof face);
    }
    return out;
}

// Replaces the water-leaf set of the copy by the given meshes, in list order.
void write_waterleafs(const SampleCopy& copy, const std::vector<std::vector<FileVertex>>& meshes) {
    const std::string folder = copy.waterleafs();
    fs::remove_all(folder);
    std::string list;
    for (size_t i = 0; i < meshes.size(); ++i) {
        const std::string name = "mesh" + std::to_string(i) + ".geox";
        write_bytes(folder + "/" + name, geox_bytes(meshes[i]));
        list += name + "\r\n";
    }
    write_text(folder + "/geox.list", list);
}

void load_shared_media() {
    gl_test_context();
    random_seed = 881275191;
    texture_table_clear(texture_table);
    globaldata_load();
}

// The shared media loaded once through the start-up (no scenes in the table),
// so the table also holds what the start-up registers first.
class SharedMedia : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        copy_ = new SampleCopy;
        chdir_ = new ScopedChdir(copy_->dir.path());
        device_context = gl_test_context().dc;
        demo_start();
    }
    static void TearDownTestSuite() {
        delete chdir_;
        delete copy_;
    }
    static SampleCopy* copy_;
    static ScopedChdir* chdir_;
};
SampleCopy* SharedMedia::copy_ = nullptr;
ScopedChdir* SharedMedia::chdir_ = nullptr;

TEST_F(SharedMedia, NoiseOffsetsAreTheFirstDrawsAfterSeedingXFirst) {
    // Entry i holds draws 2i (x) and 2i + 1 (y) after the seed, each times 0.8
    // in extended precision and rounded to float. The draws and the products
    // were worked out apart from the program, in exact arithmetic with the
    // stated roundings; a float product would end one bit off at entries 1, 2
    // and 500.
    struct Entry {
        size_t index;
        double x_draw, y_draw;
        float x, y;
    };
    const Entry entries[] = {
        {0, 0.991154, 0.248533, 0x1.95fa08p-1f, 0x1.97324cp-3f},
        {1, 0.180231, 0.348132, 0x1.274a5cp-3f, 0x1.1d3092p-2f},
        {2, 0.411697, 0.484842, 0x1.51431ep-2f, 0x1.8d2ebcp-2f},
        {500, 0.503239, 0.704226, 0x1.9c40dep-2f, 0x1.207372p-1f},
        {999, 0.046207, 0.207397, 0x1.2ed27cp-5f, 0x1.53cc9cp-3f},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(testing::Message() << "entry " << e.index << ", draws " << e.x_draw << " and " << e.y_draw);
        EXPECT_EQ(noise_offsets[e.index].x, e.x);
        EXPECT_EQ(noise_offsets[e.index].y, e.y);
    }
    for (size_t i = 0; i < noise_offsets.size(); ++i) {
        ASSERT_GE(noise_offsets[i].x, 0.f) << i;
        ASSERT_LT(noise_offsets[i].x, 0.8f) << i;
        ASSERT_GE(noise_offsets[i].y, 0.f) << i;
        ASSERT_LT(noise_offsets[i].y, 0.8f) << i;
        ASSERT_EQ(noise_offsets[i].z, 0.f) << i;
    }
}

TEST_F(SharedMedia, TextureTableStartsWithFontAndLoaderAndHoldsTheGlobalList) {
    ASSERT_GE(texture_table.count, 2);
    EXPECT_EQ(texture_table.names[0], "font");
    EXPECT_EQ(texture_table.names[1], "loader");
    EXPECT_NE(texture_table.ids[0], 0u);
    EXPECT_NE(texture_table.ids[1], texture_table.ids[0]);
    for (const char* name :
         {"title", "vinget", "noise", "sky", "grassbottom", "grass", "tree", "skybw", "grassbottombw", "grassbw",
          "treebw", "flatsky", "leaf1", "leaf2", "leaf3", "leaf4", "leaf5", "leaf5shadow", "waterleafs", "atom",
          "prepare", "lightsphere", "bigshadow"}) {
        const uint32_t id = texture_find(texture_table, name);
        EXPECT_NE(id, 0u) << name;
        EXPECT_TRUE(glIsTexture(id)) << name;
    }
}

// A scene draws mesh k of a set with the texture named by the set's prefix
// and the mesh's key, so each folder's list must register its textures under
// that prefix; the killkiller folder's is "killme.".
TEST_F(SharedMedia, EveryMeshKeyOfEverySetFindsItsTextureUnderTheSetsPrefix) {
    struct Set {
        const TGeoxScene& set;
        const char* prefix;
    };
    const Set sets[] = {
        {meshset_killself, "killself."}, {meshset_yard, "yard."},     {meshset_dno, "dno."},
        {meshset_stair, "stair."},       {meshset_baken, "baken."},   {meshset_cup, "cup."},
        {meshset_killkiller, "killme."}, {meshset_killdead, "killdead."}, {meshset_giorl, "giorl."},
        {meshset_burn, "burn."},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.prefix);
        ASSERT_GT(s.set.count, 0) << "the sample folder has meshes";
        ASSERT_EQ(s.set.filteredNames.size(), static_cast<size_t>(s.set.count));
        for (const std::string& key : s.set.filteredNames) {
            const uint32_t id = texture_find(texture_table, s.prefix + key);
            EXPECT_NE(id, 0u) << s.prefix + key;
            EXPECT_TRUE(glIsTexture(id)) << s.prefix + key;
        }
    }
}

// Every texture of the table, the start-up's two included, was built with its
// whole chain of mipmap levels down to 1x1.
TEST_F(SharedMedia, EveryRegisteredTextureHasItsMipmapLevels) {
    ASSERT_GT(texture_table.count, 30);
    for (int32_t i = 0; i < texture_table.count; ++i) {
        const std::string& name = texture_table.names[static_cast<size_t>(i)];
        glBindTexture(GL_TEXTURE_2D, texture_table.ids[static_cast<size_t>(i)]);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        ASSERT_GT(width, 0) << name;
        int last = 0;
        while ((width >> last) > 1 || (height >> last) > 1) ++last;
        GLint last_width = 0, last_height = 0, beyond = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_WIDTH, &last_width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_HEIGHT, &last_height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, last + 1, GL_TEXTURE_WIDTH, &beyond);
        EXPECT_EQ(last_width, 1) << name << ", level " << last;
        EXPECT_EQ(last_height, 1) << name << ", level " << last;
        EXPECT_EQ(beyond, 0) << name;
    }
}

// The x, y, z, u, v of every vertex of a mesh file of either kind.
std::vector<std::array<float, 5>> vertices_of_file(const std::string& path) {
    const std::vector<uint8_t> bytes = read_bytes(path_resolve(path));
    std::vector<std::array<float, 5>> out;
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find(".textgeox") != std::string::npos) {
        std::istringstream text(std::string(bytes.begin(), bytes.end()));
        int32_t count = 0;
        text >> count;
        text.ignore(1 << 20, '\n');
        text.ignore(1 << 20, '\n');  // the face count's line
        out.resize(static_cast<size_t>(count));
        for (auto& v : out) {
            for (float& f : v) text >> f;
            text.ignore(1 << 20, '\n');
        }
        return out;
    }
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    out.resize(static_cast<size_t>(count));
    std::memcpy(out.data(), bytes.data() + 8, out.size() * sizeof out[0]);
    return out;
}

void expect_mesh_of_file(const TGeoxData& mesh, const std::string& path) {
    const std::vector<std::array<float, 5>> file = vertices_of_file(path);
    ASSERT_EQ(mesh.vertices.size(), file.size()) << path;
    for (size_t i = 0; i < file.size(); ++i) {
        const TGeoxVertex& v = mesh.vertices[i];
        const float got[5] = {v.x, v.y, v.z, v.u, v.v};
        for (int k = 0; k < 5; ++k)
            ASSERT_NEAR(got[k], file[i][static_cast<size_t>(k)], 1e-5 * (1 + std::fabs(got[k])))
                << path << ", vertex " << i;
    }
}

// Each single mesh holds the vertices of its own file, and each set the
// entries of its own folder's list, in order; the sample files all differ.
TEST_F(SharedMedia, EachMeshAndSetIsReadFromItsOwnFiles) {
    const std::string data = copy_->dir.path() + "/data/";
    struct Single {
        const TGeoxData& mesh;
        const char* file;
    };
    const Single singles[] = {
        {mesh_leafsmall, "leafsmall.geox"}, {mesh_plane, "plane.geox"}, {mesh_sphere, "sphere.geox"},
        {mesh_seasoncut, "seasoncut/cut.geox"}, {mesh_grass, "grass.geox"}, {mesh_tree, "tree/tree.geox"},
        {mesh_dead, "dead.geox"}, {mesh_sign, "sign.geox"},
    };
    for (const Single& m : singles) expect_mesh_of_file(m.mesh, data + m.file);

    struct Set {
        const TGeoxScene& set;
        const char* folder;
    };
    const Set sets[] = {
        {meshset_seasonwindow, "seasonwindow"}, {meshset_waterleafs, "waterleafs"},
        {meshset_waterleafs_live, "waterleafs"}, {meshset_killself, "killself"},  {meshset_yard, "yard"},
        {meshset_dno, "dno"},         {meshset_stair, "stair"},     {meshset_baken, "baken"},
        {meshset_cup, "cup"},         {meshset_killkiller, "killkiller"}, {meshset_killdead, "killdead"},
        {meshset_giorl, "giorl"},     {meshset_burn, "burn"},
    };
    for (const Set& m : sets) {
        SCOPED_TRACE(m.folder);
        const std::string folder = data + m.folder + "/";
        const std::vector<uint8_t> list_bytes = read_bytes(path_resolve(folder + "geox.list"));
        std::vector<std::string> entries;
        std::string line;
        for (uint8_t b : list_bytes) {
            if (b == '\n') {
                if (!line.empty()) entries.push_back(line);
                line.clear();
            } else if (b != '\r') {
                line += static_cast<char>(b);
            }
        }
        if (!line.empty()) entries.push_back(line);
        ASSERT_EQ(m.set.count, static_cast<int32_t>(entries.size()));
        for (size_t k = 0; k < entries.size(); ++k) expect_mesh_of_file(m.set.meshes[k], folder + entries[k]);
    }
}

TEST_F(SharedMedia, LeafListHoldsNormalsAndTextureCoordinates) {
    ASSERT_GT(mesh_leafsmall.vertexCount, 0);
    EXPECT_TRUE(glIsList(static_cast<GLuint>(mesh_leafsmall.displayList)));
    float length = 0;
    for (const TGeoxVertex& v : mesh_leafsmall.vertices) length += v.nx * v.nx + v.ny * v.ny + v.nz * v.nz;
    EXPECT_GT(length, 0) << "vertex normals computed before the list was compiled";
}

TEST_F(SharedMedia, WaterLeafCentresArePlainMeansInGlAxisOrder) {
    const int32_t count = meshset_waterleafs.count;
    ASSERT_GE(count, 2) << "the sample needs floating leaves";
    ASSERT_LE(count, 100);
    EXPECT_EQ(waterleaf_centers[0].x, 0.f);
    EXPECT_EQ(waterleaf_centers[0].y, 0.f);
    EXPECT_EQ(waterleaf_centers[0].z, 0.f);
    for (int32_t i = 1; i < count; ++i) {
        const TGeoxData& leaf = meshset_waterleafs.meshes[static_cast<size_t>(i)];
        double sx = 0, sy = 0, sz = 0;
        for (const TGeoxVertex& v : leaf.vertices) sx += v.x, sy += v.y, sz += v.z;
        const double n = leaf.vertexCount;
        EXPECT_NEAR(waterleaf_centers[static_cast<size_t>(i)].x, sx / n, 1e-4) << i;
        EXPECT_NEAR(waterleaf_centers[static_cast<size_t>(i)].y, sz / n, 1e-4) << i;  // file z is GL y
        EXPECT_NEAR(waterleaf_centers[static_cast<size_t>(i)].z, sy / n, 1e-4) << i;
    }
    for (size_t i = static_cast<size_t>(count); i < waterleaf_centers.size(); ++i)
        EXPECT_EQ(waterleaf_centers[i].x, 0.f) << i;
}

TEST_F(SharedMedia, TheTwoWaterSetsAreSeparateCopies) {
    ASSERT_EQ(meshset_waterleafs_live.count, meshset_waterleafs.count);
    ASSERT_GE(meshset_waterleafs.count, 2);
    TGeoxData& live = meshset_waterleafs_live.meshes[1];
    const TGeoxData& resting = meshset_waterleafs.meshes[1];
    ASSERT_EQ(live.vertexCount, resting.vertexCount);
    ASSERT_GT(live.vertexCount, 0);
    EXPECT_EQ(std::memcmp(live.vertices.data(), resting.vertices.data(),
                          sizeof(TGeoxVertex) * static_cast<size_t>(live.vertexCount)), 0);
    EXPECT_NE(live.vertices.data(), resting.vertices.data());

    const float before = resting.vertices[0].z;
    const TVector3 centre = waterleaf_centers[1];
    live.vertices[0].z += 5;
    EXPECT_EQ(resting.vertices[0].z, before);
    EXPECT_EQ(waterleaf_centers[1].y, centre.y);
    live.vertices[0].z -= 5;
}

TEST(SharedMediaFaults, MoreThanAHundredWaterMeshesAreRefusedNamingTheFolder) {
    SampleCopy copy;
    std::vector<std::vector<FileVertex>> meshes(101, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    write_waterleafs(copy, meshes);
    ScopedChdir in(copy.dir.path());
    leftover_dir = copy.dir.path();
    EXPECT_EXIT((std::atexit(remove_leftover), load_shared_media()), ::testing::ExitedWithCode(1),
                "waterleafs.*101");
}

// Keeps the first entries of a folder's mesh list in the copy.
void cut_mesh_list(const SampleCopy& copy, const std::string& folder, size_t entries) {
    const std::string list = path_resolve(copy.dir.path() + "/data/" + folder + "/geox.list");
    const std::vector<uint8_t> bytes = read_bytes(list);
    std::string kept;
    size_t lines = 0;
    for (uint8_t b : bytes) {
        if (lines == entries) break;
        kept += static_cast<char>(b);
        if (b == '\n') ++lines;
    }
    write_text(list, kept);
}

// A set whose meshes a scene draws by position must hold them: the load names
// the list instead of the first frame reading past the set.
TEST(SharedMediaFaults, SetsLackingTheMeshesDrawnByPositionAreRefusedNamingTheList) {
    const struct {
        const char* folder;
        size_t entries;
        const char* message;
    } cases[] = {
        {"seasonwindow", 0, "Mesh list \"Data.seasonwindow.geox.list\" is too short: it lists 0 of the 1 needed"},
        {"waterleafs", 0, "Mesh list \"Data.waterleafs.geox.list\" is too short: it lists 0 of the 1 needed"},
        {"giorl", 1, "Mesh list \"Data.giorl.geox.list\" is too short: it lists 1 of the 2 needed"},
        {"giorl", 0, "Mesh list \"Data.giorl.geox.list\" is too short: it lists 0"},
    };
    for (const auto& c : cases) {
        SampleCopy copy;
        cut_mesh_list(copy, c.folder, c.entries);
        ScopedChdir in(copy.dir.path());
        leftover_dir = copy.dir.path();
        EXPECT_EXIT((std::atexit(remove_leftover), load_shared_media()), ::testing::ExitedWithCode(1), c.message)
            << c.folder;
    }
}

// Just what the scenes draw by position is enough.
TEST(SharedMediaFaults, SetsHoldingJustTheMeshesDrawnByPositionLoad) {
    SampleCopy copy;
    cut_mesh_list(copy, "giorl", 2);
    write_waterleafs(copy, {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}});
    ScopedChdir in(copy.dir.path());
    load_shared_media();
    EXPECT_EQ(meshset_giorl.count, 2);
    EXPECT_EQ(meshset_waterleafs.count, 1);
    EXPECT_EQ(meshset_seasonwindow.count, 1);
    EXPECT_GT(meshset_burn.count, 0) << "the load ran to its last step";
}

// The sums run in vertex order in float: 2^24 + 1 + 1 stays 2^24 there, so
// the third leaf's file y sums to 0 where a wider sum would give 2.
TEST(SharedMediaFaults, CentresAreFloatMeansAndAnEmptyLeafGetsTheOrigin) {
    SampleCopy copy;
    write_waterleafs(copy, {
        {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},                // the water surface
        {},                                                 // a leaf without vertices
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 8, 12}},      // pulled towards the dense corner
        {{1, 16777216, 0}, {0, 1, 0}, {0, 1, 0}, {0, -16777216, 1}},
    });
    ScopedChdir in(copy.dir.path());
    load_shared_media();
    ASSERT_EQ(meshset_waterleafs.count, 4);
    struct Centre {
        size_t leaf;
        float x, y, z;  // GL axes: file x, file z, file y
    };
    const Centre centres[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 3, 2}, {3, 0.25f, 0.25f, 0}};
    for (const Centre& c : centres) {
        SCOPED_TRACE(c.leaf);
        EXPECT_EQ(waterleaf_centers[c.leaf].x, c.x);
        EXPECT_EQ(waterleaf_centers[c.leaf].y, c.y);
        EXPECT_EQ(waterleaf_centers[c.leaf].z, c.z);
    }
    EXPECT_GT(meshset_burn.count, 0) << "the load ran to its last step";
}

// The leaf list hands the GL a vertex normal and a texture coordinate before
// every vertex, on a bent leaf of our own whose shared corners' normals are
// the mean of two faces; feedback shows the normal as the lit colour.
TEST(SharedMediaFaults, LeafListHandsEveryVertexItsNormalAndTextureCoordinate) {
    SampleCopy copy;
    std::vector<uint8_t> leaf;
    auto put = [&leaf](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        leaf.insert(leaf.end(), b, b + n);
    };
    const int32_t counts[2] = {4, 2};
    const float vertices[4][5] = {{0, 0, 0, 0.1f, 0.2f}, {1, 0, 0, 0.9f, 0.15f}, {0, 1, 0.5f, 0.2f, 0.85f},
                                  {1, 1, 0.2f, 0.7f, 0.95f}};
    const int32_t faces[2][3] = {{0, 1, 2}, {1, 3, 2}};
    put(counts, sizeof counts);
    put(vertices, sizeof vertices);
    put(faces, sizeof faces);
    write_bytes(path_resolve(copy.dir.path() + "/data/leafsmall.geox"), leaf);
    ScopedChdir in(copy.dir.path());
    load_shared_media();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-0.5f, -0.25f, -0.5f);  // into the view; normals are not moved
    light_normals_as_colours();
    const std::vector<FeedbackVertex> fed =
        feedback_vertices(feedback_polygons([] { glCallList(static_cast<GLuint>(mesh_leafsmall.displayList)); }));
    glDisable(GL_LIGHTING);
    ASSERT_EQ(fed.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(testing::Message() << "corner " << k);
        const TGeoxVertex& v = mesh_leafsmall.vertices[static_cast<size_t>(faces[k / 3][k % 3])];
        EXPECT_EQ(fed[k].s, v.u);
        EXPECT_EQ(fed[k].t, v.v);
        EXPECT_NEAR(fed[k].r, std::max(0.f, v.nx), 1e-4);
        EXPECT_NEAR(fed[k].g, std::max(0.f, v.ny), 1e-4);
        EXPECT_NEAR(fed[k].b, std::max(0.f, v.nz), 1e-4);
    }
    // The shared corners' normals are no face's.
    EXPECT_NE(mesh_leafsmall.vertices[1].nz, mesh_leafsmall.faces[0].nz);
    EXPECT_GT(mesh_leafsmall.vertices[1].nz, 0.1f);
}

}  // namespace
