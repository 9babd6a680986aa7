#pragma once
// The metrics seam: usage metrics and the error-log upload. Nothing leaves the machine unless
// the player agreed; the seam's implementation keeps that rule.
#include <cstdint>

class CBattleMetrics {
 public:
  virtual ~CBattleMetrics() = default;
  virtual void SendMetric(const char* name, std::int32_t value, std::int32_t flag) = 0;
  virtual void UploadErrorLog() = 0;
};
