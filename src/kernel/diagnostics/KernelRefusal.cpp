/*
 * Turns a fatal report into a private exception, which KernelReadRefusing catches and returns as
 * false with the reason.
 */
#include "kernel/diagnostics/KernelRefusal.h"

#include "kernel/diagnostics/KernelReport.h"

namespace {

// A depth, not a flag: when a nested read ends, the outer one is still refusing.
thread_local int tRefusingDepth = 0;

struct TKernelRefusal {
  std::string reason;
};

}  // namespace

bool KernelIsRefusing() { return tRefusingDepth > 0; }

void KernelRefuse(const char* message) {
  KernelWarning("Refused: %s", message ? message : "");
  throw TKernelRefusal{message ? message : ""};
}

bool KernelReadRefusing(const std::function<void()>& read, std::string& reason) {
  ++tRefusingDepth;
  try {
    read();
  } catch (const TKernelRefusal& refusal) {
    --tRefusingDepth;
    reason = refusal.reason;
    return false;
  } catch (...) {
    // Other exceptions pass on, but the depth must drop first.
    --tRefusingDepth;
    throw;
  }
  --tRefusingDepth;
  return true;
}
