// Shared by the platform files that talk to SDL's video side: its one lazy start.
#pragma once

// Starts SDL's video and event subsystems on first use; false when no video
// driver can start, and when SDL, not asked for a driver, could only pick one
// that shows nothing (no display). Later calls retry after a failure to start;
// the lack of a display stands.
bool pf_sdl_video_init();
