#include "world/combat/HashRandom.h"

#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"

namespace {

// The value of one generator step from a seed, leaving the seed alone.
uint32_t StepValue(uint32_t seed) { return RandomStep(seed); }

}  // namespace

uint32_t HashRandom(uint32_t x, uint32_t y, uint32_t n) {
  KASSERT(n > 0);
  uint32_t r1 = StepValue(x * 47797u + y * 47809u);
  uint32_t a = r1 & 127u;
  uint32_t b = (r1 >> 8) & 127u;
  return StepValue(a * 47797u + b * 47809u) % n;
}

uint32_t TickRandom(uint32_t tick) { return StepValue(tick); }
