// How close a camera comes to what it flies past: the meshes as the scenes
// place them (as triangles) and the bright cores of the light balls (as
// spheres), the eye of a written path as the show samples it, and the check
// that fails the generator when a path comes nearer than it may.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mesh.h"

// One piece of a mesh, or a ball: the distance to it is taken to its nearest
// triangle, or to its sphere. A solid may ask for more room than the path's
// least distance (a crown filling the frame) or less (a tuft of grass).
struct Solid {
    std::string name;
    float least = -1;  // below 0: the path's
    std::vector<std::array<Vec3, 3>> triangles;
    Vec3 centre;  // a ball's, when there are no triangles
    float radius = 0;
    Vec3 lo, hi;  // bounds
};

// The mesh as a scene draws it under `place`, cut into pieces of nearby
// triangles so that most of them are passed over by their bounds.
void add_solid(std::vector<Solid>& out, const std::string& name, const Mesh& mesh, const Transform& place = {},
               float least = -1);
Solid ball_solid(const std::string& name, Vec3 centre, float radius, float least = -1);

// The solid with the least room to spare at p: distance less the room it asks.
struct Nearest {
    float margin;
    float distance;
    const Solid* solid;
};
Nearest nearest(const std::vector<Solid>& solids, Vec3 p, float least);

// The eye of the records of a path file at t, as the show samples a path
// loaded from them: one Hermite segment per record after the first, the one
// slot after the last record read as zero.
Vec3 sample_eye(const std::vector<Vec3>& record_eyes, float t);

// What one path must keep clear of, and by how much. `moving` puts what moves
// with the scene's progress at the place t on the path into its list (kept
// from call to call, so that thousands of leaves cost no allocation).
struct Clearance {
    std::vector<Solid> solids;
    float least = 0;
    std::function<void(float t, std::vector<Solid>& moving)> moving;
};

// Throws when the eye of the path, played from 0 up to `used`, comes nearer
// than `least` to a solid, naming the path, the place and the solid.
void check_clearance(const std::string& path_name, const std::vector<Vec3>& record_eyes, float used,
                     const Clearance& clearance);
