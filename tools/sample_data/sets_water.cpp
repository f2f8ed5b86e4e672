// The pond: the water surface with its floating leaves, and the bottom.
#include <cmath>

#include "meshes_sets.h"
#include "pictures.h"
#include "rng.h"
#include "shapes.h"
#include "texture_lists.h"

namespace {

// The waves are sin(x/4) and sin(y/4) of the stored coordinates, about 25
// units long: a grid step of 1.25 gives each wave twenty vertices.
constexpr float pond = 60;
constexpr int pond_cells = 96;

Mesh water_surface_grid() { return ground_grid(-pond, -pond, pond, pond, 0, pond_cells, pond_cells, {0, 0, 6, 6}); }

// Flat leaves at rest height 0; the scenes lift each vertex with the wave, so
// they keep rows along their length.
std::vector<ListEntry> water_meshes() {
    std::vector<ListEntry> list{{"water.geox", water_surface_grid()}};
    Rng rng(401);
    for (int i = 1; i <= 40; ++i) {
        float size = float(rng.range(3, 5.5));
        Transform place = rotation({0, 1, 0}, float(rng.range(0, 360)))
                              .then(translate({float(rng.range(-34, 34)), 0, float(rng.range(-34, 34))}));
        Mesh leaf = flat_leaf(size * 0.8f, size, 0, 4);
        leaf.transform(place);
        char name[32];
        std::snprintf(name, sizeof name, "leaf_%02d.geox", i);
        std::string listed = name;
        if (i == 3) listed = "Leaf_03.GEOX";
        if (i == 7) listed = "Leaf_07.TextGeox";
        list.push_back({listed, leaf});
    }
    return list;
}

// The bottom is drawn at (16, -3, -16) and scale 1/6, so it is built six
// times larger around (-96, 0, 96): a bowl from 2 below the surface at the
// rim to 9 below in the middle, with stones lying in it.
constexpr float bottom_scale = 6;
Vec3 to_bottom(Vec3 world) { return (world - Vec3{16, -3, -16}) * bottom_scale; }

float bowl_depth(float x, float z) {
    float r2 = (x * x + z * z) / (75.0f * 75.0f);
    float bumps = value_noise(x / 150 + 0.5f, z / 150 + 0.5f, 6, 403) - 0.5f;
    return -2 - 7 * std::max(0.0f, 1 - r2) + bumps * 1.5f;
}

void write_dno(const DataFolder& data) {
    Mesh sand = surface(40, 40, [](float s, float t) {
        float x = -75 + 150 * s, z = -75 + 150 * t;
        return to_bottom({x, bowl_depth(x, z), z});
    }, {0, 0, 8, 8});
    Mesh stones;
    Rng rng(405);
    for (int i = 0; i < 18; ++i) {
        float x = float(rng.range(-50, 50)), z = float(rng.range(-50, 50)), r = float(rng.range(1.5, 4));
        Vec3 c{x, bowl_depth(x, z), z};
        stones.append(ellipsoid(to_bottom(c), Vec3{r, r * 0.6f, r * 1.2f} * bottom_scale, 10));
    }
    write_mesh_set(data, "dno/", {{"sand.geox", sand}, {"stones.geox", stones}});
    write_texture_list(data, "dno/", "textures.ini",
                       {plain_texture("sand", noisy({0.3f, 0.28f, 0.17f}, {0.16f, 0.15f, 0.08f}, 16, 407)),
                        plain_texture("stones", noisy({0.22f, 0.24f, 0.2f}, {0.08f, 0.1f, 0.08f}, 8, 409))});
}

}  // namespace

void write_water_sets(const DataFolder& data) {
    write_mesh_set(data, "waterleafs/", water_meshes());
    write_dno(data);
}
