// Meshes: both file formats and their refusals, mesh lists with texture keys,
// normals, and what the draw routines hand to the GL.
#include "engine/tve_geox.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/tve_log.h"
#include "support/gl_feedback.h"
#include "support/test_support.h"

namespace {

using Vertex5 = std::array<float, 5>;  // x, y, z, u, v as the file stores them
using Corners = std::array<int32_t, 3>;

// Appends the raw bytes of value in host byte order; this is how the binary layout is built, a
// Vertex5 adding its five floats and a Corners its three int32 indices.
template <typename T>
void append(std::vector<uint8_t>& out, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Builds a binary mesh image: the two int32 counts, the vertex records, the face records, then
// trailing filler bytes of 0xAB. The counts are passed apart from the arrays so a header can claim
// more records than follow, e.g. geox_bytes(5, 0, three, {}) writes 8 + 3*20 = 68 bytes under a
// header that asks for 8 + 5*20 = 108.
std::vector<uint8_t> geox_bytes(int32_t vertex_count, int32_t face_count, const std::vector<Vertex5>& vertices,
                                const std::vector<Corners>& faces, size_t trailing = 0) {
    std::vector<uint8_t> out;
    append(out, vertex_count);
    append(out, face_count);
    for (const Vertex5& v : vertices) append(out, v);
    for (const Corners& f : faces) append(out, f);
    out.insert(out.end(), trailing, 0xAB);
    return out;
}

// Consistent form: the header counts are the sizes of the arrays given.
std::vector<uint8_t> geox_bytes(const std::vector<Vertex5>& vertices, const std::vector<Corners>& faces,
                                size_t trailing = 0) {
    return geox_bytes(static_cast<int32_t>(vertices.size()), static_cast<int32_t>(faces.size()), vertices, faces,
                      trailing);
}

// Every field differs between the four vertices, so a shifted or swapped field shows in
// expect_mesh; the two faces between them use all four vertices.
const std::vector<Vertex5> triangle_vertices = {
    {1, 2, 3, 0.25f, 0.75f}, {-4, 5.5f, 6, 1, 0}, {7, -8, 9.125f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.6f}};
const std::vector<Corners> triangle_faces = {{0, 1, 2}, {3, 2, 0}};

// Checks counts and array sizes with ASSERT first, so the loops below never index past the loaded
// arrays. Each position and texture coordinate is then compared exactly, and every vertex and face
// normal must come back zero after a load.
void expect_mesh(const TGeoxData& mesh, const std::vector<Vertex5>& vertices, const std::vector<Corners>& faces) {
    ASSERT_EQ(mesh.vertexCount, static_cast<int32_t>(vertices.size()));
    ASSERT_EQ(mesh.faceCount, static_cast<int32_t>(faces.size()));
    ASSERT_EQ(mesh.vertices.size(), vertices.size());
    ASSERT_EQ(mesh.faces.size(), faces.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const TGeoxVertex& v = mesh.vertices[i];
        EXPECT_EQ((Vertex5{v.x, v.y, v.z, v.u, v.v}), vertices[i]) << "vertex " << i;
        EXPECT_EQ(v.nx, 0);
        EXPECT_EQ(v.ny, 0);
        EXPECT_EQ(v.nz, 0);
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        const TGeoxFace& f = mesh.faces[i];
        EXPECT_EQ((Corners{f.a, f.b, f.c}), faces[i]) << "face " << i;
        // Only the x component of each face normal is checked here.
        EXPECT_EQ(f.nx, 0);
    }
}

// The messages of the log file, without their time of day.
std::vector<std::string> log_messages(const std::string& path) {
    // Splits the log on CR LF. A last line without CR LF runs to the end of the text, and a final
    // CR LF adds no empty message because pos then equals the size. Each line loses everything up
    // to and including its first " : "; a line without one is kept whole.
    const std::vector<uint8_t> bytes = read_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        const size_t sep = line.find(" : ");
        out.push_back(sep == std::string::npos ? line : line.substr(sep + 3));
        pos = end + 2;
    }
    return out;
}

// Logging on for one test, in the test's own folder.
class LoggingOn {
public:
    // Saves the global flag and restores it on destruction, so a test that fails midway still
    // leaves logging as it was for the next test.
    LoggingOn() : saved_(log_enabled) { log_enabled = true; }
    ~LoggingOn() { log_enabled = saved_; }

private:
    bool saved_;
};

TEST(GeoxLoad, ReadsCountsVerticesAndFaces) {
    struct Case {
        const char* what;
        std::vector<Vertex5> vertices;
        std::vector<Corners> faces;
        size_t trailing;
    };
    // "empty" writes only the 8 header bytes; "trailing bytes" puts 13 bytes after the faces,
    // which the load must ignore; "vertices only" has a face count of zero.
    const Case cases[] = {
        {"empty", {}, {}, 0},
        {"two faces", triangle_vertices, triangle_faces, 0},
        {"trailing bytes", triangle_vertices, triangle_faces, 13},
        {"vertices only", triangle_vertices, {}, 0},
    };
    ScopedTempDir dir;
    // One mesh serves every case, so each load must replace whatever the previous case left
    // behind.
    TGeoxData mesh;
    // A display list number set before loading must survive every load untouched.
    mesh.displayList = 42;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(dir.file("m.geox"), geox_bytes(c.vertices, c.faces, c.trailing));
        // Reloading replaces the arrays and their normals.
        for (TGeoxVertex& v : mesh.vertices) v.nx = 9;
        geox_load(mesh, dir.file("m.geox"));
        expect_mesh(mesh, c.vertices, c.faces);
        EXPECT_EQ(mesh.displayList, 42);
    }
}

