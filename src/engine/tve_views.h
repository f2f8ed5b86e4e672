// The 2D bracket: pixel coordinates of the 640x480 screen, origin top-left,
// y downwards. Nothing is saved, so 3D drawing afterwards applies its camera again.
#pragma once

void view_begin_2d();
void view_end_2d();
