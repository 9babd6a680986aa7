#pragma once
// Marks a stretch of calls into the system's graphics driver. Mesa keeps a few bytes for good
// from context creation and the first draws, reachable only from its own module, which the GL
// libraries unload when the last display closes; the leak checker of sanitizer builds then
// takes them for ours. What the driver allocates inside such a stretch is not reported. In
// other builds the scope does nothing.
// Only AddressSanitizer builds have the leak checker (the thread sanitizer's have none).
#if defined(__SANITIZE_ADDRESS__)
#define OS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OS_LEAK_CHECKER 1
#endif
#endif

#if defined(OS_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

struct [[maybe_unused]] OsDriverAllocations {
#if defined(OS_LEAK_CHECKER)
  OsDriverAllocations() { __lsan_disable(); }
  ~OsDriverAllocations() { __lsan_enable(); }
#endif
};
