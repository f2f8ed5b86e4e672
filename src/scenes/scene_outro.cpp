// The closing credits. The frame past 80 % of the window marks Escape as held;
// the main loop presents that frame and then ends the show.
#include "scenes/scene_outro.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "common/mediadata.h"
#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/scene_math.h"
#include "scenes/scene_overlays.h"

namespace {
// Made once, so that drawing a caption allocates nothing.
const std::string line_name = "tamvel";
const std::string line_title = "my own vornet of sellow";
const std::string line_party = "first presented at hv11 by";
const std::string line_authors = "pelmo / dusvet";
}

void tscene_outro::load() {}

void tscene_outro::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera_apply(global_camera);

    const long double c = std::cos(p * pi / 2);
    const auto f = [](long double v) { return static_cast<float>(v); };
    scene_caption(line_name, 320, 240, 80, 80, f(65 + 17.0L * p), 1, 1, 1, f(c));
    scene_caption(line_title, 320, 170, 20, 20, f(15 + 3.0L * p), 1, 1, 1, f(0.5L * c));
    scene_caption(line_party, 320, 190, 20, 20, f(15 + 3.0L * p), 1, 1, 1,
                  f(0.5L * c));
    scene_caption(line_authors, 320, 300, 30, 30, f(22 + 8.0L * p), 1, 1, 1, f(0.75L * c));

    // The captions come out of the white during the first half.
    if (p < 0.5f) scene_whiteout_quad(f(std::sqrt(std::sqrt(std::sin(pi * p)))));

    const float m = f(1 - (p + std::sqrt(static_cast<long double>(p))) / 2);
    scene_mid_blur(m);
    scene_cinema_frame();
    scene_end_glow(135, 0.75f);

    if (p > 0.8L) key_states[VK_ESCAPE] = -1;
}
