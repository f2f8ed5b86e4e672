// The people of the show and what belongs to them: the standing figure, the
// killer group, the lying body, the girl on her swing under a tree, and the
// burn that spreads over her place.
#include <cmath>

#include "meshes_sets.h"
#include "pictures.h"
#include "rng.h"
#include "shapes.h"
#include "texture_lists.h"

namespace {

// The killer scenes draw these sets at scale 4 (and 5) with their feet
// moved up by 8 first, so feet at -2 stand on the yard's ground.
constexpr float feet = -2;

TextureSpec coat_texture(const std::string& name, Color a, Color b, uint32_t seed) {
    return plain_texture(name, cloth(a, b, seed));
}

TextureSpec skin_texture() { return plain_texture("skin", noisy({0.85f, 0.68f, 0.58f}, {0.75f, 0.56f, 0.48f}, 4, 301)); }

}  // namespace

// The standing figure, head bowed, 46 tall (184 in the yard).
std::vector<ListEntry> killself_meshes() {
    Pose pose;
    pose.head_tilt = 25;
    pose.arm_left = pose.arm_right = 3;
    Figure f = person(46, pose);
    f.clothes.transform(translate({0, feet, 0}));
    f.skin.transform(translate({0, feet, 0}));
    return {{"coat.geox", f.clothes}, {"skin.geox", f.skin}};
}

namespace {

void write_killself(const DataFolder& data) {
    write_mesh_set(data, "killself/", killself_meshes());
    write_texture_list(data, "killself/", "textures.ini",
                       {coat_texture("coat", {0.15f, 0.15f, 0.18f}, {0.3f, 0.28f, 0.3f}, 303), skin_texture()});
}

}  // namespace

// Three figures around (11, -51), where the group's shadow decal lies; the
// first raises a knife.
std::vector<ListEntry> killkiller_meshes() {
    const Vec3 at[3] = {{-1, feet, -51}, {25, feet, -45}, {11, feet, -66}};
    const float turn[3] = {0, -35, 20};
    std::vector<ListEntry> list;
    Mesh skin, knife;
    for (int i = 0; i < 3; ++i) {
        Pose pose;
        if (i == 0) pose.arm_right = 150, pose.elbow = 20;
        if (i == 2) pose.arm_left = pose.arm_right = 40, pose.elbow = 50;
        Figure f = person(45 + 2.0f * i, pose);
        Transform place = rotation({0, 1, 0}, turn[i]).then(translate(at[i]));
        f.clothes.transform(place);
        f.skin.transform(place);
        list.push_back({"killer_0" + std::to_string(i + 1) + ".geox", f.clothes});
        skin.append(f.skin);
        if (i == 0) {
            Vec3 grip = place.apply(f.hands[1]);
            knife.append(tube(grip + Vec3{0, -1.5f, 0}, grip + Vec3{0, 1, 0}, 0.5f, 0.5f, 6, {0.05f, 0, 0.1f, 1}));
            knife.append(tube(grip + Vec3{0, 1, 0}, grip + Vec3{0, 9, 1}, 0.7f, 0.05f, 4, {0.5f, 0, 0.5f, 1}));
        }
    }
    list.push_back({"skin.geox", skin});
    list.push_back({"knife.geox", knife});
    return list;
}

namespace {

void write_killkiller(const DataFolder& data) {
    write_mesh_set(data, "killkiller/", killkiller_meshes());
    write_texture_list(data, "killkiller/", "textures.ini",
                       {coat_texture("killer", {0.08f, 0.08f, 0.08f}, {0.35f, 0.05f, 0.05f}, 305), skin_texture(),
                        plain_texture("knife", noisy({0.3f, 0.2f, 0.1f}, {0.85f, 0.85f, 0.9f}, 2, 307))});
}

}  // namespace

// A body lying on its back, arms spread, centred on the origin, with a pool
// of blood beside its head, on a bier whose top is at body_rest: the fall
// sinks the legs into the yard and lands the body on it, killme stands the
// bier on the yard with the body laid out on top.
std::vector<ListEntry> killdead_meshes() {
    Pose pose;
    pose.spread_left = pose.spread_right = 50;
    pose.arm_left = pose.arm_right = 0;
    Figure f = person(45, pose);
    Transform lay = rotation({1, 0, 0}, -90).then(translate({0, 4 + body_rest, 22}));
    Mesh body = f.clothes;
    body.append(f.skin);
    body.transform(lay);
    Mesh blood = ellipsoid({9, 0.3f + body_rest, -24}, {9, 0.2f, 7}, 16);
    Mesh bier = box({-15, body_rest - 3, -27}, {15, body_rest, 27}, {0, 0, 1, 2});
    for (float x : {-12.0f, 12.0f})
        for (float z : {-24.0f, 24.0f}) bier.append(tube({x, 0, z}, {x, body_rest - 3, z}, 1.2f, 1.2f, 8, {0, 0, 0.2f, 1}));
    return {{"dead.geox", body}, {"blood.geox", blood}, {"bier.geox", bier}};
}

