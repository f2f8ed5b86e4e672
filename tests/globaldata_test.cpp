// The shared media over the sample data: the film-grain offsets from the
// seeded generator, the texture table, the water leaves' centres and the two
// water copies; and the water-leaf faults on small fixtures of our own.
#include "scenes/globaldata.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tve_globals.h"
#include "platform/pf_files.h"
#include "runtime/demo_start.h"
#include "runtime/mediadata.h"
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

// The generator written out once more: seed * 134775813 + 1, a draw below
// one million is the high half of seed * 1000000, the quotient in extended.
struct ModelRandom {
    uint32_t seed = 881275191;
    double next() {
        seed = seed * 134775813u + 1u;
        const uint64_t r = (static_cast<uint64_t>(seed) * 1000000u) >> 32;
        return static_cast<double>(static_cast<long double>(r) / 1000000.0L);
    }
};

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
    // The first three values after seeding, as the generator is known to give them.
    EXPECT_FLOAT_EQ(noise_offsets[0].x, 0.8f * 0.991154f);
    EXPECT_FLOAT_EQ(noise_offsets[0].y, 0.8f * 0.248533f);
    EXPECT_FLOAT_EQ(noise_offsets[1].x, 0.8f * 0.180231f);
    ModelRandom model;
    for (size_t i = 0; i < noise_offsets.size(); ++i) {
        const float x = static_cast<float>(0.8L * static_cast<long double>(model.next()));
        const float y = static_cast<float>(0.8L * static_cast<long double>(model.next()));
        ASSERT_EQ(noise_offsets[i].x, x) << i;
        ASSERT_EQ(noise_offsets[i].y, y) << i;
        ASSERT_EQ(noise_offsets[i].z, 0.f) << i;
        ASSERT_LT(noise_offsets[i].x, 0.8f);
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
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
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
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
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

TEST(SharedMediaFaults, EmptyLeafGetsTheOriginAndTheLoadGoesOn) {
    SampleCopy copy;
    write_waterleafs(copy, {
        {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},                // the water surface
        {},                                                 // a leaf without vertices
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 8, 12}},      // pulled towards the dense corner
    });
    ScopedChdir in(copy.dir.path());
    load_shared_media();
    ASSERT_EQ(meshset_waterleafs.count, 3);
    EXPECT_EQ(waterleaf_centers[1].x, 0.f);
    EXPECT_EQ(waterleaf_centers[1].y, 0.f);
    EXPECT_EQ(waterleaf_centers[1].z, 0.f);
    EXPECT_EQ(waterleaf_centers[2].x, 1.f);
    EXPECT_EQ(waterleaf_centers[2].y, 3.f);
    EXPECT_EQ(waterleaf_centers[2].z, 2.f);
    EXPECT_GT(meshset_burn.count, 0) << "the load ran to its last step";
}

}  // namespace
