// Shared by the platform files that talk to SDL's video side: its one lazy start.
#pragma once

// Starts SDL's video and event subsystems on first use; false when no video
// driver can start (no display). Later calls retry while it has not started.
bool pf_sdl_video_init();