TEST(GeoxLoad, LogsThePath) {
    ScopedTempDir dir;
    // The working folder is changed so the relative data/ file and loading.log both land in the
    // temporary folder.
    ScopedChdir cd(dir.path());
    LoggingOn logging;
    write_bytes("data/m.geox", geox_bytes(triangle_vertices, triangle_faces));
    TGeoxData mesh;
    // The file was written as data/m.geox while the load names Data\\M.geox, so the test expects
    // the loader to lower the case and turn backslashes into slashes; the log still records the
    // name exactly as given.
    geox_load(mesh, "Data\\M.geox");
    EXPECT_EQ(mesh.vertexCount, 4);
    EXPECT_EQ(log_messages("loading.log"), std::vector<std::string>{"Data\\M.geox"});
}

TEST(GeoxLoadDeath, RefusesFilesThatWouldBeReadOutOfBounds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The first three vertices, used where the header claims more records than the file holds.
    const std::vector<Vertex5> three(triangle_vertices.begin(), triangle_vertices.begin() + 3);
    // The byte counts follow 8 header bytes, 20 per vertex and 12 per face: "faces missing" needs
    // 8 + 60 + 24 = 92 and holds 8 + 60 + 12 = 80. For the two counts of 0x7fffffff the pattern
    // checks only that the file holds its 8 header bytes. A 5-byte file is shorter than the header
    // itself.
    const Case cases[] = {
        {"negative vertex count", geox_bytes(-1, 0, {}, {}), "negative vertex count -1"},
        {"negative face count", geox_bytes(3, -2, three, {}), "negative face count -2"},
        {"vertices missing", geox_bytes(5, 0, three, {}), "5 vertices and 0 faces need 108 bytes, the file holds 68"},
        {"faces missing", geox_bytes(3, 2, three, {{0, 1, 2}}), "need 92 bytes, the file holds 80"},
        {"huge counts", geox_bytes(0x7fffffff, 0x7fffffff, {}, {}), "the file holds 8"},
        {"index at the vertex count", geox_bytes(three, {{0, 1, 2}, {0, 3, 1}}), "face 1 names vertex 3 of 3"},
        {"negative index", geox_bytes(three, {{0, 1, -1}}), "face 0 names vertex -1 of 3"},
        {"short header", {1, 0, 0, 0, 0}, "Unexpected end of file"},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(dir.file("bad.geox"), c.bytes);
        TGeoxData mesh;
        // Each load runs in a child process; the third argument is a regular expression over its
        // stderr, and every case expects the file name to come before the case's message.
        EXPECT_EXIT(geox_load(mesh, dir.file("bad.geox")), ::testing::ExitedWithCode(1),
                    std::string("bad\\.geox.*") + c.message);
    }
}

