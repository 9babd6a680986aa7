/*
 * Mixes the playing voices and streams into the caller's buffer. The setters prepare a source, the
 * start calls set it playing, and Render adds each playing one, scaled by its gain, into a 32-bit
 * accumulator. MixVoice and MixStream count down the plays and mark a source done when none are
 * left. Both rely on Render holding the lock, which also guards the shared work buffers.
 */
#include "platform/snd/SndMixer.h"

#include <algorithm>
#include <cstring>
#include <utility>

CSndMixer::CSndMixer() = default;
CSndMixer::~CSndMixer() = default;

// Turns volume and pan into fixed-point gains where 32768 is 1.0. Volume 0.5 at pan 0.75 gives
// side factors of 0.5 and 1.0, so left is 8192 and right 16384.
CSndMixer::TGain CSndMixer::MakeGain(float volume, float pan) {
  // Written so that not-a-number lands on silence (volume) and on the centre (pan).
  if (!(volume > 0.0f)) volume = 0.0f;
  if (volume > 1.0f) volume = 1.0f;
  if (!(pan >= 0.0f && pan <= 1.0f)) pan = pan > 1.0f ? 1.0f : pan < 0.0f ? 0.0f : 0.5f;
  float left = std::min(1.0f, 2.0f * (1.0f - pan));
  float right = std::min(1.0f, 2.0f * pan);
  TGain gain;
  gain.left = static_cast<int32_t>(volume * left * 32768.0f + 0.5f);
  gain.right = static_cast<int32_t>(volume * right * 32768.0f + 0.5f);
  return gain;
}

void CSndMixer::SetVoiceSample(uint32_t voice, SndSampleRef sample) {
  if (voice >= SND_VOICES) return;
  SndSampleRef old;
  {
    std::lock_guard<std::mutex> hold(mLock);
    TVoice& v = mVoices[voice];
    old = std::exchange(v.sample, std::move(sample));
    v.status = SND_STATUS_DONE;
    // The count is reset but the gain is kept, so a loop count must be set after the sample.
    v.loops = 1;
    v.position = 0;
  }
}

void CSndMixer::SetVoiceLoopCount(uint32_t voice, uint32_t loops) {
  if (voice >= SND_VOICES) return;
  std::lock_guard<std::mutex> hold(mLock);
  mVoices[voice].loops = loops;
  // Restarts the countdown of a voice already playing, so its current pass counts as the first of
  // the new plays.
  mVoices[voice].playsLeft = loops;
}

void CSndMixer::SetVoiceVolumePan(uint32_t voice, float volume, float pan) {
  if (voice >= SND_VOICES) return;
  TGain gain = MakeGain(volume, pan);
  std::lock_guard<std::mutex> hold(mLock);
  mVoices[voice].gain = gain;
}

bool CSndMixer::StartVoice(uint32_t voice) {
  if (voice >= SND_VOICES) return false;
  std::lock_guard<std::mutex> hold(mLock);
  TVoice& v = mVoices[voice];
  if (!v.sample) return false;
  v.position = 0;
  v.playsLeft = v.loops;
  v.status = SND_STATUS_PLAYING;
  return true;
}

void CSndMixer::EndVoice(uint32_t voice) {
  if (voice >= SND_VOICES) return;
  std::lock_guard<std::mutex> hold(mLock);
  mVoices[voice].status = SND_STATUS_DONE;
}

ESndStatus CSndMixer::VoiceStatus(uint32_t voice) const {
  if (voice >= SND_VOICES) return SND_STATUS_DONE;
  std::lock_guard<std::mutex> hold(mLock);
  return mVoices[voice].status;
}

void CSndMixer::SetStream(uint32_t stream, std::unique_ptr<CSndMp3Stream> decoder) {
  if (stream >= SND_STREAMS) return;
  std::unique_ptr<CSndMp3Stream> old;
  {
    std::lock_guard<std::mutex> hold(mLock);
    TStream& s = mStreams[stream];
    old = std::exchange(s.decoder, std::move(decoder));
    s.status = s.decoder ? SND_STATUS_STOPPED : SND_STATUS_FREE;
    // Count and gain fall back to endless and full volume, so both must be set after the decoder.
    s.loops = 0;
    s.gain = TGain{};
  }
}

void CSndMixer::StartStream(uint32_t stream) {
  if (stream >= SND_STREAMS) return;
  std::lock_guard<std::mutex> hold(mLock);
  TStream& s = mStreams[stream];
  if (!s.decoder) return;
  // The decoder is not rewound here; it plays on from where it stands.
  s.playsLeft = s.loops;
  s.status = SND_STATUS_PLAYING;
}

