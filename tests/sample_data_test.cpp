// Checks the generated sample data folder with format readers of its own: every
// file the start-up and the scenes open exists, parses, and holds what the
// scenes rely on; packed images unpack to JPEGs; the generator is repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <vorbis/vorbisfile.h>

#include "clearance.h"
#include "common/mediadata.h"
#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "packed/tamvelpack.h"
#include "runtime/demo_main.h"
#include "runtime/demo_start.h"
#include "scenes/scene_atom.h"
#include "scenes/scene_baken.h"
#include "scenes/scene_grass.h"
#include "scenes/scene_greet.h"
#include "scenes/scene_killfall.h"
#include "scenes/scene_season.h"
#include "show_loads.h"
#include "support/test_support.h"
#include "swap_watch.h"

namespace fs = std::filesystem;

namespace {

const std::string data_dir = TMVL_SAMPLE_DATA_DIR;

std::string at(const std::string& rel) { return data_dir + "/" + rel; }

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t i32_at(const std::vector<uint8_t>& b, size_t off) {
    uint32_t u = uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 | uint32_t(b[off + 3]) << 24;
    return int32_t(u);
}

float f32_at(const std::vector<uint8_t>& b, size_t off) {
    uint32_t u = uint32_t(i32_at(b, off));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Non-empty lines of a list, without a trailing CR.
std::vector<std::string> list_entries(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> entries;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) entries.push_back(line);
    }
    return entries;
}

// The texture key: cut at the first dot, letters a to z only.
std::string texture_key(const std::string& entry) {
    std::string key;
    for (char c : lower(entry).substr(0, lower(entry).find('.')))
        if (c >= 'a' && c <= 'z') key += c;
    return key;
}

// Sections "textureN" of an INI file, keys lower-cased.
using Section = std::map<std::string, std::string>;
std::vector<Section> texture_sections(const std::string& path) {
    std::ifstream in(path);
    std::vector<Section> sections;
    bool in_texture = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            std::string name = lower(line.substr(1, line.find(']') - 1));
            in_texture = name.rfind("texture", 0) == 0 && name.size() > 7;
            if (in_texture) sections.emplace_back();
            continue;
        }
        size_t eq = line.find('=');
        if (in_texture && eq != std::string::npos) sections.back()[lower(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return sections;
}

// The form the texture loader picks for a listed image.
std::string image_form(const std::string& path) {
    std::string p = path;
    if (fs::exists(p + ".cashed.bmp")) p += ".cashed.bmp";
    if (fs::exists(p + ".packed")) p += ".packed";
    return p;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int blue(float u, float v) const {
        int x = std::min(width - 1, int(u * width)), y = std::min(height - 1, int(v * height));
        return rgb[(size_t(y) * width + x) * 3 + 2];
    }
};

struct JpegError : jpeg_error_mgr {
    jmp_buf escape;
};

// An empty picture when libjpeg cannot decode the stream.
Picture decode_jpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr c) { longjmp(static_cast<JpegError*>(c->err)->escape, 1); };
    Picture pic;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return Picture{};
    }
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    pic.width = int(cinfo.output_width), pic.height = int(cinfo.output_height);
    pic.rgb.resize(size_t(pic.width) * pic.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pic.rgb.data() + size_t(cinfo.output_scanline) * pic.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pic;
}