TEST(GeoxLoadDeath, MissingFileIsReportedThenEndsInTheOpen) {
    ScopedTempDir dir;
    TGeoxData mesh;
    // A death-test child makes a folder of its own: the message names its path.
    EXPECT_EXIT(geox_load(mesh, dir.file("none.geox")), ::testing::ExitedWithCode(1),
                "ERROR! /tmp/tmvl_test_[^/]+/none\\.geox is not valid(.|\n)*cannot open.*none\\.geox");
}

TEST(GeoxLoadText, ReadsTheTextLayout) {
    ScopedTempDir dir;
    // Counts with words after them, a vertex spread over lines, junk after the
    // fifth number, faces split anyhow, CR LF line ends.
    write_text(dir.file("wall.textgeox"),
               "4 vertices\r\n"
               "2 faces and more\r\n"
               "1 2 3 0.25 0.75 ignored 99\r\n"
               "-4 5.5\r\n6\r\n1 0\r\n"
               "7 -8 9.125 0.5 0.5\r\n"
               "0.1 0.2 0.3 0.4 0.6\r\n"
               "0 1\r\n2 3 2\r\n\r\n0\r\n");
    TGeoxData mesh;
    // The text loader must leave the display list number alone as well.
    mesh.displayList = 7;
    geox_load_text(mesh, dir.file("wall.textgeox"));
    expect_mesh(mesh, triangle_vertices, triangle_faces);
    EXPECT_EQ(mesh.displayList, 7);
}

