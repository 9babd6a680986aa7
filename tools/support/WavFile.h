#pragma once
// Writes PCM WAV images: the sample generator of tools/ and the sound tests make their
// sounds with it. Samples are given as 16-bit values, interleaved by channel; an 8-bit
// image stores their top byte, unsigned, as WAV files do.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::string MakeWav(uint32_t rate, uint16_t channels, uint16_t bits, const std::vector<int16_t>& samples) {
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  const uint32_t bytesPerSample = bits / 8u;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * bytesPerSample;
  std::string out = "RIFF";
  put32(out, 36 + dataBytes + (dataBytes & 1));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, rate);
  put32(out, rate * channels * bytesPerSample);
  put16(out, static_cast<uint16_t>(channels * bytesPerSample));
  put16(out, bits);
  out += "data";
  put32(out, dataBytes);
  for (int16_t v : samples) {
    if (bits == 8) {
      out += static_cast<char>(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) ^ 0x80));
    } else {
      put16(out, static_cast<uint16_t>(v));
    }
  }
  if (dataBytes & 1) out += '\0';
  return out;
}

}  // namespace testsupport
