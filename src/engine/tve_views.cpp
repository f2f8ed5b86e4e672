// The 2D bracket: an orthographic projection over the 640x480 screen with the
// origin at the top-left corner. Nothing is pushed, so nothing needs restoring.
#include "engine/tve_views.h"

#include <GL/gl.h>

#include "engine/tve_globals.h"

void view_begin_2d() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, screen_width, screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Leaves the 2D matrices in force; it only makes the modelview stack current.
void view_end_2d() {
    glMatrixMode(GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
}
