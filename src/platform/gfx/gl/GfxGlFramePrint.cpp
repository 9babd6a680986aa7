/*
 * Folds 64-bit words into a running hash by xor, multiply and shift; Cut closes the current part
 * by chaining its hash into mParts, and Take cuts once more, returns the chained value and starts
 * both again.
 */
#include "platform/gfx/gl/GfxGlFramePrint.h"

#include <cstring>

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t Step(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 29);
}

}  // namespace

void GfxGlFramePrint::Mix(std::uint64_t value) { mHash = Step(mHash, value); }

void GfxGlFramePrint::MixBytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Four lanes side by side: a frame's vertices run to megabytes, and one chain of
  // multiplies would be the slowest part of a still frame.
  std::uint64_t lanes[4] = {mHash, mHash ^ 1u, mHash ^ 2u, mHash ^ 3u};
  std::size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    std::uint64_t words[4];
    std::memcpy(words, bytes + at, sizeof words);
    for (int i = 0; i < 4; ++i) lanes[i] = Step(lanes[i], words[i]);
  }
  // Mixing the size keeps zero-padded tails apart: 45 bytes take one 32-byte block, one 8-byte
  // word and a 5-byte tail, which would otherwise hash like 48 bytes ending in three zeros.
  std::uint64_t hash = Step(Step(Step(Step(lanes[0], lanes[1]), lanes[2]), lanes[3]), size);
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    hash = Step(hash, word);
  }
  if (at < size) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + at, size - at);
    hash = Step(hash, tail);
  }
  mHash = hash;
}

std::uint64_t GfxGlFramePrint::Cut() {
  const std::uint64_t part = mHash;
  mParts = Step(mParts, part);
  mHash = kStart;
  return part;
}

std::uint64_t GfxGlFramePrint::Take() {
  Cut();
  const std::uint64_t print = mParts;
  mParts = kStart;
  return print;
}
