#pragma once
// Stateless generators for what only varies the picture (tile variants, unit animation
// variety): the same arguments always give the same number on every machine, and they
// neither draw from nor disturb the synchronised or the shared generator.

#include <cstdint>

// A value in 0..n-1 for the pair (x, y); n must be above 0.
uint32_t HashRandom(uint32_t x, uint32_t y, uint32_t n);

// The visual-variety base of a battle tick (a unit adds its index within its side).
uint32_t TickRandom(uint32_t tick);
