#pragma once
// A fixed scatter of a pair of numbers: the benchmarks' fields are laid out by it, the same on
// every machine and every run.
#include <cstdint>

inline std::uint32_t BenchHash(std::uint32_t x, std::uint32_t y) {
  std::uint32_t h = x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}