TEST(GeoxLoadTextDeath, RefusesBadIndicesAndEndsEarly) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    // An index equal to the vertex count gives the "CORRUPTED GEOX FILE!!!" message naming face 0;
    // a negative index, a negative count, a file ending before its face, a word where a number
    // belongs (quoted in the message) and a count far beyond the lines that follow all end the
    // process with status 1.
    const Case cases[] = {
        {"index at the vertex count", "2\n1\n0 0 0 0 0\n1 1 1 1 1\n0 1 2\n",
         "CORRUPTED GEOX FILE!!!(.|\n)*bad\\.textgeox.*face 0"},
        {"negative index", "3\n1\n0 0 0 0 0\n1 1 1 1 1\n2 2 2 2 2\n0 -1 2\n",
         "bad\\.textgeox.*face 0 names a negative vertex"},
        {"negative count", "-3\n0\n", "bad\\.textgeox.*negative vertex count -3"},
        {"ends early", "3\n1\n0 0 0 0 0\n1 1 1 1 1\n", "cannot read.*bad\\.textgeox"},
        {"not a number", "1\n0\n0 0 x 0 0\n", "cannot read.*bad\\.textgeox.*\"x\""},
        {"huge count", "2000000000\n0\n0 0 0 0 0\n", "cannot read.*bad\\.textgeox"},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(dir.file("bad.textgeox"), c.text);
        TGeoxData mesh;
        EXPECT_EXIT(geox_load_text(mesh, dir.file("bad.textgeox")), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST(GeoxFilterName, KeepsLettersBeforeTheFirstDot) {
    struct Case {
        const char* name;
        const char* key;
    };
    // Only lowercase letters before the first dot are kept: digits, underscores, spaces and
    // slashes go, and so does the capital U of "Upper". A name starting with a dot, or an empty
    // name, gives an empty key.
    const Case cases[] = {
        {"leaf_01.geox", "leaf"}, {"leaf_02.geox", "leaf"},   {"wall.textgeox", "wall"},
        {"a1b2.c.d", "ab"},       {"tree top 3", "treetop"},  {"sub\\dir/x_y.geox", "subdirxy"},
        {"Upper.geox", "pper"},   {".geox", ""},              {"", ""},
    };
    ScopedTempDir dir;
    ScopedChdir cd(dir.path());
    LoggingOn logging;
    std::vector<std::string> want_log;
    for (const Case& c : cases) {
        EXPECT_EQ(geox_filter_name(c.name), c.key) << c.name;
        // Each call is expected to log exactly one line, even when the key is empty.
        want_log.push_back(std::string("created filtered name ") + c.key);
    }
    EXPECT_EQ(log_messages("loading.log"), want_log);
}

TEST(GeoxLoadList, LoadsEntriesWithTheirKeys) {
    ScopedTempDir dir;
    ScopedChdir cd(dir.path());
    // Longer than the 32 characters the key is cut to below.
    const std::string long_name = "abcdefghijklmnopqrstuvwxyzabcdefghij";  // 36 letters
    write_bytes("data/yard/leaf_01.geox", geox_bytes({triangle_vertices[0]}, {}));
    write_bytes("data/yard/leaf_02.geox", geox_bytes({triangle_vertices[0], triangle_vertices[1]}, {}));
    write_bytes("data/yard/stem.geox", geox_bytes(triangle_vertices, triangle_faces));
    write_text("data/yard/wall.textgeox", "1\n0\n1 2 3 4 5\n");
    write_bytes("data/yard/" + long_name + "_9.geox", geox_bytes({}, {}));
    // The list mixes CR LF and LF ends, holds blank lines to skip, differs in case from the files
    // on disk, and its last name has no line end.
    write_text("data/yard/geox.list",
               "Leaf_01.geox\r\n\r\nleaf_02.GEOX\n\nstem.geox\r\nWALL.TextGeox\n" + long_name + "_9.GeoX");

    TGeoxScene set;
    // The scene starts with nine stale entries; loading must leave exactly the five the list
    // names.
    set.count = 9;
    set.meshes.resize(9);
    LoggingOn logging;
    geox_load_list(set, "Data\\Yard\\", "geox.list");

    ASSERT_EQ(set.count, 5);
    ASSERT_EQ(set.meshes.size(), 5u);
    ASSERT_EQ(set.filteredNames.size(), 5u);
    // Keys are cut to their first 32 characters.
    const std::string cut = long_name.substr(0, 32);
    EXPECT_EQ(set.filteredNames, (std::vector<std::string>{"leaf", "leaf", "stem", "wall", cut}));
    const int32_t vertex_counts[] = {1, 2, 4, 1, 0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(set.meshes[k].vertexCount, vertex_counts[k]) << k;
        // Every loaded mesh comes back with display list 0.
        EXPECT_EQ(set.meshes[k].displayList, 0);
    }
    EXPECT_EQ(set.meshes[3].vertices[0].v, 5);  // read by the text loader

    std::vector<std::string> want;
    // Builds the expected log for one entry. The binary loader logs the path it was given, and the
    // text loader logs nothing. Each key is logged as created twice, then one line joins the cut
    // key, the full key and the lowered list line. For the long name that is its first 32 letters,
    // " of ", all 36, " from " and the lowered file name.
    auto entry = [&](const std::string& line, const std::string& key, bool binary) {
        if (binary) want.push_back("Data\\Yard\\" + line);
        want.push_back("created filtered name " + key);
        want.push_back("created filtered name " + key);
        want.push_back(key.substr(0, 32) + " of " + key + " from " + line);
    };
    entry("leaf_01.geox", "leaf", true);
    entry("leaf_02.geox", "leaf", true);
    entry("stem.geox", "stem", true);
    entry("wall.textgeox", "wall", false);
    entry(long_name + "_9.geox", long_name, true);
    EXPECT_EQ(log_messages("loading.log"), want);
}

TEST(GeoxLoadListDeath, MissingListOrMesh) {
    ScopedTempDir dir;
    ScopedChdir cd(dir.path());
    TGeoxScene set;
    // A list that cannot be opened ends the process with status 1.
    EXPECT_EXIT(geox_load_list(set, "Data\\", "nolist.list"), ::testing::ExitedWithCode(1),
                "cannot open.*nolist\\.list");

    // A missing entry (a list cut in the middle of a name, say) is named with
    // the list it came from; a binary mesh still shows its dialog first.
    write_bytes("data/killkiller/killer.geox", geox_bytes(triangle_vertices, triangle_faces));
    // In the patterns, "Data.killkiller" uses '.' to match the backslashes of the folder. The
    // second list loads killer.geox and then fails on the cut name "kil". The third, a text mesh,
    // is anchored with ^ so nothing may be printed before its I/O error, unlike the "ERROR!" line
    // of the binary case.
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"gone.geox\n",
         "ERROR! Data.killkiller.gone\\.geox is not valid.*\n"
         "I/O error: cannot open \"Data.killkiller.gone\\.geox\" \\(data/killkiller/gone\\.geox\\): "
         "no such mesh file, named by the mesh list \"Data.killkiller.geox\\.list\""},
        {"killer.geox\r\nkil",
         "I/O error: cannot open \"Data.killkiller.kil\".*named by the mesh list \"Data.killkiller.geox\\.list\""},
        {"Gone.TextGeox\n",
         "^I/O error: cannot open \"Data.killkiller.gone\\.textgeox\".*named by the mesh list "
         "\"Data.killkiller.geox\\.list\""},
    };
    // The same scene is reused; each case rewrites the list before loading.
    for (const auto& c : cases) {
        write_text("data/killkiller/geox.list", c.list);
        EXPECT_EXIT(geox_load_list(set, "Data\\killkiller\\", "geox.list"), ::testing::ExitedWithCode(1),
                    c.message)
            << c.list;
    }
}

