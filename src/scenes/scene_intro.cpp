// The intro sub-scene: two caption lines that fade with sin(πp) while their
// letters spread apart. Its clock is the sub-time its container gives it.
#include "scenes/scene_intro.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

namespace {
// Made once, so that drawing a caption allocates nothing.
const std::string line_first = "my own";
const std::string line_second = "vornet of sellow";
}

void tscene_intro::load() {}

void tscene_intro::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera_apply(global_camera);

    const float fade = static_cast<float>(std::sin(pi * p));
    scene_caption(line_first, 320, 200, 30, 30, static_cast<float>(22 + 5.0L * p),
                  0.61f, 0.61f, 0.61f, fade);
    scene_caption(line_second, 320, 240, 42, 42, static_cast<float>(30.8L + 8.4L * p),
                  1, 1, 1, fade);
    scene_cinema_frame();
    scene_end_glow(135, 0.75f);
}
