// Camera paths made for their scenes. A scene samples its path only up to
// some fraction of it (0.88 of its progress and so on), so each flight is laid
// out over that fraction and the keys after it hold the last view; record 0 is
// never played and copies record 1.
#include "camera_paths.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "clearance.h"
#include "mesh.h"
#include "meshes_sets.h"
#include "scene_places.h"

namespace {

constexpr float pi = 3.14159265358979f;

struct Camera {
    float fov = 60;
    Vec3 eye, target;
    Vec3 up{0, 1, 0};
};

using Flight = std::function<Camera(float tau)>;

float ease(float t) { return t * t * (3 - 2 * t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// A smooth curve through the points, evenly spread over tau in [0, 1].
Vec3 through(const std::vector<Vec3>& p, float tau) {
    float x = std::clamp(tau, 0.0f, 1.0f) * float(p.size() - 1);
    int i = std::min(int(x), int(p.size()) - 2);
    float t = x - i;
    Vec3 p0 = p[std::max(i - 1, 0)], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, int(p.size()) - 1)];
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// An eye circling `centre` at radius r and height h, at `degrees` from +z towards +x.
Vec3 around(Vec3 centre, float r, float h, float degrees) {
    float a = degrees * pi / 180;
    return {centre.x + r * std::sin(a), h, centre.z + r * std::cos(a)};
}

Camera orbit(Vec3 look, Vec3 centre, float r0, float r1, float h0, float h1, float a0, float a1, float tau,
             float fov = 60) {
    float e = ease(tau);
    return {fov, around(centre, lerpf(r0, r1, e), lerpf(h0, h1, e), lerpf(a0, a1, e)), look};
}

void put_camera(std::vector<uint8_t>& b, const Camera& c) {
    put_f32(b, c.fov);
    for (Vec3 v : {c.eye, c.target, c.up}) put_f32(b, v.x), put_f32(b, v.y), put_f32(b, v.z);
}

// `records` records; record k (k >= 1) is reached at t = (k - 1) / (records - 2)
// and shows the flight at tau = t / used, held at tau = 1 beyond `used`. The
// path is written only when its eye keeps clear as the show plays it.
// Every path that comes too near, so that one run names them all.
std::vector<std::string> too_near;

void write_path(const DataFolder& data, const std::string& name, int records, float used, const Flight& flight,
                const Clearance& clear) {
    std::vector<Camera> cameras{flight(0)};
    for (int k = 1; k < records; ++k) {
        float t = float(k - 1) / float(records - 2);
        cameras.push_back(flight(std::min(1.0f, t / used)));
    }
    std::vector<Vec3> eyes;
    std::vector<uint8_t> b;
    for (const Camera& c : cameras) eyes.push_back(c.eye), put_camera(b, c);
    try {
        check_clearance(name, eyes, used, clear);
    } catch (const std::runtime_error& e) {
        too_near.push_back(e.what());
        return;
    }
    data.write(name, b);
}

// What the killfall camera looks at: the body while it falls (it lies at
// body_rest in its set), then the middle of the burst round it.
Vec3 fall_target(float p) { return {0, std::max(falling_body_height(p) + 5 * body_rest, 0.0f) + 30, 0}; }

// What a scene's camera flies past and the room it keeps from all of it.
Clearance clear_of(float least, std::initializer_list<std::vector<Solid>> parts) {
    Clearance c;
    c.least = least;
    for (const std::vector<Solid>& part : parts) append(c.solids, part);
    return c;
}

// The killfall paths at t are played at folded progress t / rate.
Clearance clear_of_fall(float least, float rate) {
    Clearance c = clear_of(least, {yard_solids()});
    c.moving = [rate](float t, std::vector<Solid>& moving) {
        moving = falling_body(t / rate);
        add_burst_leaves(t / rate, moving);
    };
    return c;
}

// The leaves pour down to the ground at the stream's end: only its course
// above the ground is held clear.
std::vector<Solid> yard_above_ground() {
    std::vector<Solid> yard = yard_solids(), above;
    for (Solid& s : yard)
        if (s.name != "yard ground.geox") above.push_back(std::move(s));
    return above;
}

void yard_paths(const DataFolder& d) {
    write_path(d, "smallfall.camera", 60, 0.83f, [](float t) {
        float e = ease(t);
        return Camera{55, lerp({1300, 2600, 200}, {1200, 350, -1500}, e), lerp({0, 2250, 1500}, {0, 1400, 600}, e)};
    }, clear_of(100, {yard_solids()}));
    // The tower's front face is at z -290: the flight starts just in front of it.
    write_path(d, "sign.camera", 40, 0.9f, [](float t) {
        float e = ease(t);
        return Camera{50, lerp({0, 330, -240}, {60, 320, -90}, e), {0, 330, 600}};
    }, clear_of(40, {yard_solids(), sign_before_yard()}));
    write_path(d, "waterfilled.camera", 50, 0.9f, [](float t) {
        // Far enough back that the light ball (planes 5200 across) shows whole
        // over the yard, and above the roofs (the third house's ridge is at 1200).
        return orbit({0, 1000, 0}, {0, 0, 0}, 2850, 2650, 1450, 1650, 200, 290, t);
    }, clear_of(60, {yard_solids(), {light_ball({0, 1100, 0}, 260)}}));
    write_path(d, "cup.camera", 50, 0.9f, [](float t) {
        return orbit({0, 1935, -400}, {0, 0, -400}, 260, 180, 2010, 1960, 0, 150, t);
    }, clear_of(40, {yard_solids(), cups_on_tower()}));
    write_path(d, "cuptwo.camera", 50, 0.8f, [](float t) {
        return orbit({0, 1925, -400}, {0, 0, -400}, 160, 140, 1950, 1975, 200, 300, t);
    }, clear_of(25, {yard_solids(), cups_on_tower()}));
    write_path(d, "subself.camera", 50, 0.9f, [](float t) {
        return orbit({0, 95, 0}, {0, 0, 0}, 340, 250, 70, 160, -30, 60, t);
    }, clear_of(30, {yard_solids(), subself_figure()}));
}

void kill_paths(const DataFolder& d) {
    // Both groups in view: the killers at (-176, -31), the dead at (-100, 300)
    // laid out on the bier's top at 240, seen from above it.
    write_path(d, "killme1.camera", 50, 0.95f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({360, 560, 640}, {110, 500, 720}, e), {-140, 90, 140}};
    }, clear_of(60, {yard_solids(), killer_group(), dead_group()}));
    // The figure and the whole arc of the falling leaves, which start at
    // (-47, 258, 195) and drift towards +x while they drop to -32.
    write_path(d, "killself1.camera", 50, 0.925f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({120, 170, 760}, {30, 140, 620}, e), {110, 120, 120}};
    }, clear_of(40, {yard_solids(), killself_figure()}));
    write_path(d, "killself2.camera", 50, 0.925f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({260, 20, 820}, {160, 40, 700}, e), {140, 150, 100}};
    }, clear_of(40, {yard_solids(), killself_figure()}));
    // The killfall halves play their paths up to 0.65 and 0.95 at 1.3 and 1.9
    // times the folded progress, so the body lands at an eighth of both. The
    // leaves then burst out to 1800 and up to 610 round it: the camera keeps
    // above them or beyond them.
    // First half: dropping with the body, looking down past it at the yard,
    // then circling above the burst, off the tower.
    write_path(d, "killfall1.camera", 99, 0.65f, [](float t) {
        const float p = t * 0.65f / 1.3f;
        const Vec3 body = fall_target(p);
        if (p <= 0.0625f) return Camera{60, body + lerp({450, 450, 600}, {280, 780, 360}, ease(p / 0.0625f)), body};
        const float s = (p - 0.0625f) / (0.5f - 0.0625f);
        return orbit(body, {0, 0, 0}, 456, 420, 780, 820, 37.9f, 110, s);
    }, clear_of_fall(100, 1.3f));
    // Second half: from the other side, dropping with it lower down, then
    // drawing back above the burst with the tower beyond the body.
    write_path(d, "killfall2.camera", 99, 0.95f, [](float t) {
        const float p = t * 0.95f / 1.9f;
        const Vec3 body = fall_target(p);
        if (p <= 0.0625f) return Camera{60, body + lerp({-500, 300, 650}, {-300, 760, 330}, ease(p / 0.0625f)), body};
        const float s = (p - 0.0625f) / (0.5f - 0.0625f);
        return orbit(body, {0, 0, 0}, 446, 480, 760, 720, -42.3f, -10, s);
    }, clear_of_fall(100, 1.9f));
    write_path(d, "killthroat.camera", 50, 0.88f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({250, 160, 450}, {100, 120, 500}, e), {-176, 80, -31}};
    }, clear_of(40, {yard_solids(), killer_group()}));
    // Only the eye of this path is used: the stream of leaves pours from high
    // up behind the killer group (seen from the killthroat camera), past its
    // back, down to the ground on its left, where it is widest.
    write_path(d, "throat.path", 80, 1.0f, [](float t) {
        Vec3 p0{-70, 900, -660}, p1{-300, 500, -500}, p2{-420, 200, -250}, p3{-740, 40, 80};
        float s = 1 - t;
        Vec3 eye = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
        return Camera{60, eye, eye + Vec3{0, 0, 1}};
    }, clear_of(30, {yard_above_ground(), killer_group()}));
}

