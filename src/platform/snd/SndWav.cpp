#include "platform/snd/SndWav.h"

#include <SDL.h>

#include <climits>
#include <cstring>

namespace {

// The conversion from the frames' format to the mixer's: 1 when it is needed, 0 when the
// frames are the mixer's already, negative when SDL cannot convert them.
int BuildConversion(SDL_AudioCVT& cvt, const SndWavFrames& frames) {
  return SDL_BuildAudioCVT(&cvt, frames.format, frames.channels, frames.rate, AUDIO_S16SYS,
                           static_cast<Uint8>(SND_CHANNELS), static_cast<int>(SND_RATE));
}

}  // namespace

bool SndReadWav(const void* bytes, std::size_t size, SndWavFrames& out, std::string& error) {
  out = SndWavFrames{};
  if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
    error = "empty or oversized image";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) {
    error = SDL_GetError();
    return false;
  }
  SndWavFrames frames;
  frames.format = spec.format;
  frames.channels = spec.channels;
  frames.rate = spec.freq;
  SDL_AudioCVT cvt;
  if (BuildConversion(cvt, frames) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(data);
    return false;
  }
  // A whole number of source frames, so that the conversion never sees half a frame.
  const Uint32 frameBytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  if (frameBytes == 0) {
    error = "no sample size";
    SDL_FreeWAV(data);
    return false;
  }
  length -= length % frameBytes;
  frames.bytes.assign(data, data + length);
  SDL_FreeWAV(data);
  out = std::move(frames);
  return true;
}

bool SndConvertWav(const SndWavFrames& frames, SndSample& out, std::string& error) {
  out.pcm.clear();
  SDL_AudioCVT cvt;
  const int build = BuildConversion(cvt, frames);
  if (build < 0) {
    error = SDL_GetError();
    return false;
  }
  const std::size_t length = frames.bytes.size();
  std::vector<Uint8> work(length * static_cast<std::size_t>(cvt.len_mult) + 16);
  if (length > 0) std::memcpy(work.data(), frames.bytes.data(), length);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  int converted = static_cast<int>(length);
  if (build == 1) {
    if (SDL_ConvertAudio(&cvt) != 0) {
      error = SDL_GetError();
      return false;
    }
    converted = cvt.len_cvt;
  }
  const std::size_t count = static_cast<std::size_t>(converted) / (sizeof(int16_t) * SND_CHANNELS);
  out.pcm.resize(count * SND_CHANNELS);
  std::memcpy(out.pcm.data(), work.data(), out.pcm.size() * sizeof(int16_t));
  return true;
}

bool SndDecodeWav(const void* bytes, std::size_t size, SndSample& out, std::string& error) {
  out.pcm.clear();
  SndWavFrames frames;
  return SndReadWav(bytes, size, frames, error) && SndConvertWav(frames, out, error);
}
