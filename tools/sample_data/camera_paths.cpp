// Camera paths made for their scenes. A scene samples its path only up to
// some fraction of it (0.88 of its progress and so on), so each flight is laid
// out over that fraction and the keys after it hold the last view; record 0 is
// never played and copies record 1.
#include "camera_paths.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh.h"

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
// and shows the flight at tau = t / used, held at tau = 1 beyond `used`.
void write_path(const DataFolder& data, const std::string& name, int records, float used, const Flight& flight) {
    std::vector<uint8_t> b;
    put_camera(b, flight(0));
    for (int k = 1; k < records; ++k) {
        float t = float(k - 1) / float(records - 2);
        put_camera(b, flight(std::min(1.0f, t / used)));
    }
    data.write(name, b);
}

// Height of the falling body of the killfall scene at folded progress p.
float body_height(float p) { return p <= 0.0625f ? (1 - p / 0.0625f) * 4000 - 300 : -300; }

void yard_paths(const DataFolder& d) {
    write_path(d, "smallfall.camera", 60, 0.83f, [](float t) {
        float e = ease(t);
        return Camera{55, lerp({1300, 2600, 200}, {1200, 350, -1500}, e), lerp({0, 2250, 1500}, {0, 1400, 600}, e)};
    });
    // The tower's front face is at z -290: the flight starts just in front of it.
    write_path(d, "sign.camera", 40, 0.9f, [](float t) {
        float e = ease(t);
        return Camera{50, lerp({0, 330, -240}, {60, 320, -90}, e), {0, 330, 600}};
    });
    write_path(d, "waterfilled.camera", 50, 0.9f, [](float t) {
        // Far enough back that the light ball (planes 5200 across) shows whole over the yard.
        return orbit({0, 1000, 0}, {0, 0, 0}, 2850, 2650, 900, 1300, 200, 290, t);
    });
    write_path(d, "cup.camera", 50, 0.9f, [](float t) {
        return orbit({0, 1935, -400}, {0, 0, -400}, 260, 180, 2010, 1960, 0, 150, t);
    });
    write_path(d, "cuptwo.camera", 50, 0.8f, [](float t) {
        return orbit({0, 1930, -400}, {0, 0, -400}, 150, 130, 1915, 1950, 200, 300, t);
    });
    write_path(d, "subself.camera", 50, 0.9f, [](float t) {
        return orbit({0, 95, 0}, {0, 0, 0}, 340, 250, 70, 160, -30, 60, t);
    });
}

void kill_paths(const DataFolder& d) {
    // Both groups in view: the killers at (-176, -31), the dead at (-100, 300).
    write_path(d, "killme1.camera", 50, 0.95f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({330, 270, 600}, {80, 210, 680}, e), {-140, 40, 130}};
    });
    // The figure and the whole arc of the falling leaves, which start at
    // (-47, 258, 195) and drift towards +x while they drop to -32.
    write_path(d, "killself1.camera", 50, 0.925f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({120, 170, 760}, {30, 140, 620}, e), {110, 120, 120}};
    });
    write_path(d, "killself2.camera", 50, 0.925f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({260, 20, 820}, {160, 40, 700}, e), {140, 150, 100}};
    });
    // The killfall halves play their paths up to 0.65 and 0.95 at 1.3 and 1.9
    // times the folded progress; the target follows the falling body down.
    // First half: from high up beside the fall, down over the burst.
    write_path(d, "killfall1.camera", 99, 0.65f, [](float t) {
        float p = t * 0.65f / 1.3f;
        return Camera{60, lerp({250, 2300, 400}, {1100, 1400, 1300}, ease(t)), {0, std::max(body_height(p) + 60, 20.0f), 0}};
    });
    // Second half: low on the ground, beyond the reach of the leaves (1800),
    // with a long lens.
    write_path(d, "killfall2.camera", 99, 0.95f, [](float t) {
        float p = t * 0.95f / 1.9f;
        return Camera{38, lerp({1500, 60, -1500}, {1700, 160, -1200}, ease(t)), {0, std::max(body_height(p) + 60, 120.0f), 0}};
    });
    write_path(d, "killthroat.camera", 50, 0.88f, [](float t) {
        float e = ease(t);
        return Camera{60, lerp({250, 160, 450}, {100, 120, 500}, e), {-176, 80, -31}};
    });
    // Only the eye of this path is used: the stream of leaves pours from high
    // up behind the killer group (seen from the killthroat camera), past its
    // back, down to the ground on its left, where it is widest.
    write_path(d, "throat.path", 80, 1.0f, [](float t) {
        Vec3 p0{-70, 900, -660}, p1{-300, 500, -500}, p2{-420, 200, -250}, p3{-740, 40, 80};
        float s = 1 - t;
        Vec3 eye = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
        return Camera{60, eye, eye + Vec3{0, 0, 1}};
    });
}

