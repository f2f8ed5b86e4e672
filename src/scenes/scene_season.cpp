// The season scene: the first meadow fills the frame, a black window frame and
// an invisible pane keep their depth, and the other meadow is drawn around them.
#include "scenes/scene_season.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "engine/tve_camera.h"
#include "engine/tve_geox.h"
#include "engine/tve_globals.h"
#include "scenes/globaldata.h"
#include "scenes/scene_meadow.h"
#include "scenes/scene_overlays.h"
#include "scenes/scene_math.h"

TMeadow season_meadow;

namespace {

TCameraPath season_path;

// Made once, so that drawing a caption allocates nothing.
const std::string line_redrum = "redrum";
const std::string line_side = "side";

void draw_window_frame() {
    // Black over whatever texture the meadow left bound; it writes its depth.
    glColor4f(0, 0, 0, 1);
    glPushMatrix();
        glTranslatef(0, -24, 0);
        glScalef(0.5f, 0.5f, 0.5f);
        geox_draw_textured(meshset_seasonwindow.meshes[0]);
    glPopMatrix();
}

void draw_pane_depth() {
    // (ZERO, ONE) keeps every colour; only the pane's depth is written.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glPushMatrix();
        glTranslatef(0, -24, 0);
        glScalef(0.51f, 0.51f, 0.51f);
        geox_draw(mesh_seasoncut);
    glPopMatrix();
    glDisable(GL_BLEND);
}

}  // namespace

void season_load_draws() { scene_meadow_layout(season_meadow); }

void tscene_season::load() {
    season_load_draws();
    scene_meadow_build_lists(season_meadow);
    camera_path_load(season_path, "data\\season.camera");
}

void tscene_season::draw(int32_t t) {
    const float p = scene_progress(*this, t);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_band_begin();
    camera_path_sample(global_camera, season_path, static_cast<float>(0.88L * p));
    camera_apply(global_camera);
    glEnable(GL_DEPTH_TEST);
    scene_meadow_fog(500);

    // The eye on z >= 0 sees the colour meadow through the pane.
    const bool colour_side = global_camera.position.z >= 0;
    const MeadowVariant inside = colour_side ? MeadowVariant::colour : MeadowVariant::black_and_white;
    const MeadowVariant outside = colour_side ? MeadowVariant::black_and_white : MeadowVariant::colour;

    glColor4f(1, 1, 1, 1);
    scene_meadow_draw(season_meadow, inside);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_window_frame();
    draw_pane_depth();
    glColor4f(1, 1, 1, 1);
    scene_meadow_draw(season_meadow, outside);

    scene_band_end();
    scene_caption(line_redrum, 160, 220, 50, 50, 40, 0, 0, 0, 1);
    scene_caption(line_side, 160, 260, 50, 50, 40, 0, 0, 0, 1);
    scene_cinema_frame();
    scene_brightness_quad(static_cast<float>(0.65L * std::sqrt(std::sin(pi * p))));
    scene_end_glow(135, 0.75f);
}
