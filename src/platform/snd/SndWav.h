#pragma once
// WAV images (as read whole from a file) decoded by SDL and converted to the mixer's format.
#include "platform/snd/SndTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A WAV image's frames as SDL read them, in the file's own format, and known to convert to
// the mixer's: the conversion (a resampling, the costly part) can wait until it is played.
struct SndWavFrames {
  std::vector<std::uint8_t> bytes;  // whole frames only
  std::uint16_t format = 0;         // SDL's audio format
  std::uint8_t channels = 0;
  int rate = 0;
};

// Reads the image into `out` and checks that it converts. False with the reason in `error`
// when SDL cannot read or convert it; `out` is then left empty.
bool SndReadWav(const void* bytes, std::size_t size, SndWavFrames& out, std::string& error);
// Converts read frames into `out`. False with the reason in `error`; `out` is then left empty.
bool SndConvertWav(const SndWavFrames& frames, SndSample& out, std::string& error);
// Both at once.
bool SndDecodeWav(const void* bytes, std::size_t size, SndSample& out, std::string& error);
