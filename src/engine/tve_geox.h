// Meshes: the mesh record and mesh sets, the ".geox" file and its text variant,
// the mesh list "geox.list" with its texture keys, normals and drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TGeoxVertex {
    float x, y, z;     // file axes
    float u, v;
    float nx, ny, nz;  // GL axes
};

struct TGeoxFace {
    int32_t a, b, c;
    float nx, ny, nz;  // GL axes
};

struct TGeoxData {
    int32_t displayList = 0;
    int32_t faceCount = 0;
    int32_t vertexCount = 0;
    std::vector<TGeoxVertex> vertices;
    std::vector<TGeoxFace> faces;
};

struct TGeoxScene {
    int32_t count = 0;
    std::vector<TGeoxData> meshes;
    std::vector<std::string> filteredNames;  // texture key of each mesh, at most 32 letters
};

std::string geox_filter_name(const std::string& name);
void geox_load_list(TGeoxScene& set, const std::string& folder, const std::string& list_name);
void geox_load(TGeoxData& mesh, const std::string& path);
void geox_load_text(TGeoxData& mesh, const std::string& path);
void geox_face_normals(TGeoxData& mesh);
void geox_vertex_normals(TGeoxData& mesh);

// One GL_TRIANGLES batch each; every vertex reaches the GL as (x, z, y).
void geox_draw(const TGeoxData& mesh);
void geox_draw_smooth(const TGeoxData& mesh);
void geox_draw_textured(const TGeoxData& mesh);
void geox_draw_flags(const TGeoxData& mesh, bool texcoords, bool face_normals, bool vertex_normals);
