/*
 * Forwards the sound calls of the combat, interface and battle code to the game's sound objects,
 * holding no state beyond references, so those objects must outlive the adapters. Battle calls
 * that name a unit or a map position go to the combat sounds, while music, interface sounds and
 * sample counts go directly to the sound system.
 */
#include "shell/core/SoundSeams.h"

#include "battleview/sound/SFXCombat.h"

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

// The result of the sound system's PlaySound is dropped, since this interface returns nothing.
void CSoundUISound::PlaySound(int32_t sample, int32_t bank) { mSound.PlaySound(sample, bank); }
void CSoundUISound::Update() { mSound.Update(); }

void CSoundBattleSound::FadeOutMusic() { mSound.FadeOutMusic(); }
void CSoundBattleSound::SwitchMusicChannel(int32_t track) { mSound.SwitchMusicChannel(track); }
void CSoundBattleSound::PlayMusic(int32_t track) { mSound.PlayMusic(track); }
void CSoundBattleSound::PlayUnitSound(int32_t unitId, int32_t sample) {
  // The caller gives no range or volume, so the effect channel range and full volume are filled
  // in.
  PlayManSound(unitId, sample, SFX_EFFECT_FIRST, SFX_EFFECT_END, MAX_VOLUME);
}
void CSoundBattleSound::PlayManSound(int32_t unitId, int32_t sound, int32_t first, int32_t end, int32_t volume) {
  mCombat.PlayManSound(unitId, sound, first, end, volume, 0);
}
void CSoundBattleSound::PlayUnitSFX(int32_t unitId, int32_t type, int32_t bank) {
  mCombat.PlayUnitSFX(unitId, type, bank);
}
void CSoundBattleSound::PlayUnitUISFX(int32_t unitId, int32_t type, int32_t bank) {
  mCombat.PlayUnitUISFX(unitId, type, bank);
}
void CSoundBattleSound::PlaySFX(int32_t x, int32_t y, int32_t sample, int32_t bank) {
  mCombat.PlaySFX(x, y, sample, bank);
}
// Has no unit or position, so it bypasses mCombat.
void CSoundBattleSound::PlayUISFX(int32_t sample, int32_t bank) { mSound.PlaySound(sample, bank); }
int32_t CSoundBattleSound::GetSampleCount(int32_t bank) { return mSound.GetSampleCount(bank); }
