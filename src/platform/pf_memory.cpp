// The process heap: allocator thresholds and heap pages faulted in at once.
#include "platform/pf_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

void heap_keep_freed_memory() {
    // The GL takes buffers of megabytes for each large draw (the leaf fields'
    // vertex arrays) and gives them back when the frame is done. With the
    // allocator's sliding defaults the freed top of the heap went back to the
    // system at the end of a frame and was faulted in anew in the next, which
    // cost more than the drawing; a fixed threshold keeps it in the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void heap_prefault(size_t bytes) {
    // Blocks below the mapping threshold come from the heap's top; what they
    // add to it is faulted in by one call, and freed they stay in the heap
    // under the trim threshold.
    constexpr size_t block = 1 << 20;
    constexpr uintptr_t page = 4096;
    std::vector<void*> blocks;
    blocks.reserve(bytes / block);
    const uintptr_t low = reinterpret_cast<uintptr_t>(sbrk(0));
    for (size_t n = 0; n < bytes; n += block) blocks.push_back(std::malloc(block));
    const uintptr_t high = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (low + page - 1) & ~(page - 1), to = high & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}
