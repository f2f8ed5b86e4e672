// The windowed deliverable: a 640x480 client area on the desktop.
#include "runtime/demo_main.h"

int main() { return demo_program(false); }