// A 32-bit bitmap, rows bottom-up as the generator writes them.
Picture decode_bmp(const std::vector<uint8_t>& b) {
    Picture pic;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || i32_at(b, 28) % 65536 != 32) return pic;
    int w = i32_at(b, 18), h = i32_at(b, 22);
    size_t off = size_t(i32_at(b, 10));
    if (w <= 0 || h <= 0 || b.size() < off + size_t(w) * h * 4) return pic;
    pic.width = w, pic.height = h;
    pic.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &b[off + (size_t(h - 1 - y) * w + x) * 4];
            uint8_t* q = &pic.rgb[(size_t(y) * w + x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return pic;
}

Picture decode_image(const std::string& path) {
    if (path.find(".bmp") != std::string::npos) return decode_bmp(bytes_of(path));
    if (path.find(".packed") != std::string::npos) {
        packed_load(path);
        return decode_jpeg(packed_buffer.data(), packed_buffer.size());
    }
    std::vector<uint8_t> b = bytes_of(path);
    return decode_jpeg(b.data(), b.size());
}

std::vector<std::string> files_under(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

const char* const camera_files[] = {
    "smallfall.camera", "sphere1.camera", "giorl.camera", "season.camera", "waterover.camera", "stair.camera",
    "cup.camera", "grass.camera", "waterunder.camera", "waterfilled.camera", "cuptwo.camera", "subself.camera",
    "subbaken.camera", "baken.camera", "sign.camera", "killme1.camera", "killself1.camera", "killself2.camera",
    "killfall1.camera", "killfall2.camera", "killthroat.camera", "throat.path", "atom.camera", "dead.camera"};

const char* const mesh_folders[] = {"seasonwindow", "waterleafs", "killself", "yard",  "dno",  "stair",
                                    "baken",        "cup",        "killkiller", "killdead", "giorl", "burn"};

const char* const textured_folders[] = {"killself", "yard", "dno", "stair", "baken", "cup", "killkiller", "killdead",
                                        "giorl", "burn"};

std::vector<std::string> texture_lists() {
    std::vector<std::string> lists{"globaltextures.ini"};
    for (const char* f : textured_folders) lists.push_back(std::string(f) + "/textures.ini");
    return lists;
}

std::string folder_of(const std::string& list) {
    size_t slash = list.rfind('/');
    return slash == std::string::npos ? "" : list.substr(0, slash + 1);
}

}  // namespace

TEST(SampleData, StartUpFilesAndSingleMeshesExist) {
    for (const char* f : {"font.jpg.packed", "font_alpha.jpg.packed", "loader.jpg.packed", "soundtrack.ogg",
                          "globaltextures.ini", "leafsmall.geox", "plane.geox", "sphere.geox", "seasoncut/cut.geox",
                          "grass.geox", "tree/tree.geox", "dead.geox", "sign.geox"})
        EXPECT_TRUE(fs::exists(at(f))) << f;
}

TEST(SampleData, NamesOnDiskAreLowerCase) {
    for (const std::string& f : files_under(data_dir)) EXPECT_EQ(f, lower(f));
}

TEST(SampleData, CameraPathsHoldFourToNinetyNineUsableRecords) {
    for (const char* name : camera_files) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> b = bytes_of(at(name));
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.size() % 40, 0u);
        size_t n = b.size() / 40;
        EXPECT_GE(n, 4u);
        EXPECT_LE(n, 99u);
        for (size_t k = 1; k < n; ++k) {
            float v[10];
            for (int i = 0; i < 10; ++i) {
                v[i] = f32_at(b, 40 * k + 4 * i);
                ASSERT_TRUE(std::isfinite(v[i]));
            }
            EXPECT_GT(v[0], 10.0f);
            EXPECT_LT(v[0], 120.0f);
            // gluLookAt needs the eye away from the target and an up vector off the view line.
            float d[3] = {v[4] - v[1], v[5] - v[2], v[6] - v[3]};
            float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            ASSERT_GT(len, 1e-3f) << "record " << k;
            float c[3] = {d[1] * v[9] - d[2] * v[8], d[2] * v[7] - d[0] * v[9], d[0] * v[8] - d[1] * v[7]};
            EXPECT_GT(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1e-3f * len) << "record " << k;
        }
    }
}

