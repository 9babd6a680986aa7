#pragma once
// Small sounds for the mixer tests, made in memory.
#include "platform/snd/SndTypes.h"
#include "support/TestPaths.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sndtest {

// A stereo sample of `frames` frames whose left and right values are given by f(frame).
template <typename F>
SndSampleRef MakeSample(uint32_t frames, F f) {
  auto s = std::make_shared<SndSample>();
  for (uint32_t i = 0; i < frames; ++i) {
    auto [l, r] = f(i);
    s->pcm.push_back(static_cast<int16_t>(l));
    s->pcm.push_back(static_cast<int16_t>(r));
  }
  return s;
}

inline SndSampleRef Constant(uint32_t frames, int16_t value) {
  return MakeSample(frames, [value](uint32_t) { return std::pair<int, int>(value, value); });
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string bytes = testsupport::ReadFileBytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The sample music of data/: 6 s (BATTLE0, MENU) or 3 s (WIN), 22050 Hz mono MP3.
inline std::vector<uint8_t> MusicFile(const char* name) {
  return ReadBytes(testsupport::SourceDir() + "/data/DATA/MUSIC/" + name + ".MP3");
}

}  // namespace sndtest
