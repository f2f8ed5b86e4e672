// The sign scene: the yard is blurred in the middle of the frame and the sign
// drawn over it, both sharp and visible only around the middle of the window.
#include "scenes/scene_sign.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_textures.h"
#include "scenes/globaldata.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_yardflight.h"
#include "scenes/scene_math.h"

namespace {
TCameraPath sign_path;
}

void tscene_sign::load() { camera_path_load(sign_path, "data\\sign.camera"); }

void tscene_sign::draw(int32_t t) {
    const float p = yardflight_begin(*this, sign_path, 0.9L, t);
    const long double s = std::sin(pi * p);
    scene_mid_blur(static_cast<float>(s * s));
    scene_band_begin();

    // No colour of its own: the blur left (1, 1, 1, m), so the sign fades with m.
    texture_bind(texture_table, "prepare");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
        glTranslatef(0, -400, 4995);
        geox_draw_textured(mesh_sign);
    glPopMatrix();
    glDisable(GL_BLEND);

    scene_band_end();
    scene_brightness_quad(static_cast<float>(std::cos(pi * p / 2)));
    scene_cinema_frame();
    scene_end_glow(135, 0.75f);
}