TEST(SampleData, MeshFilesHoldTheirCountsAndOnlyValidIndices) {
    int meshes = 0;
    for (const std::string& f : files_under(data_dir)) {
        if (f.find(".geox") == std::string::npos && f.find(".textgeox") == std::string::npos) continue;
        SCOPED_TRACE(f);
        ++meshes;
        std::vector<int64_t> idx;
        int64_t v = 0, n = 0;
        if (f.find(".textgeox") != std::string::npos) {
            std::ifstream in(at(f));
            std::string rest;
            in >> v, std::getline(in, rest), in >> n, std::getline(in, rest);
            double x;
            for (int64_t i = 0; i < 5 * v; ++i) ASSERT_TRUE(bool(in >> x));
            for (int64_t i = 0, k; i < 3 * n && in >> k; ++i) idx.push_back(k);
            ASSERT_EQ(int64_t(idx.size()), 3 * n);
        } else {
            std::vector<uint8_t> b = bytes_of(at(f));
            ASSERT_GE(b.size(), 8u);
            v = i32_at(b, 0), n = i32_at(b, 4);
            ASSERT_GE(v, 0);
            ASSERT_GE(n, 0);
            ASSERT_GE(int64_t(b.size()), 8 + 20 * v + 12 * n);
            for (int64_t i = 0; i < 3 * n; ++i) idx.push_back(i32_at(b, size_t(8 + 20 * v + 4 * i)));
        }
        EXPECT_GT(v, 0);
        EXPECT_GT(n, 0);
        for (int64_t i : idx) ASSERT_TRUE(i >= 0 && i < v) << "index " << i << " of " << v;
    }
    EXPECT_GT(meshes, 8);
}

TEST(SampleData, MeshSetListsNameExistingFiles) {
    bool text_mesh = false, mixed_case = false;
    for (const char* folder : mesh_folders) {
        SCOPED_TRACE(folder);
        std::vector<std::string> entries = list_entries(at(std::string(folder) + "/geox.list"));
        ASSERT_FALSE(entries.empty());
        for (const std::string& e : entries) {
            EXPECT_TRUE(fs::exists(at(std::string(folder) + "/" + lower(e)))) << e;
            text_mesh |= lower(e).find(".textgeox") != std::string::npos;
            mixed_case |= e != lower(e);
        }
    }
    EXPECT_TRUE(text_mesh);
    EXPECT_TRUE(mixed_case);
    // The floating leaves' centres live in a table of 100 entries.
    EXPECT_LE(list_entries(at("waterleafs/geox.list")).size(), 100u);
}

// The waves run along x/4 and y/4: a coarse surface would show none of them.
TEST(SampleData, WaterSurfaceIsAFineGrid) {
    std::string first = lower(list_entries(at("waterleafs/geox.list")).at(0));
    std::vector<uint8_t> b = bytes_of(at("waterleafs/" + first));
    int32_t v = i32_at(b, 0);
    ASSERT_GT(v, 2);
    float x0 = 1e9f, x1 = -1e9f, step = 1e9f;
    for (int32_t i = 0; i < v; ++i) {
        float x = f32_at(b, 8 + 20 * size_t(i));
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        if (i > 0) {
            float dx = std::fabs(x - f32_at(b, 8 + 20 * size_t(i - 1)));
            if (dx > 1e-4f) step = std::min(step, dx);
        }
    }
    EXPECT_GT(x1 - x0, 50.0f);
    EXPECT_LE(step, 25.0f / 8);
}

