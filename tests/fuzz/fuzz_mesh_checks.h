// What the mesh draw and normal routines rely on, checked after every load
// that a fuzz target lets through.
#pragma once

#include <string>

#include "engine/tve_geox.h"
#include "fuzz_support.h"

// Counts equal the array lengths and every face index lies in [0, vertexCount);
// then the normals run over it as the shared-media load runs them.
inline void fuzz_check_mesh(TGeoxData& mesh, const std::string& path) {
    if (mesh.vertexCount < 0 || mesh.faceCount < 0 ||
        static_cast<size_t>(mesh.vertexCount) != mesh.vertices.size() ||
        static_cast<size_t>(mesh.faceCount) != mesh.faces.size())
        fuzz_fault("counts do not match the arrays of " + path);
    for (const TGeoxFace& f : mesh.faces)
        for (int32_t index : {f.a, f.b, f.c})
            if (index < 0 || index >= mesh.vertexCount) fuzz_fault("face index out of range in " + path);
    geox_face_normals(mesh);
    geox_vertex_normals(mesh);
}
