// Counts every allocation of a benchmark program twice: C++ allocations
// (operator new: ours, the host's and the modules') and every allocation of
// the program, C included (the C library's own, the loader's, Cairo's), by
// replacing malloc and its kin. Include it in exactly one source file of
// the program, and not together with allocation_counter.h.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace bench {

inline std::atomic<long> heapAllocationCount{0};  // malloc and its kin
inline std::atomic<long> newAllocationCount{0};   // operator new

inline long heapAllocations() { return heapAllocationCount.load(std::memory_order_relaxed); }
inline long newAllocations() { return newAllocationCount.load(std::memory_order_relaxed); }

}  // namespace bench

// The C library's own allocator under its internal names; every other
// library of the program reaches ours first.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    bench::heapAllocationCount.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12;  // ENOMEM
}
void free(void* p) { __libc_free(p); }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    bench::newAllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
#pragma GCC diagnostic pop