void meadow_paths(const DataFolder& d) {
    // In at the meadow's gap between the trees near the middle, through the
    // window at (0, 30, 0) and out between the trees beyond it.
    write_path(d, "season.camera", 60, 0.88f, [](float t) {
        static const std::vector<Vec3> eyes{{0, 14, 280}, {0, 20, 170}, {0, 26, 80}, {0, 30, 0},
                                            {0, 31, -60}, {-5, 30, -140}, {10, 28, -210}, {20, 28, -250}};
        static const std::vector<Vec3> targets{{0, 30, -80}, {0, 30, -100}, {0, 30, -120}, {0, 30, -160},
                                               {0, 30, -200}, {-60, 28, -260}, {60, 28, -300}, {40, 28, -400}};
        return Camera{60, through(eyes, t), through(targets, t)};
    }, clear_of(5, {meadow_solids(show_meadows().season, 50, {true, true, 30}), season_window()}));
    write_path(d, "baken.camera", 50, 0.88f, [](float t) {
        return orbit({0, 115, 0}, {0, 0, 0}, 440, 360, 50, 170, 30, 230, t);
    }, clear_of(10, {meadow_solids(show_meadows().baken, 50, {true, true, 30}), beacon()}));
    write_path(d, "subbaken.camera", 50, 0.9f, [](float t) {
        return orbit({0, 150, 0}, {0, 0, 0}, 170, 120, -10, 40, 0, 120, t);
    }, clear_of(10, {sky_dome(50), beacon()}));
    write_path(d, "atom.camera", 50, 0.88f, [](float t) {
        return orbit({0, 250, 0}, {0, 0, 0}, 1000, 800, 60, 240, 0, 140, t);
    }, clear_of(10, {meadow_solids(show_meadows().atom, 150, {true, true, 30})}));
    // Trees stand 50 and more off both axes: the flight runs down the gap
    // along z, low in the grass, under the crowns that reach into the gap.
    write_path(d, "grass.camera", 60, 0.88f, [](float t) {
        float z = lerpf(300, -300, t), x = 12 * std::sin(t * 2 * pi);
        float dz = -600, dx = 24 * pi * std::cos(t * 2 * pi);
        Vec3 dir = normalize({dx, 0, dz});
        Vec3 eye{x, -14 + 4 * std::sin(t * 6 * pi), z};
        return Camera{65, eye, eye + dir * 50 + Vec3{0, -3, 0}};
    }, clear_of(3, {meadow_solids(show_meadows().grass, 50, {true, false, 15})}));
    write_path(d, "dead.camera", 50, 0.85f, [](float t) {
        return orbit({0, -13, 0}, {0, 0, 0}, 45, 28, -16, -12, -40, 40, t);
    }, clear_of(3, {meadow_solids(show_meadows().greet, 50, {false, false, 0}), greet_figure()}));
    write_path(d, "giorl.camera", 50, 0.95f, [](float t) {
        return orbit({0, 10, 0}, {0, 0, 0}, 32, 22, 7, 10, 25, 100, t);
    }, clear_of(3, {giorl_set()}));
}

