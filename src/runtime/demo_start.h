// The start-up between context creation and the first frame, and the loader screen.
#pragma once

void demo_start();
void demo_loader_screen();

// Called right after each loader screen's buffer swap when set; the frame
// renderer uses it to capture the presented loader picture. The show leaves it null.
extern void (*demo_loader_screen_hook)();