// File axes x, y, z; GL axes x, z, y.
TGeoxData mesh_of(const std::vector<std::array<float, 3>>& points, const std::vector<Corners>& faces) {
    // Vertices are value-initialised, so texture coordinates and normals start at zero, and each
    // face's normal is zeroed too.
    TGeoxData mesh;
    for (const auto& p : points) {
        TGeoxVertex v{};
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        mesh.vertices.push_back(v);
    }
    for (const Corners& c : faces) mesh.faces.push_back(TGeoxFace{c[0], c[1], c[2], 0, 0, 0});
    mesh.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
    return mesh;
}

// Bit for bit: the rounding of every step is fixed.
void expect_normal(float nx, float ny, float nz, std::array<float, 3> want, const std::string& what) {
    // EXPECT_EQ on floats compares exactly, with no tolerance.
    EXPECT_EQ(nx, want[0]) << what;
    EXPECT_EQ(ny, want[1]) << what;
    EXPECT_EQ(nz, want[2]) << what;
}

TEST(GeoxNormals, FaceAndVertexNormals) {
    // The float written for 1/sqrt 2, the unit components of face 2's normal.
    const float h = 0.70710677f;
    TGeoxData mesh = mesh_of(
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}, {9, 9, 9}, {2, 0, 2}},
        {
            {0, 1, 2},  // GL corners (0,0,0) (2,0,0) (0,0,2): normal -Y
            {0, 0, 3},  // repeated corner: degenerate
            {1, 5, 2},  // GL corners (2,0,0) (2,2,0) (0,0,2): normal (1,0,1)/sqrt 2
        });
    geox_face_normals(mesh);
    expect_normal(mesh.faces[0].nx, mesh.faces[0].ny, mesh.faces[0].nz, {0, -1, 0}, "face 0");
    expect_normal(mesh.faces[1].nx, mesh.faces[1].ny, mesh.faces[1].nz, {0, 0, 0}, "degenerate face");
    expect_normal(mesh.faces[2].nx, mesh.faces[2].ny, mesh.faces[2].nz, {h, 0, h}, "face 2");

    // Twice, as the water does every frame: the sums start from zero each time.
    for (int pass = 0; pass < 2; ++pass) {
        // Each vertex normal is the sum of the normals of the faces it is a corner of, a face
        // counting once per corner, divided by that count; a vertex in no face stays zero. Vertex
        // 0: face 0 once plus face 1 twice gives (0,-1,0)/3.
        geox_vertex_normals(mesh);
        const std::array<float, 3> want[] = {
            {0, -1.0f / 3, 0},         // face 0 once, the degenerate face twice
            {h / 2, -0.5f, h / 2},     // faces 0 and 2
            {h / 2, -0.5f, h / 2},
            {0, 0, 0},                 // only in the degenerate face
            {0, 0, 0},                 // in no face
            {h, 0, h},
        };
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const TGeoxVertex& v = mesh.vertices[i];
            expect_normal(v.nx, v.ny, v.nz, want[i], "vertex " + std::to_string(i) + " pass " + std::to_string(pass));
        }
    }
}

