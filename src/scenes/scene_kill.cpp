// Steps the four scenes of the killing share.
#include "scenes/scene_kill.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"

float kill_fold_camera(float p, const TCameraPath& first, long double f1, const TCameraPath& second,
                       long double f2) {
    if (p < 0.5f) {
        camera_path_sample(global_camera, first, static_cast<float>(f1 * p));
        return p;
    }
    // Each half replays the action, seen along a path of its own.
    const float folded = p - 0.5f;
    camera_path_sample(global_camera, second, static_cast<float>(f2 * folded));
    return folded;
}

void kill_discard_draws(int32_t n) {
    for (int32_t k = 0; k < n; ++k) globals_random();
}

TLeafField kill_five_kinds(int32_t leaves) {
    TLeafField field;
    field.kinds = 5;
    field.leaves = leaves;
    field.bracket = LeafBracket::none;
    return field;
}

void kill_killer_place() {
    glTranslatef(-240, 0, -230);
    glRotatef(210, 0, 1, 0);
    glTranslatef(0, 8, 0);
    glScalef(4, 4, 4);
}

void kill_killer_decal() {
    scene_shadow_decal(0.61f, true, DecalDepth::writes_off, [] {
        // The group's turn and scale, then the blot's own place under its feet.
        glTranslatef(-240, 0, -230);
        glRotatef(210, 0, 1, 0);
        glScalef(4, 4, 4);
        glTranslatef(11, 4.75f, -51);
        glScalef(8.75f, 8.75f, 8.75f);
    });
}