namespace {

void write_killdead(const DataFolder& data) {
    write_mesh_set(data, "killdead/", killdead_meshes());
    std::vector<TextureSpec> textures{coat_texture("dead", {0.7f, 0.72f, 0.78f}, {0.5f, 0.52f, 0.6f}, 309),
                                      plain_texture("blood", noisy({0.45f, 0.02f, 0.02f}, {0.25f, 0.0f, 0.0f}, 8, 311)),
                                      plain_texture("bier", planks({0.22f, 0.14f, 0.08f}, 5, 319))};
    textures[1].form = ImageForm::packed;
    write_texture_list(data, "killdead/", "textures.ini", textures);
}

// One texture serves the girl: her dress on the left half, skin on the right.
Mesh girl() {
    Pose pose;
    pose.hip = 90, pose.knee = 90;
    pose.arm_left = pose.arm_right = 25;
    pose.spread_left = pose.spread_right = 28;
    pose.elbow = 30;
    Figure f = person(7, pose);
    for (Vertex& v : f.clothes.vertices) v.u *= 0.25f;
    for (Vertex& v : f.skin.vertices) v.u = 0.75f, v.v = 0.5f;
    Mesh m = f.clothes;
    m.append(f.skin);
    m.transform(translate({0, 0.6f, 0}));
    return m;
}

// The swing hangs from the branch at 16.9 on two ropes; the scene swings it
// and the girl about the line through (0, 16.9, 0) along x.
Mesh swing() {
    Mesh m = box({-2.1f, 3.3f, -0.6f}, {2.1f, 3.6f, 0.6f});
    for (float x : {-1.8f, 1.8f}) m.append(tube({x, 16.9f, 0}, {x, 3.6f, 0}, 0.06f, 0.06f, 6, {0, 0, 0.2f, 1}));
    return m;
}

Mesh giorl_tree() {
    UvRect bark{0, 0, 0.5f, 1}, crown{0.5f, 0, 0.5f, 1};
    Mesh m = tube({-9, 0, -1}, {-9, 22, -1}, 0.9f, 0.5f, 10, bark);
    m.append(tube({-9, 16.4f, -0.8f}, {5, 17.3f, 0}, 0.45f, 0.25f, 8, bark));
    for (float yaw : {0.0f, 60.0f, 120.0f}) m.append(billboard({-6, 16, -1}, 26, 20, yaw, crown));
    m.append(billboard({2, 18, 1}, 12, 10, 40, crown));
    return m;
}

Image girl_picture() {
    // A deep red dress keeps her apart from the pale sky under the glow.
    Image dress = cloth({0.7f, 0.12f, 0.16f}, {0.45f, 0.06f, 0.1f}, 313);
    for (int y = 0; y < dress.height; ++y)
        for (int x = dress.width / 2; x < dress.width; ++x) dress.at(x, y) = {0.88f, 0.7f, 0.6f};
    return dress;
}

}  // namespace

std::vector<ListEntry> giorl_meshes() {
    return {{"swing.geox", swing()}, {"girl.geox", girl()}, {"tree.geox", giorl_tree()},
            {"ground.geox", ground_grid(-70, -70, 70, 70, 0, 1, 1, {0, 0, 6, 6})}};
}

namespace {

void write_giorl(const DataFolder& data) {
    write_mesh_set(data, "giorl/", giorl_meshes());
    Image alpha;
    Image crown = tree_atlas(false, 317, alpha);
    write_texture_list(data, "giorl/", "textures.ini",
                       {plain_texture("swing", planks({0.5f, 0.35f, 0.2f}, 3, 315)), plain_texture("girl", girl_picture()),
                        alpha_texture("tree", crown, alpha), plain_texture("ground", meadow_ground(false))});
}

// Charred patches on the ground and tongues of fire around the tree and the swing.
void write_burn(const DataFolder& data) {
    Rng rng(321);
    Mesh ash, fire;
    for (int i = 0; i < 6; ++i) {
        float x = float(rng.range(-14, 10)), z = float(rng.range(-10, 10)), r = float(rng.range(5, 10));
        // A grid, not two triangles: so near the ground, the merge would move
        // where the patch wins the depth test all over it.
        ash.append(ground_grid(x - r, z - r, x + r, z + r, 0.08f, 2, 2));
    }
    for (int i = 0; i < 14; ++i) {
        float x = float(rng.range(-16, 10)), z = float(rng.range(-10, 10)), h = float(rng.range(3, 8));
        float yaw = float(rng.range(0, 180));
        fire.append(billboard({x, 0, z}, h * 0.8f, h, yaw));
        fire.append(billboard({x, 0, z}, h * 0.8f, h, yaw + 90));
    }
    write_mesh_set(data, "burn/", {{"ash.geox", ash}, {"flames.geox", fire}});
    Image alpha;
    Image flame = flames(alpha);
    write_texture_list(data, "burn/", "textures.ini",
                       {plain_texture("ash", noisy({0.08f, 0.07f, 0.06f}, {0.3f, 0.25f, 0.2f}, 8, 323)),
                        alpha_texture("flames", flame, alpha, ImageForm::jpeg, ImageForm::packed)},
                       3);
}

}  // namespace

void write_figure_sets(const DataFolder& data) {
    write_killself(data);
    write_killkiller(data);
    write_killdead(data);
    write_giorl(data);
    write_burn(data);
}