void meadow_paths(const DataFolder& d) {
    write_path(d, "season.camera", 60, 0.88f, [](float t) {
        static const std::vector<Vec3> eyes{{90, 10, 260}, {40, 20, 130}, {5, 28, 50}, {0, 30, 0},
                                            {0, 31, -60}, {-40, 30, -140}, {-100, 26, -190}, {-110, 26, -150}};
        static const std::vector<Vec3> targets{{0, 30, -80}, {0, 30, -100}, {0, 30, -120}, {0, 30, -160},
                                               {0, 30, -200}, {-120, 28, -250}, {-60, 28, -60}, {0, 30, 0}};
        return Camera{60, through(eyes, t), through(targets, t)};
    });
    write_path(d, "baken.camera", 50, 0.88f, [](float t) {
        return orbit({0, 115, 0}, {0, 0, 0}, 440, 360, 50, 170, 30, 230, t);
    });
    write_path(d, "subbaken.camera", 50, 0.9f, [](float t) {
        return orbit({0, 150, 0}, {0, 0, 0}, 170, 120, -10, 40, 0, 120, t);
    });
    write_path(d, "atom.camera", 50, 0.88f, [](float t) {
        return orbit({0, 250, 0}, {0, 0, 0}, 1000, 800, 60, 240, 0, 140, t);
    });
    write_path(d, "grass.camera", 60, 0.88f, [](float t) {
        float x = lerpf(-300, 300, t), z = 150 * std::sin(t * pi);
        float dx = 600, dz = 150 * pi * std::cos(t * pi);
        Vec3 dir = normalize({dx, 0, dz});
        Vec3 eye{x, -14 + 4 * std::sin(t * 6 * pi), z};
        return Camera{65, eye, eye + dir * 50 + Vec3{0, -3, 0}};
    });
    write_path(d, "dead.camera", 50, 0.85f, [](float t) {
        return orbit({0, -13, 0}, {0, 0, 0}, 45, 28, -16, -12, -40, 40, t);
    });
    write_path(d, "giorl.camera", 50, 0.95f, [](float t) {
        return orbit({0, 10, 0}, {0, 0, 0}, 32, 22, 7, 10, 25, 100, t);
    });
}

void object_paths(const DataFolder& d) {
    write_path(d, "sphere1.camera", 50, 0.822f, [](float t) {
        float a = t * 2 * pi * 0.9f, r = lerpf(58, 38, ease(t));
        return Camera{60, {r * std::cos(a), 10 + 15 * std::sin(2 * a), r * std::sin(a)}, {0, 0, 0}};
    });
    write_path(d, "stair.camera", 50, 0.95f, [](float t) {
        return orbit({0, 100, 0}, {0, 0, 0}, 330, 240, 330, -20, 0, 200, t);
    });
    write_path(d, "waterover.camera", 50, 0.4f, [](float t) {
        return orbit({0, -1, 0}, {0, 0, 0}, 35, 25, 22, 12, 0, 100, t, 55);
    });
    write_path(d, "waterunder.camera", 50, 0.4f, [](float t) {
        float e = ease(t);
        // Deep enough under the surface to see several leaves against the sky.
        Vec3 eye = around({0, 0, 0}, lerpf(12, 20, e), lerpf(-26, -20, e), lerpf(0, 90, e));
        Vec3 ahead = normalize(Vec3{-eye.x, 0, -eye.z});
        return Camera{60, eye, eye + ahead * 8 + Vec3{0, 30, 0}};
    });
}

}  // namespace

void write_camera_paths(const DataFolder& data) {
    yard_paths(data);
    kill_paths(data);
    meadow_paths(data);
    object_paths(data);
}