void object_paths(const DataFolder& d) {
    write_path(d, "sphere1.camera", 50, 0.822f, [](float t) {
        float a = t * 2 * pi * 0.9f, r = lerpf(58, 38, ease(t));
        return Camera{60, {r * std::cos(a), 10 + 15 * std::sin(2 * a), r * std::sin(a)}, {0, 0, 0}};
    }, clear_of(5, {glyph_sphere(), {light_ball({0, 0, 0}, 10)}}));
    write_path(d, "stair.camera", 50, 0.95f, [](float t) {
        return orbit({0, 100, 0}, {0, 0, 0}, 330, 240, 330, -20, 0, 200, t);
    }, clear_of(20, {stair_set(), {light_ball({0, 300, 0}, 70)}}));
    write_path(d, "waterover.camera", 50, 0.4f, [](float t) {
        return orbit({0, -1, 0}, {0, 0, 0}, 35, 25, 22, 12, 0, 100, t, 55);
    }, clear_of(3, {pond_surface()}));
    write_path(d, "waterunder.camera", 50, 0.4f, [](float t) {
        float e = ease(t);
        // Deep enough under the surface to see several leaves against the sky.
        Vec3 eye = around({0, 0, 0}, lerpf(12, 20, e), lerpf(-26, -20, e), lerpf(0, 90, e));
        Vec3 ahead = normalize(Vec3{-eye.x, 0, -eye.z});
        return Camera{60, eye, eye + ahead * 8 + Vec3{0, 30, 0}};
    }, clear_of(3, {pond_surface()}));
}

}  // namespace

void write_camera_paths(const DataFolder& data) {
    too_near.clear();
    yard_paths(data);
    kill_paths(data);
    meadow_paths(data);
    object_paths(data);
    if (too_near.empty()) return;
    std::string all = "camera paths too near what they fly past:";
    for (const std::string& line : too_near) all += "\n  " + line;
    throw std::runtime_error(all);
}
