#pragma once
// RandomNumber: the shared generator for everything that need not come out the same on
// two machines (visual variety, particles, sound choices). Nothing that changes a battle
// may draw from it: battles use the synchronised generator of the combat object, which
// takes the same step on a seed of its own.
#include <cstdint>

// One step of the game's generator on a given seed, and its value 0 to 32767. The shared
// generator, the battle's synchronised one and the stateless hashes all take this step.
inline uint32_t RandomStep(uint32_t& seed) {
  seed = seed * 214013u + 2531011u;
  return (seed >> 16) & 0x7FFFu;
}

// The next value, 0 to 32767: seed = seed * 214013 + 2531011, value = (seed >> 16) & 0x7fff.
int32_t RandomNumber();
// The seed is 0 at start; effect decals set it from the millisecond clock.
uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);
