// Counts the C++ allocations of one thread, for the tests that hold a frame or
// a field to allocating nothing. Linking it replaces the global operator new.
#pragma once

#include <cstdint>

// Starts counting the allocations of the calling thread from zero; those made
// inside the GL (llvmpipe compiles its programs with LLVM, in C++) don't count.
void allocation_count_begin();
// Stops counting and gives the allocations counted since the begin.
int64_t allocation_count_end();
