#pragma once
// CSndMixer: 16 sample voices and 2 music streams mixed into 44.1 kHz 16-bit stereo.
//
// The audio device pulls from Render on its own thread; tests call Render themselves, with no
// device, and check the output exactly. Every call takes the mixer's lock, so the game's
// thread and the device's thread never see a voice half changed. Nothing slow happens under
// the lock: samples arrive converted, streams arrive opened, and a replaced stream is freed
// after the lock is let go.
//
// Levels: a volume of 0..1 and a pan of 0 (hard left) .. 0.5 (centre) .. 1 (hard right). The
// nearer side keeps the full volume and the other falls off in a straight line, so a centred
// sound plays at full volume on both sides.
#include "platform/snd/SndMp3Stream.h"
#include "platform/snd/SndTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CSndMixer {
 public:
  CSndMixer();
  ~CSndMixer();
  CSndMixer(const CSndMixer&) = delete;
  CSndMixer& operator=(const CSndMixer&) = delete;

  // Voices 0..15; other numbers are ignored (and read as done). A voice keeps its sample
  // until another is set, so it can be started again.
  // Ends the voice and gives it the sample (null for none); the loop count goes back to 1.
  void SetVoiceSample(uint32_t voice, SndSampleRef sample);
  // 0 plays for ever, n plays n times.
  void SetVoiceLoopCount(uint32_t voice, uint32_t loops);
  void SetVoiceVolumePan(uint32_t voice, float volume, float pan);
  // Plays the sample from its start; false when the voice has none.
  bool StartVoice(uint32_t voice);
  void EndVoice(uint32_t voice);
  ESndStatus VoiceStatus(uint32_t voice) const;

  // Streams 0..1. Hands an opened decoder to the stream (stopped until started), or closes
  // the stream with null.
  void SetStream(uint32_t stream, std::unique_ptr<CSndMp3Stream> decoder);
  void StartStream(uint32_t stream);
  void SetStreamLoopCount(uint32_t stream, uint32_t loops);
  void SetStreamVolumePan(uint32_t stream, float volume, float pan);
  ESndStatus StreamStatus(uint32_t stream) const;

  // Mixes the next `frames` frames into `out` (interleaved stereo).
  void Render(int16_t* out, uint32_t frames);

 private:
  static constexpr uint32_t kChunkFrames = 512;

  struct TGain {
    int32_t left = 32768;  // 1.0 in 1/32768
    int32_t right = 32768;
  };
  struct TVoice {
    SndSampleRef sample;
    ESndStatus status = SND_STATUS_DONE;
    TGain gain;
    uint32_t loops = 1;
    uint32_t playsLeft = 0;
    uint32_t position = 0;  // frames
  };
  struct TStream {
    std::unique_ptr<CSndMp3Stream> decoder;
    ESndStatus status = SND_STATUS_FREE;
    TGain gain;
    uint32_t loops = 0;
    uint32_t playsLeft = 0;
  };

  static TGain MakeGain(float volume, float pan);
  static void Accumulate(int32_t* acc, const int16_t* pcm, uint32_t frames, TGain gain);
  void MixVoice(TVoice& voice, int32_t* acc, uint32_t frames);
  void MixStream(TStream& stream, int32_t* acc, uint32_t frames);

  mutable std::mutex mLock;
  TVoice mVoices[SND_VOICES];
  TStream mStreams[SND_STREAMS];
  int32_t mAccumulator[kChunkFrames * SND_CHANNELS];
  int16_t mDecoded[kChunkFrames * SND_CHANNELS];
};
