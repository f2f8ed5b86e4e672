// Single meshes: the leaf, the plane, the sphere, grass and tree of the
// meadow, the season window and pane, the sign and the greeting figure.
#include "meshes_single.h"

#include <cmath>

#include "rng.h"
#include "shapes.h"

// Drawn under many scales (ground x64, yard sky x850, light balls, decals):
// 20 units wide, texture once across. The meadow's fogged ground runs under
// the eye, so the plane keeps its grid.
Mesh plane_mesh() { return ground_grid(-10, -10, 10, 10, 0, 4, 4); }

// Radius 10: x50 it is the meadow's sky dome, x0.85 the glyph sphere.
Mesh sphere_mesh() { return ellipsoid({0, 0, 0}, {10, 10, 10}, 32); }

// Three crossed quads 5 wide and 5 tall, standing on y = 0.
Mesh grass_mesh() {
    Mesh m;
    for (float yaw : {0.0f, 60.0f, 120.0f}) m.append(billboard({0, 0, 0}, 5, 5, yaw));
    return m;
}

// The meadow moves the tree down 14 before its scale, so its foot at y = -10
// lands on the ground at -24; bark from the left half of the texture, the
// crown from the right half.
Mesh tree_mesh() {
    UvRect bark{0, 0, 0.5f, 1}, crown{0.5f, 0, 0.5f, 1};
    Mesh m = tube({0, -10, 0}, {0, 30, 0}, 2.2f, 1.1f, 10, bark);
    m.append(tube({0, 14, 0}, {9, 28, 3}, 0.9f, 0.4f, 6, bark));
    m.append(tube({0, 18, 0}, {-8, 30, -4}, 0.9f, 0.4f, 6, bark));
    for (float yaw : {0.0f, 60.0f, 120.0f}) m.append(billboard({0, 12, 0}, 36, 36, yaw, crown));
    m.append(billboard({0, 22, 6}, 22, 20, 30, crown));
    return m;
}

// The window frame, shown at half size on the ground: 140 x 220 outside,
// bars 14 thick, in the plane z = 0 so the camera crosses it through the pane.
Mesh season_frame_mesh() {
    Mesh m;
    m.append(box({-70, 0, -6}, {-56, 220, 6}));
    m.append(box({56, 0, -6}, {70, 220, 6}));
    m.append(box({-56, 0, -6}, {56, 14, 6}));
    m.append(box({-56, 206, -6}, {56, 220, 6}));
    return m;
}

// The pane fills the opening; drawn at 0.51 it reaches just into the bars.
Mesh season_pane_mesh() {
    return surface(1, 1, [](float s, float t) { return Vec3{-56 + 112 * s, 206 - 192 * t, 0}; });
}

// The sign stands at z 600 facing the camera at -z, its board 600 x 300 from
// height 180 up, on two posts. The scene moves it by (0, -400, 4995), so the
// mesh is built 400 up and 4995 back. Seen from -z, screen right is -x, so u
// runs from +x to -x to keep the word readable.
Mesh sign_mesh() {
    Mesh m = surface(1, 1, [](float s, float t) { return Vec3{300 - 600 * s, 480 - 300 * t, 600}; });
    UvRect stripe{0.1f, 0.15f, 0.02f, 0.01f};
    for (float x : {-250.0f, 250.0f}) m.append(tube({x, 0, 610}, {x, 190, 610}, 10, 10, 8, stripe));
    m.transform(translate({0, 400, -4995}));
    return m;
}

// The greeting's figure, drawn at 0.2 after a move of -72: its feet at -48
// stand on the meadow ground at -24.
Mesh dead_mesh() {
    Pose pose;
    pose.head_tilt = 20;
    pose.arm_left = pose.arm_right = 4;
    Figure f = person(90, pose);
    Mesh m = f.clothes;
    m.append(f.skin);
    m.transform(translate({0, -48, 0}));
    return m;
}

void write_single_meshes(const DataFolder& data) {
    write_mesh(data, "leafsmall.geox", flat_leaf(1, 1.2f, 0.08f, 1));
    write_mesh(data, "plane.geox", plane_mesh());
    write_mesh(data, "sphere.geox", sphere_mesh());
    write_mesh(data, "grass.geox", grass_mesh());
    write_mesh(data, "tree/tree.geox", tree_mesh());
    write_mesh_set(data, "seasonwindow/", {{"frame.geox", season_frame_mesh()}});
    write_mesh(data, "seasoncut/cut.geox", season_pane_mesh());
    write_mesh(data, "sign.geox", sign_mesh());
    write_mesh(data, "dead.geox", dead_mesh());
}
