/*
 * Draws numbers from 0 to 32767 out of one shared seed; setting the same seed replays the
 * sequence.
 */
#include "kernel/KernelRandom.h"

namespace {

uint32_t gRandomSeed = 0;

}  // namespace

int32_t RandomNumber() {
  // From seed 0 this gives 2531011, and the draw is 38.
  gRandomSeed = gRandomSeed * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomSeed >> 16) & 0x7FFFu);
}

uint32_t RandomSeed() { return gRandomSeed; }

void SetRandomSeed(uint32_t seed) { gRandomSeed = seed; }
