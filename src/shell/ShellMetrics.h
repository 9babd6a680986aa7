#pragma once
// The sender behind the metrics seam (kernel/diagnostics/KernelMetrics.h). It sends only when the player
// has agreed (the ShareUsage option, off by default) and the product configuration names the
// servers, only over HTTPS, and never with a password or other secret: the service knows the
// game by its product tag alone. The error log goes with the home folder written as "~" and
// at most its last ERROR_LOG_UPLOAD_LIMIT bytes.
#include "kernel/diagnostics/KernelMetrics.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t ERROR_LOG_UPLOAD_LIMIT = 65536;
inline constexpr int32_t ERROR_LOG_REQUESTER = 13072;

class CShellMetrics final : public IMetricsSink {
 public:
  void SendMetric(const char* name, int32_t value, int32_t set) override;
  void UploadErrorLog() override;

  // The address a metric is sent to; "" when nothing may be sent.
  static std::string MetricUrl(const char* name, int32_t value, int32_t set);
  // The log's bytes as they are sent: home folder as "~", cut to the limit from the end.
  static std::string PrepareErrorLog(const std::string& log, const std::string& home);
};

// Whether the player agreed to share usage data.
bool ShellMayShareUsage();