// The leaf, drawn thousands of times a frame, carries only its shape: three
// columns across (the curl), two rows along it. Meshes whose draws need more
// vertices keep them: the fogged ground plane its grid, the water leaves their
// rows, which the wave lifts vertex by vertex.
TEST(SampleData, MeshesCarryTheVerticesTheirDrawsNeed) {
    struct Case {
        const char* file;
        int32_t least_vertices, most_vertices, faces;  // faces 0: any
    };
    const Case cases[] = {
        {"leafsmall.geox", 6, 6, 4},
        {"plane.geox", 9, 1 << 20, 0},
        {"waterleafs/leaf_01.geox", 9, 1 << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> b = bytes_of(at(c.file));
        ASSERT_GE(b.size(), 8u);
        EXPECT_GE(i32_at(b, 0), c.least_vertices);
        EXPECT_LE(i32_at(b, 0), c.most_vertices);
        if (c.faces) {
            EXPECT_EQ(i32_at(b, 4), c.faces);
        }
    }
    // Three columns across and two rows along, the middle column raised by
    // the curl (file z is the height).
    std::vector<uint8_t> leaf = bytes_of(at("leafsmall.geox"));
    ASSERT_GE(leaf.size(), 8 + 20 * 6u);
    std::map<float, std::set<float>> heights_by_column;
    std::set<float> rows;
    for (size_t v = 0; v < 6; ++v) {
        heights_by_column[f32_at(leaf, 8 + 20 * v)].insert(f32_at(leaf, 16 + 20 * v));
        rows.insert(f32_at(leaf, 12 + 20 * v));
    }
    ASSERT_EQ(heights_by_column.size(), 3u);
    EXPECT_EQ(rows.size(), 2u);
    const float edge = *heights_by_column.begin()->second.rbegin();
    EXPECT_GT(*std::next(heights_by_column.begin())->second.begin(), edge);
}

TEST(SampleData, GlobalListHasEveryTextureTheScenesBind) {
    std::set<std::string> names;
    for (const Section& s : texture_sections(at("globaltextures.ini"))) names.insert(s.count("name") ? s.at("name") : "");
    for (const char* n : {"title", "vinget", "noise", "sky", "grassbottom", "grass", "tree", "skybw", "grassbottombw",
                          "grassbw", "treebw", "flatsky", "leaf1", "leaf2", "leaf3", "leaf4", "leaf5", "leaf5shadow",
                          "waterleafs", "atom", "prepare", "lightsphere", "bigshadow"})
        EXPECT_TRUE(names.count(n)) << n;
}

TEST(SampleData, FolderTextureListsCoverEveryMeshKey) {
    for (const char* folder : textured_folders) {
        SCOPED_TRACE(folder);
        std::set<std::string> names;
        for (const Section& s : texture_sections(at(std::string(folder) + "/textures.ini")))
            if (s.count("name")) names.insert(s.at("name"));
        for (const std::string& e : list_entries(at(std::string(folder) + "/geox.list")))
            EXPECT_TRUE(names.count(texture_key(e))) << e;
    }
    bool tree = false;
    for (const std::string& e : list_entries(at("giorl/geox.list"))) tree |= texture_key(e) == "tree";
    EXPECT_TRUE(tree);
}

// Every listed image exists in a form the loader takes and decodes; a colour
// image and its alpha image have one size.
TEST(SampleData, ListedImagesExistAndDecodeInPairsOfOneSize) {
    std::set<std::string> forms, filters;
    for (const std::string& list : texture_lists()) {
        for (const Section& s : texture_sections(at(list))) {
            std::string name = s.count("name") ? s.at("name") : "!";
            SCOPED_TRACE(list + ": " + name);
            std::string colour = image_form(at(folder_of(list) + (s.count("filename") ? s.at("filename") : name + ".jpg")));
            ASSERT_TRUE(fs::exists(colour));
            Picture c = decode_image(colour);
            EXPECT_GT(c.width, 0);
            EXPECT_EQ(c.width % 4, 0);
            forms.insert(colour.substr(colour.rfind('.')));
            filters.insert(s.count("filter") ? s.at("filter") : "default");
            if (!s.count("filenamealpha") || s.at("filenamealpha") == "@@@") continue;
            std::string alpha = image_form(at(folder_of(list) + s.at("filenamealpha")));
            ASSERT_TRUE(fs::exists(alpha));
            Picture a = decode_image(alpha);
            EXPECT_EQ(a.width, c.width);
            EXPECT_EQ(a.height, c.height);
        }
    }
    EXPECT_EQ(forms, (std::set<std::string>{".jpg", ".bmp", ".packed"}));
    EXPECT_TRUE(filters.count("1") && filters.count("2") && filters.count("default"));
}

// Alpha where the scenes test or blend it: a leaf is kept where its alpha is
// below one half, grass and trees above it, the vignette keeps the centre, and
// what is added or blended fades to nothing at the edge.
TEST(SampleData, AlphaImagesFitTheirTests) {
    struct Case {
        const char* file;
        float u, v;
        int lo, hi;
    };
    const Case cases[] = {
        {"leaf1_alpha.jpg", 0.5f, 0.45f, 0, 60},    {"leaf1_alpha.jpg", 0.03f, 0.03f, 200, 255},
        {"leaf3_alpha.jpg", 0.5f, 0.45f, 0, 60},    {"leaf3_alpha.jpg", 0.97f, 0.97f, 200, 255},
        {"leaf5shadow_alpha.jpg", 0.5f, 0.45f, 0, 127}, {"leaf5shadow_alpha.jpg", 0.03f, 0.03f, 200, 255},
        {"tree_alpha.jpg", 0.75f, 0.5f, 200, 255},  {"tree_alpha.jpg", 0.98f, 0.02f, 0, 40},
        {"vinget_alpha.jpg", 0.5f, 0.5f, 230, 255}, {"vinget_alpha.jpg", 0.01f, 0.01f, 0, 127},
        {"bigshadow_alpha.jpg", 0.5f, 0.5f, 180, 255}, {"bigshadow_alpha.jpg", 0.01f, 0.01f, 0, 10},
        {"lightsphere.jpg", 0.5f, 0.5f, 100, 255},  {"lightsphere.jpg", 0.01f, 0.5f, 0, 0},
        {"noise_alpha.jpg", 0.5f, 0.5f, 1, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.u) + ", " + std::to_string(c.v));
        Picture p = decode_image(image_form(at(c.file)));
        ASSERT_GT(p.width, 0);
        int b = p.blue(c.u, c.v);
        EXPECT_GE(b, c.lo);
        EXPECT_LE(b, c.hi);
    }
}

