// The title scene draws no 3D: the picture fills the band between the bars and
// widens to the whole texture over the scene's window.
#include "scenes/scene_title.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_globals.h"
#include "engine/tve_textures.h"
#include "engine/tve_views.h"
#include "scenes/globaldata.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

void tscene_title::load() {}

void tscene_title::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera_apply(global_camera);

    // The inset shrinks from a tenth of the width to nothing: a slow zoom out.
    const float rest = 1 - p;
    const float b = rest / 10;
    const float c = static_cast<float>(static_cast<long double>(b) * 3 / 4);

    // No colour is set and blending is off: the picture shows as stored.
    view_begin_2d();
    texture_bind(texture_table, "title");
    glBegin(GL_QUADS);
        glTexCoord2d(b, c);
        glVertex2d(0, 60);
        glTexCoord2d(1 - static_cast<double>(b), c);
        glVertex2d(640, 60);
        glTexCoord2d(1 - static_cast<double>(b), 1 - static_cast<double>(c));
        glVertex2d(640, 420);
        glTexCoord2d(b, 1 - static_cast<double>(c));
        glVertex2d(0, 420);
    glEnd();

    scene_brightness_quad(static_cast<float>(0.6L * std::sin(pi * p)));
    scene_cinema_frame();
    scene_end_glow(135, 0.75f);
}
