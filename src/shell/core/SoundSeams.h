#pragma once
// The game's sound behind the seams of the libraries below the shell.
#include "battle/seams/BattleSound.h"
#include "battleview/sound/SfxChannels.h"
#include "shell/core/GameSound.h"
#include "ui/seams/UISound.h"

class CSFXCombat;

// The combat sounds' channels.
class CSoundSfxChannels : public ISfxChannels {
 public:
  explicit CSoundSfxChannels(IGameSound& sound) : mSound(sound) {}
  int32_t PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end, int32_t bank) override;
  int32_t PlaySound(int32_t sample, int32_t bank) override;
  bool IsChannelPlaying(int32_t channel) override;
  void StopChannel(int32_t channel) override;
  void SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) override;
  int32_t GetSampleCount(int32_t bank) override;

 private:
  IGameSound& mSound;
};

// The interface's sounds: clicks and animation sounds, from the sample and bank the UI files
// give (a bank outside 0..7 plays from bank 0; a sample no bank holds plays nothing).
class CSoundUISound : public CUISound {
 public:
  explicit CSoundUISound(IGameSound& sound) : mSound(sound) {}
  void PlaySound(int32_t sample, int32_t bank) override;
  // The end of the UI's update: the sound system's own update.
  void Update() override;

 private:
  IGameSound& mSound;
};

// The battle's sounds: what has a place in the map goes through the combat sounds (which
// follow the listener), interface sounds and music straight to the sound system.
class CSoundBattleSound : public CBattleSound {
 public:
  CSoundBattleSound(IGameSound& sound, CSFXCombat& combat) : mSound(sound), mCombat(combat) {}
  void FadeOutMusic() override;
  void SwitchMusicChannel(int32_t track) override;
  void PlayMusic(int32_t track) override;
  // A man's sound, on the effect channels like the sound events of his animations.
  void PlayUnitSound(int32_t unitId, int32_t sample) override;
  // The sound events of a man's animation: the battle names the channel range and volume.
  void PlayManSound(int32_t unitId, int32_t sound, int32_t first, int32_t end, int32_t volume) override;
  void PlayUnitSFX(int32_t unitId, int32_t type, int32_t bank) override;
  void PlayUnitUISFX(int32_t unitId, int32_t type, int32_t bank) override;
  void PlaySFX(int32_t x, int32_t y, int32_t sample, int32_t bank) override;
  void PlayUISFX(int32_t sample, int32_t bank) override;
  int32_t GetSampleCount(int32_t bank) override;

 private:
  IGameSound& mSound;
  CSFXCombat& mCombat;
};