TEST(GeoxNormals, FaceNormalIsUnitAndFollowsTheWinding) {
    struct Case {
        std::array<float, 3> a, b, c;  // file axes
        std::array<float, 3> normal;   // GL axes
    };
    // GL corners swap file y and z, and the normal is the cross product of b−a and c−a in GL axes,
    // made unit. The third case gives (0,0,6) × (0,3,0) = (−18,0,0), so (−1,0,0). Collinear
    // corners give a zero cross product and keep a zero normal.
    const Case cases[] = {
        {{0, 0, 0}, {3, 0, 0}, {0, 0, 3}, {0, 0, 1}},     // GL (0,0,0) (3,0,0) (0,3,0): +Z
        {{0, 0, 0}, {0, 0, 3}, {3, 0, 0}, {0, 0, -1}},    // the other winding
        {{1, 1, 1}, {1, 7, 1}, {1, 1, 4}, {-1, 0, 0}},    // GL (1,1,1) (1,1,7) (1,4,1)
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},     // collinear
        {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}},  // a cross product of length 1/4 is made unit too
    };
    for (const Case& c : cases) {
        TGeoxData mesh = mesh_of({c.a, c.b, c.c}, {{0, 1, 2}});
        geox_face_normals(mesh);
        expect_normal(mesh.faces[0].nx, mesh.faces[0].ny, mesh.faces[0].nz, c.normal, "face");
    }
}

// Corners of no round values, in file axes. The normals were worked out apart
// from the program in exact arithmetic (square roots to 200 bits) with the
// stated roundings: U and V to float, each cross component formed in extended
// precision and rounded to float, the length from those in extended and
// rounded to float, each component divided by it; vertex normals summed in
// float in face order and divided by their count. Float products in the cross
// product change every face, a float length face 1, multiplying by a float
// reciprocal faces 0 and 1, and by a float 1/3 vertices 1, 3 and 5. Face 6
// has a length whose extended square root lies so close to a float midpoint
// that a sum of squares rounded to double first gives the next float down.
TEST(GeoxNormals, EveryStepIsRoundedAsStated) {
    // Nine vertices in seven faces; vertex 0 is a corner of five of them, and vertices 6, 7 and 8
    // belong to face 6 only.
    TGeoxData mesh = mesh_of({{-1.58f, -2.38f, -0.62f}, {-2.07f, -2.6f, -0.59f}, {2.51f, 1.8f, 1.59f},
                              {1.03f, 0.04f, -1.93f}, {-0.16f, -2.46f, 2.61f}, {2.19f, 0.29f, -1.2f},
                              {2.01f, 2.22f, -1.05f}, {0.01f, 1.41f, 0.45f}, {2.69f, -1.91f, -1.56f}},
                             {{0, 1, 2}, {3, 4, 5}, {0, 4, 2}, {0, 3, 5}, {0, 1, 3}, {0, 1, 5}, {6, 7, 8}});
    // Face normals first, as in the other tests; the expected vertex normals are averages of the
    // expected face normals, as the last three entries show.
    geox_face_normals(mesh);
    geox_vertex_normals(mesh);
    const std::array<float, 3> faces[] = {
        {0x1.611254p-2f, 0x1.4b7b7cp-1f, -0x1.5bfep-1f},
        {0x1.9fa9d0p-2f, -0x1.6d75f8p-2f, -0x1.aec42cp-1f},
        {0x1.82d2fcp-1f, -0x1.623a6ep-2f, -0x1.1cda8ep-1f},
        {-0x1.d6a86cp-2f, 0x1.e44734p-2f, 0x1.80e166p-1f},
        {-0x1.00f5e4p-2f, 0x1.6c76fap-1f, 0x1.4fdc48p-1f},
        {-0x1.7ceb54p-4f, 0x1.e00fe0p-1f, 0x1.570784p-2f},
        {-0x1.333332p-1f, -0x1.999998p-1f, -0x1.73e83cp-27f},  // length 0x1.606e9ap+3
    };
    const std::array<float, 3> vertices[] = {
        {0x1.e631e0p-5f, 0x1.f069e4p-2f, 0x1.9f0e34p-4f},  // in five faces
        {0x1.2cceaap-12f, 0x1.8800c8p-1f, 0x1.a90570p-4f},
        {0x1.19ae14p-1f, 0x1.34bc8ap-3f, -0x1.3c6c48p-1f},
        {-0x1.9ff0aap-4f, 0x1.1a9510p-2f, 0x1.82a202p-3f},
        {0x1.2953f2p-1f, -0x1.67d834p-2f, -0x1.65cf5cp-1f},
        {-0x1.90992ep-5f, 0x1.67a5aap-2f, 0x1.4f02a0p-4f},
        faces[6], faces[6], faces[6],  // each in face 6 alone
    };
    // Exact comparison, so any change in the order or precision of a step shows.
    for (size_t i = 0; i < std::size(faces); ++i) {
        const TGeoxFace& f = mesh.faces[i];
        expect_normal(f.nx, f.ny, f.nz, faces[i], "face " + std::to_string(i));
    }
    for (size_t i = 0; i < std::size(vertices); ++i) {
        const TGeoxVertex& v = mesh.vertices[i];
        expect_normal(v.nx, v.ny, v.nz, vertices[i], "vertex " + std::to_string(i));
    }
}

