/*
 * Passes the effect-channel and UI sound interfaces on to one sound system. Arguments and results
 * go through unchanged, so range checks, the fallback to bank 0 and the -1 for a failed play all
 * come from CSoundSystem.
 */
#include "shell/SoundSeams.h"

#include "shell/SoundSystem.h"

int32_t CSoundSfxChannels::PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end,
                                      int32_t bank) {
  return mSound.PlaySample(sample, volume, pan, first, end, bank);
}
int32_t CSoundSfxChannels::PlaySound(int32_t sample, int32_t bank) { return mSound.PlaySound(sample, bank); }
bool CSoundSfxChannels::IsChannelPlaying(int32_t channel) { return mSound.IsChannelPlaying(channel); }
void CSoundSfxChannels::StopChannel(int32_t channel) { mSound.StopChannel(channel); }
void CSoundSfxChannels::SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) {
  mSound.SetChannelVolumePan(channel, volume, pan);
}
int32_t CSoundSfxChannels::GetSampleCount(int32_t bank) { return mSound.GetSampleCount(bank); }

// The result is dropped: the UI is not told when a sound fails to play.
void CSoundUISound::PlaySound(int32_t sample, int32_t bank) { mSound.PlaySound(sample, bank); }
void CSoundUISound::Update() { mSound.Update(); }
