// Two small GL routines: a display list under its own matrix, and sphere-map
// texture coordinate generation.
#include "engine/tve_engine.h"

#include <GL/gl.h>

void engine_call_list(uint32_t list) {
    glPushMatrix();
        glCallList(list);
    glPopMatrix();
}

void engine_sphere_map(bool on) {
    if (on) {
        // The mode goes in as a float: 9218 is GL_SPHERE_MAP.
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, 9218);
        glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, 9218);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}