// What the GL received, read back in feedback mode: window position, the lit
// colour (which shows the normal, see light_normals_as_colours) and the
// texture coordinate.
struct FedVertex {
    float x, y, z;
    float r, g, b;
    float s, t;
};

// Sets a 4096-float feedback buffer, so drawing records transformed vertices instead of
// rasterising them. glRenderMode(GL_RENDER) returns the number of floats written. Each polygon is
// a token, a vertex count, then 11 floats per vertex in GL_3D_COLOR_TEXTURE: x, y, z, four colour
// components and four texture coordinates. Only r, g, b and s, t are kept, skipping alpha at p[6].
std::vector<FedVertex> feedback(const std::function<void()>& draw, int* polygons) {
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FedVertex> out;
    *polygons = 0;
    for (GLint i = 0; i < used;) {
        // Any other token fails the test, since the parse below would then be out of step.
        EXPECT_EQ(buffer[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
        const int n = static_cast<int>(buffer[i + 1]);
        ++*polygons;
        i += 2;
        for (int k = 0; k < n; ++k, i += 11) {
            const GLfloat* p = &buffer[i];
            out.push_back({p[0], p[1], p[2], p[3], p[4], p[5], p[7], p[8]});
        }
    }
    return out;
}

class GeoxDraw : public ::testing::Test {
protected:
    // Identity projection and modelview with a 640x480 viewport map a GL point (x, y, z) to window
    // (x+1)*320, (y+1)*240 and depth (z+1)/2.
    void SetUp() override {
        gl_test_context();
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        light_normals_as_colours();
        // Two faces; every vertex, face normal and texture coordinate differs.
        mesh = mesh_of({{0.1f, 0.2f, 0.3f}, {-0.5f, 0.25f, 0.5f}, {0.75f, -0.5f, -0.25f}, {0.0f, 0.5f, 0.125f}},
                       {{0, 1, 2}, {3, 2, 1}});
        // u = 0.1(i+1), v = 0.9−0.2i, and every normal component lies between 0 and 1; vertex 3,
        // for example, gets u 0.4, v 0.3 and normal (0.7, 0.2, 0.35).
        for (int i = 0; i < 4; ++i) {
            TGeoxVertex& v = mesh.vertices[i];
            v.u = 0.1f * (i + 1);
            v.v = 0.9f - 0.2f * i;
            v.nx = 0.1f + 0.2f * i;
            v.ny = 0.05f * (i + 1);
            v.nz = 0.8f - 0.15f * i;
        }
        // Both face normals differ from each other, from every vertex normal and from the sentinel
        // normal.
        mesh.faces[0].nx = 0.3f;
        mesh.faces[0].ny = 0.6f;
        mesh.faces[0].nz = 0.1f;
        mesh.faces[1].nx = 0.7f;
        mesh.faces[1].ny = 0.2f;
        mesh.faces[1].nz = 0.4f;
    }
    void TearDown() override {
        // Lighting and texturing are turned off so later tests start from the default state.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }
    // Attributes set before the draw; a routine that sends none leaves them.
    static void set_sentinels() {
        glNormal3f(0.9f, 0.8f, 0.7f);
        glTexCoord2f(0.33f, 0.66f);
    }
    TGeoxData mesh;
};

TEST_F(GeoxDraw, EachRoutineSendsItsAttributesWithTheAxisRule) {
    enum Normal { sentinel_normal, vertex_normal, face_normal };
    struct Case {
        const char* what;
        std::function<void(const TGeoxData&)> draw;
        bool texcoords;
        Normal normal;
    };
    // As the flag cases show, a true first argument to geox_draw_flags adds texture coordinates, a
    // true second sends face normals, and a true third with a false second sends vertex normals.
    const Case cases[] = {
        {"geox_draw", geox_draw, false, sentinel_normal},
        {"geox_draw_smooth", geox_draw_smooth, false, vertex_normal},
        {"geox_draw_textured", geox_draw_textured, true, sentinel_normal},
        {"flags none", [](const TGeoxData& m) { geox_draw_flags(m, false, false, false); }, false, sentinel_normal},
        {"flags leaf list", [](const TGeoxData& m) { geox_draw_flags(m, true, false, true); }, true, vertex_normal},
        {"flags face normals", [](const TGeoxData& m) { geox_draw_flags(m, true, true, false); }, true, face_normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int polygons = 0;
        const std::vector<FedVertex> fed = feedback(
            [&] {
                // The sentinels are set inside the feedback call, just before the draw.
                set_sentinels();
                c.draw(mesh);
            },
            &polygons);
        ASSERT_EQ(polygons, 2);
        ASSERT_EQ(fed.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            // Fed vertices come in face order, corners a, b, c; so k = 4 is face 1, corner b.
            const size_t face = k / 3;
            const TGeoxFace& f = mesh.faces[face];
            const TGeoxVertex& v = mesh.vertices[(Corners{f.a, f.b, f.c})[k % 3]];
            // (x, z, y) through the identity matrices and the 640x480 viewport.
            EXPECT_NEAR(fed[k].x, (v.x + 1) * 320, 1e-3) << k;
            // Vertex 0 (0.1, 0.2, 0.3) lands at window x 352, y 312 from its file z, and depth 0.6
            // from its file y.
            EXPECT_NEAR(fed[k].y, (v.z + 1) * 240, 1e-3) << k;
            EXPECT_NEAR(fed[k].z, (v.y + 1) / 2, 1e-5) << k;
            EXPECT_NEAR(fed[k].s, c.texcoords ? v.u : 0.33f, 1e-5) << k;
            EXPECT_NEAR(fed[k].t, c.texcoords ? v.v : 0.66f, 1e-5) << k;
            // The expected colour is the vertex normal, the face normal or the sentinel, as the
            // case states.
            const std::array<float, 3> n = c.normal == vertex_normal ? std::array<float, 3>{v.nx, v.ny, v.nz}
                                           : c.normal == face_normal ? std::array<float, 3>{f.nx, f.ny, f.nz}
                                                                     : std::array<float, 3>{0.9f, 0.8f, 0.7f};
            EXPECT_NEAR(fed[k].r, n[0], 1e-4) << k;
            EXPECT_NEAR(fed[k].g, n[1], 1e-4) << k;
            EXPECT_NEAR(fed[k].b, n[2], 1e-4) << k;
        }
    }
}

TEST_F(GeoxDraw, EmptyMeshAndDisplayList) {
    // Starting at -1 shows that feedback resets the count itself.
    int polygons = -1;
    const TGeoxData empty;
    // An empty mesh sends no polygons at all.
    EXPECT_TRUE(feedback([&] { geox_draw_textured(empty); }, &polygons).empty());
    EXPECT_EQ(polygons, 0);

    // A compiled draw replays the same vertices.
    const GLuint list = glGenLists(1);
    // Compiled only; nothing is drawn until glCallList.
    glNewList(list, GL_COMPILE);
        geox_draw_textured(mesh);
    glEndList();
    const std::vector<FedVertex> direct = feedback([&] { geox_draw_textured(mesh); }, &polygons);
    const std::vector<FedVertex> listed = feedback([&] { glCallList(list); }, &polygons);
    ASSERT_EQ(listed.size(), direct.size());
    for (size_t k = 0; k < direct.size(); ++k) {
        // Position and the s coordinate must match exactly between direct and replayed drawing.
        EXPECT_EQ(listed[k].x, direct[k].x);
        EXPECT_EQ(listed[k].y, direct[k].y);
        EXPECT_EQ(listed[k].s, direct[k].s);
    }
    glDeleteLists(list, 1);
    // The whole sequence, list creation and deletion included, must raise no GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