// Invisible characters must be transparent cells of the glyph atlas.
TEST(SampleData, FontAtlasCellsOfBlanksAreEmpty) {
    Picture a = decode_image(at("font_alpha.jpg.packed"));
    ASSERT_EQ(a.width, a.height);
    int cell = a.width / 16;
    auto cell_max = [&](int code) {
        int m = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                m = std::max(m, int(a.rgb[((size_t(code / 16 * cell + y)) * a.width + code % 16 * cell + x) * 3 + 2]));
        return m;
    };
    for (int code : {0, 10, 31, 32, 127, 128, 159, 160}) EXPECT_LT(cell_max(code), 16) << code;
    for (int code : {int('A'), int('e'), int('?'), 0xE9}) EXPECT_GT(cell_max(code), 200) << code;
}

TEST(SampleData, EveryPackedFileUnpacksToAJpeg) {
    int packed = 0;
    for (const std::string& f : files_under(data_dir)) {
        if (f.size() < 7 || f.compare(f.size() - 7, 7, ".packed") != 0) continue;
        SCOPED_TRACE(f);
        ++packed;
        std::vector<uint8_t> b = bytes_of(at(f));
        ASSERT_GE(b.size(), 17u);
        int32_t size = i32_at(b, 13);
        packed_load(at(f));
        ASSERT_GT(size, 4);
        EXPECT_EQ(packed_buffer[0], 0xFF);
        EXPECT_EQ(packed_buffer[1], 0xD8);
        EXPECT_EQ(packed_buffer[size_t(size) - 2], 0xFF);
        EXPECT_EQ(packed_buffer[size_t(size) - 1], 0xD9);
        EXPECT_GT(decode_jpeg(packed_buffer.data(), size_t(size)).width, 0);
    }
    EXPECT_GE(packed, 3);
}

TEST(SampleData, SoundtrackPlaysLongEnough) {
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(at("soundtrack.ogg").c_str(), &vf), 0);
    EXPECT_GE(ov_time_total(&vf, -1), 308.0);
    EXPECT_EQ(ov_info(&vf, -1)->rate, 44100);
    ov_clear(&vf);
}

TEST(SampleData, GeneratorWritesTheSameBytesEveryRun) {
    ScopedTempDir dir;
    std::string command = std::string("'") + SAMPLE_DATA_TOOL + "' '" + dir.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string again = dir.path() + "/data";
    std::vector<std::string> files = files_under(again);
    ASSERT_EQ(files, files_under(data_dir));
    for (const std::string& f : files) EXPECT_TRUE(bytes_of(again + "/" + f) == bytes_of(at(f))) << f;
}

// The generator lays its camera paths out clear of the meadows and the burst
// that the scenes lay out from the show's one random sequence, so its replay
// of the loads must follow the start-up's: the seed at every loader screen
// between the loads, and the tables the loads leave.
std::vector<uint32_t> seeds_at_screens;
void note_seed() { seeds_at_screens.push_back(random_seed); }

