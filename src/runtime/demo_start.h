// The start-up between context creation and the first frame, and the loader screen.
#pragma once

void demo_start();
void demo_loader_screen();
