// The shared media: every mesh, mesh set and texture list the scenes share,
// loaded once at start-up in a fixed order (the order fixes the random draws
// and which of two equal texture names wins).
#include "scenes/globaldata.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"
#include "platform/pf_files.h"

TTextureTable texture_table;  // "font" and "loader" come first, from the start-up
std::array<TVector3, 1000> noise_offsets;

TGeoxData mesh_leafsmall;
TGeoxData mesh_plane;
TGeoxData mesh_sphere;
TGeoxScene meshset_seasonwindow;
TGeoxData mesh_seasoncut;
TGeoxScene meshset_waterleafs;
TGeoxScene meshset_waterleafs_live;
std::array<TVector3, 100> waterleaf_centers;
TGeoxScene meshset_killself;
TGeoxScene meshset_yard;
TGeoxScene meshset_dno;
TGeoxData mesh_grass;
TGeoxData mesh_tree;
TGeoxScene meshset_stair;
TGeoxScene meshset_baken;
TGeoxScene meshset_cup;
TGeoxScene meshset_killkiller;
TGeoxScene meshset_killdead;
TGeoxScene meshset_giorl;
TGeoxData mesh_dead;
TGeoxData mesh_sign;
TGeoxScene meshset_burn;

namespace {

constexpr const char* waterleafs_folder = "Data\\waterleafs\\";

// The leaf is drawn thousands of times a frame, so it goes through a display list.
void load_leaf() {
    geox_load(mesh_leafsmall, "Data\\leafsmall.geox");
    geox_face_normals(mesh_leafsmall);
    geox_vertex_normals(mesh_leafsmall);
    mesh_leafsmall.displayList = static_cast<int32_t>(glGenLists(1));
    glNewList(static_cast<GLuint>(mesh_leafsmall.displayList), GL_COMPILE);
        geox_draw_flags(mesh_leafsmall, true, false, true);
    glEndList();
}

// Mesh 0 is the water surface; every other mesh is a floating leaf whose
// centre is the plain mean of its stored vertices, in GL axis order.
void compute_waterleaf_centers() {
    const int32_t count = meshset_waterleafs.count;
    if (count > static_cast<int32_t>(waterleaf_centers.size()))
        fatal_error(std::string("too many meshes in ") + waterleafs_folder + "geox.list: " +
                    std::to_string(count) + " (at most " + std::to_string(waterleaf_centers.size()) + ")");
    for (int32_t i = 1; i < count; ++i) {
        const TGeoxData& leaf = meshset_waterleafs.meshes[static_cast<size_t>(i)];
        float sx = 0, sy = 0, sz = 0;
        for (const TGeoxVertex& v : leaf.vertices) {
            sx += v.x;
            sy += v.y;
            sz += v.z;
        }
        // A leaf without vertices has no mean; it keeps the origin.
        if (leaf.vertexCount <= 0) {
            waterleaf_centers[static_cast<size_t>(i)] = {0, 0, 0};
            continue;
        }
        const long double n = leaf.vertexCount;
        waterleaf_centers[static_cast<size_t>(i)] = {static_cast<float>(sx / n), static_cast<float>(sz / n),
                                                     static_cast<float>(sy / n)};
    }
}

// The scenes draw some meshes of a set by their place in its list; a list
// without them is refused here rather than read past in the first frame.
void require_meshes(const TGeoxScene& set, const std::string& folder, int32_t needed, const char* what) {
    if (set.count < needed)
        fatal_error("Mesh list \"" + folder + "geox.list\" is too short: it lists " + std::to_string(set.count) +
                    " of the " + std::to_string(needed) + " needed (" + what + ")");
}

// A folder's mesh list first, then its texture list, both from the folder.
void load_set_with_textures(TGeoxScene& set, const std::string& folder, const std::string& prefix) {
    geox_load_list(set, folder, "geox.list");
    texture_load_ini(texture_table, prefix, folder + "textures.ini", folder);
}

void free_mesh(TGeoxData& mesh) {
    mesh.vertices.clear();
    mesh.vertices.shrink_to_fit();
    mesh.faces.clear();
    mesh.faces.shrink_to_fit();
    mesh.vertexCount = 0;
    mesh.faceCount = 0;
}

void free_set(TGeoxScene& set) {
    for (TGeoxData& mesh : set.meshes) free_mesh(mesh);
    set.meshes.clear();
    set.meshes.shrink_to_fit();
    set.filteredNames.clear();
    set.filteredNames.shrink_to_fit();
    set.count = 0;
}

}  // namespace