TEST(SampleData, GeneratorFollowsTheShowsRandomSequence) {
    ScopedChdir in(fs::path(data_dir).parent_path().string());
    demo_modules_init();
    device_context = gl_test_context().dc;
    swap_watch_set(note_seed);  // the start-up presents only loader screens
    demo_start();
    swap_watch_set(nullptr);
    const std::array<const TMeadow*, 5> shown = {&season_meadow, &grass_meadow, &baken_meadow, &atom_meadow, &greet_meadow};
    std::vector<TMeadow> shown_meadows;
    for (const TMeadow* m : shown) shown_meadows.push_back(*m);
    const std::array<TKillfallTable, 4> shown_burst = {killfall_leaf_angle, killfall_leaf_lift, killfall_leaf_distance,
                                                       killfall_leaf_life};

    // A screen after the loader's textures, one after the shared media, one after each load.
    const std::vector<SlotSeed>& replayed = seeds_between_loads();
    ASSERT_EQ(seeds_at_screens.size(), 1 + replayed.size());
    EXPECT_EQ(seeds_at_screens[0], demo_start_seed);
    for (size_t i = 0; i < replayed.size(); ++i)
        EXPECT_EQ(seeds_at_screens[1 + i], replayed[i].seed) << "before the load of slot " << replayed[i].slot;

    const ShowMeadows& m = show_meadows();
    const std::array<const TMeadow*, 5> generated = {&m.season, &m.grass, &m.baken, &m.atom, &m.greet};
    for (size_t k = 0; k < generated.size(); ++k) {
        SCOPED_TRACE("meadow " + std::to_string(k));
        EXPECT_EQ(generated[k]->meadow_tufts, shown_meadows[k].meadow_tufts);
        EXPECT_EQ(generated[k]->meadow_trees, shown_meadows[k].meadow_trees);
        EXPECT_EQ(generated[k]->meadow_tuft_height, shown_meadows[k].meadow_tuft_height);
        EXPECT_EQ(generated[k]->meadow_tuft_turn, shown_meadows[k].meadow_tuft_turn);
    }
    const std::vector<BurstLeaf> burst = killfall_burst();
    ASSERT_EQ(burst.size(), size_t(killfall_kinds * killfall_kind_leaves));
    for (size_t i = 0; i < burst.size(); ++i) {
        const size_t kind = i / killfall_kind_leaves, j = i % killfall_kind_leaves;
        const std::array<float, 4> got = {burst[i].angle, burst[i].lift, burst[i].distance, burst[i].life};
        for (size_t f = 0; f < got.size(); ++f) ASSERT_EQ(got[f], shown_burst[f][kind][j]) << "leaf " << i << " field " << f;
    }
}

// The generator checks each path as the show will play it, so its sampler
// must give the eye the show's sampler gives, the last segment (which reads
// the never-loaded slot after the records) included.
TEST(SampleData, GeneratorSamplesEveryPathAsTheShowDoes) {
    for (const char* name : camera_files) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> b = bytes_of(at(name));
        std::vector<Vec3> eyes;
        for (size_t k = 0; k < b.size() / 40; ++k) eyes.push_back({f32_at(b, 40 * k + 4), f32_at(b, 40 * k + 8), f32_at(b, 40 * k + 12)});
        TCameraPath path{};
        camera_path_load(path, at(name));
        for (int i = 0; i < 1000; ++i) {
            const float t = i / 1000.0f;
            TCamera shown;
            camera_path_sample(shown, path, t);
            const Vec3 e = sample_eye(eyes, t);
            const float scale = 1e-4f * (1 + std::fabs(shown.position.x) + std::fabs(shown.position.y) + std::fabs(shown.position.z));
            ASSERT_NEAR(e.x, shown.position.x, scale) << "t " << t;
            ASSERT_NEAR(e.y, shown.position.y, scale) << "t " << t;
            ASSERT_NEAR(e.z, shown.position.z, scale) << "t " << t;
        }
    }
}

