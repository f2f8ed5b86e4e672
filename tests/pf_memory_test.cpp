// The heap faulted in ahead of use.
#include "platform/pf_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

// The heap grown by a prefault must be resident when the call returns, and
// stay in the heap once freed, or the page faults come back one by one.
TEST(HeapTest, PrefaultLeavesTheHeapsNewPagesResident) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not take memory from the heap";
#else
    heap_keep_freed_memory();
    const uintptr_t page = 4096;
    const uintptr_t low = (reinterpret_cast<uintptr_t>(sbrk(0)) + page - 1) & ~(page - 1);
    heap_prefault(64u << 20);
    const uintptr_t high = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(page - 1);
    ASSERT_GE(high - low, 32u << 20) << "the heap did not grow";
    std::vector<unsigned char> resident((high - low) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(low), high - low, resident.data()), 0);
    size_t absent = 0;
    for (unsigned char r : resident) absent += !(r & 1);
    EXPECT_EQ(absent, 0u) << "of " << resident.size() << " pages";
#endif
}

}  // namespace
