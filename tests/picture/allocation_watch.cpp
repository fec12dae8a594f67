// Replaces the global operator new and delete of the test program with
// versions that note the largest request while watching is on. Kept in its
// own file so the compiler never sees the replacements inlined together.
#include "tests/picture/allocation_watch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void* Allocate(size_t size) {
    if (watching && size > largest) largest = size;
    return std::malloc(size ? size : 1);
}

}  // namespace

void StartWatchingAllocations() {
    largest = 0;
    watching = true;
}

size_t StopWatchingAllocations() {
    watching = false;
    return largest;
}

void* operator new(size_t size) {
    void* memory = Allocate(size);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void* operator new[](size_t size) { return operator new(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete[](void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, size_t) noexcept { std::free(memory); }

void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
