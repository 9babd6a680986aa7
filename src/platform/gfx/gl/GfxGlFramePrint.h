#pragma once
// A running 64-bit hash of what a frame asks the device to draw: the calls with their
// arguments, the vertex and index bytes a draw reads and the textures it samples. Two
// frames with the same print, begun from the same state, put the same pixels on the screen.

#include <cstddef>
#include <cstdint>

class GfxGlFramePrint {
 public:
  void Mix(std::uint64_t value);
  void MixBytes(const void* data, std::size_t size);
  template <class T>
  void MixValue(const T& value) {
    MixBytes(&value, sizeof value);
  }
  // The print of what was mixed since the last cut (or since the frame began). The frame's
  // print is made of its parts' prints, so a frame cut at the same places as another prints
  // alike exactly when its calls are alike.
  std::uint64_t Cut();
  // The print of the frame so far; the next frame's starts afresh.
  std::uint64_t Take();

 private:
  static constexpr std::uint64_t kStart = 0x6A09E667F3BCC909ull;
  std::uint64_t mHash = kStart;   // the part being mixed
  std::uint64_t mParts = kStart;  // the parts cut before it
};
