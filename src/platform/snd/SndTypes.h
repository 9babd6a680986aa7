#pragma once
// The mixer's fixed output and the status numbers the game's sound code tests for. Every
// sound is mixed at 44100 Hz, 16 bits, stereo; samples are converted to that once, when
// they are loaded, so mixing never resamples.
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t SND_RATE = 44100;
inline constexpr uint32_t SND_CHANNELS = 2;      // interleaved left, right
inline constexpr uint32_t SND_VOICES = 16;       // sample voices
inline constexpr uint32_t SND_STREAMS = 2;       // music streams, so that two can cross-fade

// What a voice or a stream is doing. The numbers are the ones the game compares with.
enum ESndStatus : int32_t {
  SND_STATUS_FREE = 1,     // a stream slot with nothing open
  SND_STATUS_DONE = 2,     // not playing: never started, ended, or played out
  SND_STATUS_PLAYING = 4,
  SND_STATUS_STOPPED = 8,  // a stream opened and not yet started
};

// A sound ready to mix: interleaved stereo frames at SND_RATE.
struct SndSample {
  std::vector<int16_t> pcm;
  uint32_t FrameCount() const { return static_cast<uint32_t>(pcm.size() / SND_CHANNELS); }
};
using SndSampleRef = std::shared_ptr<const SndSample>;
