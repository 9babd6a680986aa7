#pragma once
// Replaces the program's operator new and delete with ones that count every allocation, for
// tests and benchmarks that check a hot path never touches the heap. Include it in exactly one
// source file of the program: it defines the replacement operators.
#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<unsigned long> gHeapAllocations{0};

// Every allocation of the program so far.
inline unsigned long HeapAllocations() { return gHeapAllocations.load(std::memory_order_relaxed); }

}  // namespace testsupport

// Not inlined, so that the compiler never pairs malloc() and free() with operator new and delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
  testsupport::gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  testsupport::gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
