#pragma once
// The clock seam: milliseconds since start (32 bits, differences taken wrap-safe) and the
// sleep of the frame limiter.
#include <cstdint>

class CUIClock {
 public:
  virtual ~CUIClock() = default;
  virtual uint32_t GetTimeMs() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