void CSndMixer::SetStreamLoopCount(uint32_t stream, uint32_t loops) {
  if (stream >= SND_STREAMS) return;
  std::lock_guard<std::mutex> hold(mLock);
  TStream& s = mStreams[stream];
  s.loops = loops;
  s.playsLeft = loops;
}

void CSndMixer::SetStreamVolumePan(uint32_t stream, float volume, float pan) {
  if (stream >= SND_STREAMS) return;
  TGain gain = MakeGain(volume, pan);
  std::lock_guard<std::mutex> hold(mLock);
  mStreams[stream].gain = gain;
}

ESndStatus CSndMixer::StreamStatus(uint32_t stream) const {
  if (stream >= SND_STREAMS) return SND_STATUS_FREE;
  std::lock_guard<std::mutex> hold(mLock);
  return mStreams[stream].status;
}

void CSndMixer::Accumulate(int32_t* acc, const int16_t* pcm, uint32_t frames, TGain gain) {
  for (uint32_t i = 0; i < frames; ++i) {
    // A sample of 10000 at gain 16384 adds 5000. The product fits in 32 bits, as neither factor
    // exceeds 32768 in size.
    acc[2 * i] += (int32_t{pcm[2 * i]} * gain.left) >> 15;
    acc[2 * i + 1] += (int32_t{pcm[2 * i + 1]} * gain.right) >> 15;
  }
}

void CSndMixer::MixVoice(TVoice& v, int32_t* acc, uint32_t frames) {
  // A playing voice has a sample, because StartVoice refuses without one and SetVoiceSample ends
  // the voice.
  const uint32_t length = v.sample->FrameCount();
  uint32_t done = 0;
  while (done < frames && v.status == SND_STATUS_PLAYING) {
    // With 512 frames wanted and 100 left of a looping 300-frame sample, the passes take 100, 300
    // and 112. An empty sample takes 0 and is ended by the length test below, even when its count
    // is endless.
    uint32_t take = std::min(frames - done, length - v.position);
    Accumulate(acc + 2 * done, v.sample->pcm.data() + 2 * static_cast<std::size_t>(v.position), take, v.gain);
    done += take;
    v.position += take;
    if (v.position < length) continue;
    // The end of the sample: again while plays are left (for ever with a count of 0).
    bool again = length > 0 && (v.loops == 0 || --v.playsLeft > 0);
    v.position = 0;
    if (!again) v.status = SND_STATUS_DONE;
  }
}

void CSndMixer::MixStream(TStream& s, int32_t* acc, uint32_t frames) {
  uint32_t done = 0;
  bool rewound = false;
  while (done < frames && s.status == SND_STATUS_PLAYING) {
    // Read falls short only when the decoder has ended, so a gap left after it means the end of
    // the file.
    uint32_t got = s.decoder->Read(mDecoded, frames - done);
    Accumulate(acc + 2 * done, mDecoded, got, s.gain);
    done += got;
    if (got > 0) rewound = false;
    // When the file ends exactly with the chunk, the next call reads 0 frames and deals with the
    // end then.
    if (done == frames) break;
    // The end of the file. A file that gives nothing even from its start is played out,
    // whatever its loop count.
    bool again = !rewound && (s.loops == 0 || --s.playsLeft > 0) && s.decoder->Rewind();
    rewound = true;
    if (!again) s.status = SND_STATUS_DONE;
  }
}

void CSndMixer::Render(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> hold(mLock);
  while (frames > 0) {
    // The accumulator and the decode buffer hold 512 frames, so a request for 1024 takes two
    // rounds.
    uint32_t n = std::min(frames, kChunkFrames);
    std::memset(mAccumulator, 0, sizeof(int32_t) * SND_CHANNELS * n);
    for (TVoice& v : mVoices) {
      if (v.status == SND_STATUS_PLAYING) MixVoice(v, mAccumulator, n);
    }
    for (TStream& s : mStreams) {
      if (s.status == SND_STATUS_PLAYING) MixStream(s, mAccumulator, n);
    }
    for (uint32_t i = 0; i < n * SND_CHANNELS; ++i) {
      // Clamping waits until everything is added, so loud mixes clip instead of wrapping round.
      out[i] = static_cast<int16_t>(std::clamp(mAccumulator[i], -32768, 32767));
    }
    out += n * SND_CHANNELS;
    frames -= n;
  }
}