// These are the first 2000 draws after seeding; x is drawn before y.
void globaldata_load_draws() {
    for (TVector3& offset : noise_offsets) {
        offset.x = static_cast<float>(0.8L * static_cast<long double>(globals_random()));
        offset.y = static_cast<float>(0.8L * static_cast<long double>(globals_random()));
        offset.z = 0;
    }
}

void globaldata_load() {
    globaldata_load_draws();
    texture_load_ini(texture_table, "", "Data\\globaltextures.ini", "Data\\");
    load_leaf();
    geox_load(mesh_plane, "Data\\plane.geox");
    geox_load(mesh_sphere, "Data\\sphere.geox");
    geox_load_list(meshset_seasonwindow, "Data\\seasonwindow\\", "geox.list");
    require_meshes(meshset_seasonwindow, "Data\\seasonwindow\\", 1, "mesh 0 is the season scene's window frame");
    geox_load(mesh_seasoncut, "Data\\seasoncut\\cut.geox");
    geox_load_list(meshset_waterleafs, waterleafs_folder, "geox.list");
    geox_load_list(meshset_waterleafs_live, waterleafs_folder, "geox.list");
    for (const TGeoxScene* set : {&meshset_waterleafs, &meshset_waterleafs_live})
        require_meshes(*set, waterleafs_folder, 1, "mesh 0 is the water surface");
    compute_waterleaf_centers();
    load_set_with_textures(meshset_killself, "Data\\killself\\", "killself.");
    load_set_with_textures(meshset_yard, "Data\\yard\\", "yard.");
    load_set_with_textures(meshset_dno, "Data\\dno\\", "dno.");
    geox_load(mesh_grass, "Data\\grass.geox");
    geox_load(mesh_tree, "Data\\tree\\tree.geox");
    load_set_with_textures(meshset_stair, "Data\\stair\\", "stair.");
    load_set_with_textures(meshset_baken, "Data\\baken\\", "baken.");
    load_set_with_textures(meshset_cup, "Data\\cup\\", "cup.");
    load_set_with_textures(meshset_killkiller, "Data\\killkiller\\", "killme.");
    load_set_with_textures(meshset_killdead, "Data\\killdead\\", "killdead.");
    load_set_with_textures(meshset_giorl, "Data\\giorl\\", "giorl.");
    require_meshes(meshset_giorl, "Data\\giorl\\", 2, "meshes 0 and 1 are the giorl scene's swing and girl");
    geox_load(mesh_dead, "data\\dead.geox");
    geox_load(mesh_sign, "data\\sign.geox");
    load_set_with_textures(meshset_burn, "Data\\burn\\", "burn.");
}

// The GL textures and the leaf's display list end with the context.
void globaldata_free() {
    for (TGeoxData* mesh : {&mesh_leafsmall, &mesh_plane, &mesh_sphere, &mesh_seasoncut, &mesh_grass,
                            &mesh_tree, &mesh_dead, &mesh_sign})
        free_mesh(*mesh);
    for (TGeoxScene* set : {&meshset_seasonwindow, &meshset_waterleafs, &meshset_waterleafs_live,
                            &meshset_killself, &meshset_yard, &meshset_dno, &meshset_stair, &meshset_baken,
                            &meshset_cup, &meshset_killkiller, &meshset_killdead, &meshset_giorl,
                            &meshset_burn})
        free_set(*set);
}
