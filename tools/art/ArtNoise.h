#pragma once
// Integer noise for the art tools: the same numbers on every machine.

#include <cstdint>

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t ArtHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed);
// Value noise 0..255 over a lattice of `cells` x `cells` points per `period` pixels, wrapping
// at the period so that a cell of that size tiles with itself.
int ArtValueNoise(int x, int y, int period, int cells, std::uint32_t seed);
// Four octaves of value noise, 0..255.
int ArtFractal(int x, int y, int period, std::uint32_t seed);
