// The counting operator new of allocation_count.h. Every form is replaced, so
// that whatever allocates (the GL's compiler included, and under the address
// sanitizer too) takes from malloc what it gives to free.
#include "support/allocation_count.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// Replaces every global operator new and delete so that each C++ allocation goes to malloc or
// posix_memalign and each release goes to free. While counting is on, it also counts the calling
// thread's allocations between allocation_count_begin and allocation_count_end. Every form of new
// passes through counted_allocation, and the throwing forms turn a null result into
// std::bad_alloc. Both the flag and the count are thread_local, so other threads never add to a
// count. Allocations are skipped when a caller frame lies in a GL, driver or LLVM library.
thread_local bool counting_allocations = false;
thread_local int64_t allocations = 0;

// Skips frame 0, which is this function itself. Returns true as soon as any caller's shared object
// path contains one of the name fragments. Frames that dladdr cannot place, or that have no file
// name, are passed over.
bool inside_the_gl() {
    void* frames[64];
    const int n = backtrace(frames, 64);
    for (int i = 1; i < n; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const std::string_view lib = info.dli_fname;
        for (const char* gl : {"/dri/", "libLLVM", "libGL", "libgallium", "libglapi", "libEGL"})
            if (lib.find(gl) != std::string_view::npos) return true;
    }
    return false;
}

void* counted_allocation(std::size_t n, std::size_t align = 0) {
    if (counting_allocations) {
        counting_allocations = false;  // the walk must not count itself
        if (!inside_the_gl()) ++allocations;
        counting_allocations = true;
    }
    // A zero-byte request becomes one byte, so new still returns a distinct pointer. Alignments up
    // to max_align_t are already met by malloc.
    if (align <= alignof(std::max_align_t)) return std::malloc(n ? n : 1);
    void* p = nullptr;
    // A nonzero result from posix_memalign means failure, for example an alignment that is not a
    // power of two. The null then makes counted_or_throw throw.
    return posix_memalign(&p, align, n ? n : 1) == 0 ? p : nullptr;
}

void* counted_or_throw(std::size_t n, std::size_t align = 0) {
    if (void* p = counted_allocation(n, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void allocation_count_begin() {
    // The first walk loads what walking needs, before anything counts.
    static const bool walked = [] {
        void* frame[1];
        return backtrace(frame, 1) > 0;
    }();
    (void)walked;
    // The count is reset only after the warm-up walk, so nothing that walk allocated is counted.
    allocations = 0;
    counting_allocations = true;
}

int64_t allocation_count_end() {
    counting_allocations = false;
    return allocations;
}

void* operator new(std::size_t n) { return counted_or_throw(n); }
void* operator new[](std::size_t n) { return counted_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_allocation(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_allocation(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_or_throw(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_or_throw(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted_allocation(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted_allocation(n, std::size_t(a));
}
// Every delete form ignores its size and alignment arguments and calls free, which accepts memory
// from both malloc and posix_memalign.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
