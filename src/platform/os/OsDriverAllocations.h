#pragma once
// Marks a stretch of calls into the system's graphics driver. Mesa keeps a few bytes for good
// from context creation and the first draws, reachable only from its own module, which the GL
// libraries unload when the last display closes; the leak checker of sanitizer builds then
// takes them for ours. What the driver allocates inside such a stretch is not reported. In
// other builds the scope does nothing.
#if defined(SALIENT_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

struct [[maybe_unused]] OsDriverAllocations {
#if defined(SALIENT_SANITIZE)
  OsDriverAllocations() { __lsan_disable(); }
  ~OsDriverAllocations() { __lsan_enable(); }
#endif
};
