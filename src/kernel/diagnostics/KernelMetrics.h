#pragma once
// The metrics seam: usage metrics and the error-log upload. Game code anywhere calls
// SendMetric and UploadErrorLog; the shell installs the sender, which sends nothing unless the
// player has agreed. With no sender installed (tools, tests) both do nothing.
#include <cstdint>

// The four ways a metric is recorded: "REP" replace, "ADD" add, "REG", "REL".
inline constexpr int32_t METRIC_SET_REP = 0;
inline constexpr int32_t METRIC_SET_ADD = 1;
inline constexpr int32_t METRIC_SET_REG = 2;
inline constexpr int32_t METRIC_SET_REL = 3;

class IMetricsSink {
 public:
  virtual ~IMetricsSink() = default;
  // `set` is one of the four above.
  virtual void SendMetric(const char* name, int32_t value, int32_t set) = 0;
  virtual void UploadErrorLog() = 0;
};

void SetMetricsSink(IMetricsSink* sink);
IMetricsSink* GetMetricsSink();

// The three letters of a set, null for any other value.
const char* MetricSetName(int32_t set);
// A set other than the four does nothing.
void SendMetric(const char* name, int32_t value, int32_t set);
void UploadErrorLog();
