#pragma once
// Little-endian words in byte buffers: every record that reaches a file or another machine is
// written and read through these, whatever the host's byte order.
#include <cstdint>

inline uint32_t KernelReadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void KernelWriteLE32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline uint16_t KernelReadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline void KernelWriteLE16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// IEEE single-precision floats travel as their bit pattern.
inline float KernelReadLEFloat(const uint8_t* p) {
  uint32_t bits = KernelReadLE32(p);
  float value;
  static_assert(sizeof(value) == sizeof(bits));
  __builtin_memcpy(&value, &bits, sizeof(value));
  return value;
}

inline void KernelWriteLEFloat(uint8_t* p, float value) {
  uint32_t bits;
  __builtin_memcpy(&bits, &value, sizeof(bits));
  KernelWriteLE32(p, bits);
}
