/*
 * Hashes a whole buffer in one call, with no state kept between calls. Full 64-byte blocks are
 * read straight from the input, the rest is padded in a local buffer, and the blocks are folded in
 * order into five words.
 */
#include "kernel/hash/KernelSha1.h"

#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(uint32_t state[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
           (uint32_t{block[4 * i + 2]} << 8) | block[4 * i + 3];
  }
  // Each word is made from earlier ones, so the order must be ascending.
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = t;
  }
  // Added to the old state, not stored over it: this chains each block to those before.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void KernelSHA1(const void* data, uint32_t length, uint8_t digest[KERNEL_SHA1_SIZE]) {
  uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t done = 0;
  // Comparing what is left, rather than done + 64, cannot overflow for lengths near 2^32.
  for (; length - done >= 64; done += 64) ProcessBlock(state, bytes + done);

  // The tail, the 0x80 marker and the length in bits fill one or two last blocks.
  uint8_t tail[128] = {};
  const uint32_t rest = length - done;
  if (rest > 0) std::memcpy(tail, bytes + done, rest);
  tail[rest] = 0x80;
  // The marker takes 1 byte and the length 8: a rest of 55 just fills 64, while 56 needs a second
  // block.
  const uint32_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = uint64_t{length} * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  ProcessBlock(state, tail);
  if (tailSize == 128) ProcessBlock(state, tail + 64);

  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
  }
}
