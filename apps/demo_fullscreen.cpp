// The full-screen deliverable: switches the display to 640x480 at 32 bits.
#include "runtime/demo_main.h"

int main() { return demo_program(true); }
