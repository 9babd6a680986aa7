#pragma once
// The clock seam: milliseconds since the program started and the length of the frame being
// run. The battle's first synchronised seed is read from it; tests fix it.
#include <cstdint>

class CBattleClock {
 public:
  virtual ~CBattleClock() = default;
  virtual std::uint32_t GetTimeMs() = 0;
  virtual std::uint32_t GetFrameTimeMs() = 0;
};
