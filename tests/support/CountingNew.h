#pragma once
// Replaces the program's operator new and delete with ones that count every allocation and
// the bytes held, for tests and benchmarks that check a hot path never touches the heap or that
// a reader's cost stays within a bound. Include it in exactly one source file of the program:
// it defines the replacement operators.
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace testsupport {

inline std::atomic<unsigned long> gHeapAllocations{0};
inline std::atomic<std::size_t> gHeapBytes{0};
inline std::atomic<std::size_t> gHeapPeak{0};

// Every allocation of the program so far.
inline unsigned long HeapAllocations() { return gHeapAllocations.load(std::memory_order_relaxed); }

// The most bytes operator new held at once from the watch's making on, above what it held
// then: what the work in between cost at its height. One watch at a time.
class CHeapPeakWatch {
 public:
  CHeapPeakWatch() : mHeld(gHeapBytes.load(std::memory_order_relaxed)) { gHeapPeak.store(mHeld, std::memory_order_relaxed); }
  std::size_t Peak() const {
    const std::size_t peak = gHeapPeak.load(std::memory_order_relaxed);
    return peak > mHeld ? peak - mHeld : 0;
  }

 private:
  std::size_t mHeld;
};

inline void* CountedAllocation(void* p) {
  if (!p) return p;
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t held = gHeapBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = gHeapPeak.load(std::memory_order_relaxed);
  while (held > peak && !gHeapPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  return p;
}

inline void CountedFree(void* p) {
  if (!p) return;
  gHeapBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace testsupport

// Not inlined, so that the compiler never pairs malloc() and free() with operator new and delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (void* p = testsupport::CountedAllocation(std::malloc(size ? size : 1))) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return testsupport::CountedAllocation(std::malloc(size ? size : 1));
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { testsupport::CountedFree(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { testsupport::CountedFree(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { testsupport::CountedFree(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { testsupport::CountedFree(p); }
