#pragma once
// The metrics seam's recording sender: remembers what game code asked to send.
#include "kernel/diagnostics/KernelMetrics.h"

#include <string>
#include <vector>

namespace testsupport {

class CRecordingMetrics final : public IMetricsSink {
 public:
  void SendMetric(const char* name, int32_t value, int32_t set) override {
    sent.push_back(std::string(name) + "=" + std::to_string(value) + " " + MetricSetName(set));
  }
  void UploadErrorLog() override { ++uploads; }

  std::vector<std::string> sent;
  int uploads = 0;
};

// Installs a sender for the life of a scope.
class CMetricsSinkScope {
 public:
  explicit CMetricsSinkScope(IMetricsSink* sink) : mPrevious(GetMetricsSink()) { SetMetricsSink(sink); }
  ~CMetricsSinkScope() { SetMetricsSink(mPrevious); }
  CMetricsSinkScope(const CMetricsSinkScope&) = delete;
  CMetricsSinkScope& operator=(const CMetricsSinkScope&) = delete;

 private:
  IMetricsSink* mPrevious;
};

}  // namespace testsupport
