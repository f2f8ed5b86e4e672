// Shapes shared by several meshes (leaves, figures, turned vessels) and the
// writers of single meshes and mesh-set folders.
#pragma once

#include <string>
#include <vector>

#include "mesh.h"
#include "output.h"

// A slightly curled leaf lying flat: x in [-w/2, w/2], z in [-l/2, l/2],
// texture v = 0 at the tip (-z) and 1 at the stem (+z). The curl bends it
// across only, so its three columns are straight along it: `rows` = 1 gives
// the whole shape; more rows are for meshes that something moves per vertex.
Mesh flat_leaf(float w, float l, float curl, int rows);

// A person of height h facing +z with the feet at y = 0 (standing).
struct Pose {
    float arm_left = 8, arm_right = 8;  // arm raise forward, degrees from hanging
    float spread_left = 6, spread_right = 6;  // arm raise sideways, degrees
    float elbow = 10;  // forearm bend forward, degrees
    float hip = 0;  // thigh raise forward, degrees (90 = sitting)
    float knee = 0;  // shin bend back, degrees (90 = shin hanging when sitting)
    float head_tilt = 0;  // head bowed forward, degrees
};
struct Figure {
    Mesh clothes;  // torso, arms, legs, feet
    Mesh skin;     // head, neck, hands
    Vec3 hands[2];  // left, right
};
Figure person(float h, const Pose& pose);

// A vessel turned about the y axis: profile points (radius, height) from the
// bottom centre up; texture u runs around, v up the profile.
Mesh lathe(const std::vector<std::pair<float, float>>& profile, int segments);

void write_mesh(const DataFolder& data, const std::string& path, const Mesh& m);

// One folder's mesh list: each entry as written in "geox.list" (any case) and
// its mesh; the files are written under the lower-cased names, entries whose
// name contains ".textgeox" in the text format.
struct ListEntry {
    std::string listed;
    Mesh mesh;
};
void write_mesh_set(const DataFolder& data, const std::string& folder, const std::vector<ListEntry>& entries);
