#pragma once
// What the combat sounds need of the sound system: its 16 channels. The shell's sound system
// serves it; tests record. Volumes are 0..127, pans -63 (left) .. 63 (right).
#include <cstdint>

class ISfxChannels {
 public:
  virtual ~ISfxChannels() = default;
  // Plays on `first` itself when `end` is 255, else on the first channel of [first, end)
  // that is not playing; the channel, or -1.
  virtual int32_t PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end,
                             int32_t bank) = 0;
  // Plays without a position; 0, or -1.
  virtual int32_t PlaySound(int32_t sample, int32_t bank) = 0;
  virtual bool IsChannelPlaying(int32_t channel) = 0;
  virtual void StopChannel(int32_t channel) = 0;
  virtual void SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) = 0;
  // The samples a bank can play (0 .. count - 1).
  virtual int32_t GetSampleCount(int32_t bank) = 0;
};
