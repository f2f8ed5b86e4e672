// The process heap: allocator thresholds that keep freed memory for reuse, and
// heap pages faulted in ahead of use.
#pragma once

#include <cstddef>

// Large blocks stay in the heap instead of being mapped, and a freed heap top
// stays instead of going back to the system at the end of every frame.
void heap_keep_freed_memory();

// Takes about `bytes` from the heap and gives them back, faulting in what that
// adds to the heap with one call, far cheaper than a fault per page; the
// memory stays in the heap for later use.
void heap_prefault(size_t bytes);
