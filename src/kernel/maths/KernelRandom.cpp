/*
 * Draws step one process-wide seed without a lock, so every caller shares one sequence.
 */
#include "kernel/maths/KernelRandom.h"

namespace {

uint32_t gRandomSeed = 0;

}  // namespace

int32_t RandomNumber() {
  return static_cast<int32_t>(RandomStep(gRandomSeed));
}

uint32_t RandomSeed() { return gRandomSeed; }

void SetRandomSeed(uint32_t seed) { gRandomSeed = seed; }
