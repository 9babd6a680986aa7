/*
 * Passes metrics and log uploads to one process-wide sink and drops them while none is set; the
 * sink is not owned here.
 */
#include "kernel/diagnostics/KernelMetrics.h"

namespace {

IMetricsSink* gMetricsSink = nullptr;

}  // namespace

void SetMetricsSink(IMetricsSink* sink) { gMetricsSink = sink; }
IMetricsSink* GetMetricsSink() { return gMetricsSink; }

const char* MetricSetName(int32_t set) {
  // Indexed by the set's value, so the order must follow the METRIC_SET constants.
  static const char* const kNames[] = {"REP", "ADD", "REG", "REL"};
  return set >= METRIC_SET_REP && set <= METRIC_SET_REL ? kNames[set] : nullptr;
}

void SendMetric(const char* name, int32_t value, int32_t set) {
  if (gMetricsSink && name && MetricSetName(set)) gMetricsSink->SendMetric(name, value, set);
}

void UploadErrorLog() {
  if (gMetricsSink) gMetricsSink->UploadErrorLog();
}
