#pragma once
// SHA-1 as FIPS 180-1 defines it; the digest bytes in the standard order.
#include <cstdint>

inline constexpr int KERNEL_SHA1_SIZE = 20;

void KernelSHA1(const void* data, uint32_t length, uint8_t digest[KERNEL_SHA1_SIZE]);