// One triangle, and a point 1 off its plane over each of its corners, edges
// and face: each is measured to the part of the triangle it lies over.
TEST(SampleData, PathCheckMeasuresToEachPartOfATriangle) {
    Mesh triangle;
    triangle.triangle(triangle.add({0, 0, 0}, 0, 0), triangle.add({4, 0, 0}, 0, 0), triangle.add({0, 4, 0}, 0, 0));
    std::vector<Solid> solids;
    add_solid(solids, "triangle", triangle);
    struct Case {
        const char* over;
        Vec3 p;
        float distance;
    };
    const float corner = std::sqrt(3.0f), edge = std::sqrt(2.0f);
    const Case cases[] = {
        {"corner a", {-1, -1, 1}, corner}, {"corner b", {5, -1, 1}, corner}, {"corner c", {-1, 5, 1}, corner},
        {"edge ab", {2, -1, 1}, edge},     {"edge ac", {-1, 2, 1}, edge},    {"edge bc", {3, 3, 1}, corner},
        {"face", {1, 1, 1}, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(nearest(solids, c.p, 0).distance, c.distance, 1e-5) << c.over;
}

// A box of side 2 about the origin and a ball: the distance to the nearest
// triangle or sphere, and a path through them refused by name.
TEST(SampleData, PathCheckMeasuresToTheNearestSolidAndRefusesTooNear) {
    std::vector<Solid> solids;
    add_solid(solids, "box", box({-1, -1, -1}, {1, 1, 1}), translate({10, 0, 0}));
    solids.push_back(ball_solid("ball", {0, 0, 20}, 5, 1));
    struct Case {
        Vec3 p;
        float distance;
        const char* solid;
    };
    const Case cases[] = {
        {{10, 0, 4}, 3, "box"},              // before a face
        {{13, 3, 0}, std::sqrt(8.0f), "box"},  // off an edge
        {{10, 0, 0.5f}, 0.5f, "box"},        // inside: to the nearest face
        {{0, 0, 12}, 3, "ball"},
    };
    for (const Case& c : cases) {
        const Nearest n = nearest(solids, c.p, 0);
        EXPECT_NEAR(n.distance, c.distance, 1e-4) << c.solid;
        ASSERT_NE(n.solid, nullptr);
        EXPECT_EQ(n.solid->name, c.solid);
    }
    // The ball asks for 1 only: a path's least distance of 2 holds for the box.
    EXPECT_NEAR(nearest(solids, {0, 0, 12}, 2).margin, 2, 1e-4);

    // Records 1 to 5 along x at y = 0.5 cross the box; at y = 4 they keep 3 from it.
    auto line = [](float y) {
        std::vector<Vec3> eyes;
        for (int k = 0; k < 6; ++k) eyes.push_back({float(k == 0 ? 0 : 4 * (k - 1)), y, 0});
        return eyes;
    };
    Clearance clear;
    clear.solids = solids;
    clear.least = 2;
    // The eye of these lines is at x = 16t up to t = 0.75. A ball that moves
    // with the scene along the line, 3 behind the eye, keeps clear of it only
    // when it is placed where it is at each sample's t; one that comes the
    // other way meets the eye at t = 1/3.
    auto moving_ball = [](float from, float by) {
        return [from, by](float t, std::vector<Solid>& moving) {
            moving.assign(1, ball_solid("moving ball", {from + by * t, 4, 0}, 1, 1));
        };
    };
    struct PathCase {
        const char* name;
        float y, used;
        std::function<void(float, std::vector<Solid>&)> moving;
        const char* refused_by;  // nullptr: let through
    };
    const PathCase paths[] = {
        {"high.camera", 4, 0.7f, nullptr, nullptr},
        {"low.camera", 0.5f, 0.7f, nullptr, "box"},
        // Over the box's top at y 1: 1.9 from it is too near, 2.1 is not.
        {"grazing.camera", 2.9f, 0.7f, nullptr, "box"},
        {"skimming.camera", 3.1f, 0.7f, nullptr, nullptr},
        // The eye stops at x 4, short of the box: what lies beyond is never played.
        {"short.camera", 0.5f, 0.25f, nullptr, nullptr},
        {"chased.camera", 4, 0.7f, moving_ball(-3, 16), nullptr},
        {"met.camera", 4, 0.7f, moving_ball(16, -32), "moving ball"},
    };
    for (const PathCase& c : paths) {
        SCOPED_TRACE(c.name);
        Clearance with = clear;
        with.moving = c.moving;
        try {
            check_clearance(c.name, line(c.y), c.used, with);
            EXPECT_EQ(c.refused_by, nullptr) << "let through";
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.refused_by, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refused_by), std::string::npos) << e.what();
        }
    }
}
