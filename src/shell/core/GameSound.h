#pragma once
// The game's sound as the headless libraries see it: sample banks, effect channels and the
// music tracks. The shell's sound system (shell/SoundSystem.h) is the one behind it in the
// program; the game object makes it through the shell's links (shell/core/ShellGame.h), so
// nothing below the shell links the audio device.
#include <cstdint>

inline constexpr int32_t MAX_VOLUME = 127;

class IGameSound {
 public:
  virtual ~IGameSound() = default;

  // Stops the sound for good; every play returns -1 afterwards.
  virtual void Shutdown() = 0;
  // The eight banks: the campaign's where it has them (null folders for the core banks).
  virtual void LoadSfxFiles(const char* bankFolder, const char* soundFolder) = 0;
  // A music list, the campaign's own tracks preferred when a campaign folder is given.
  virtual void LoadMusicDefs(const char* path, const char* campaignFolder) = 0;

  // Once on channel 0, centred: 0, or -1.
  virtual int32_t PlaySound(int32_t sample, int32_t bank) = 0;
  // On `first` itself when `end` is 255, else on a free channel of [first, end): the channel,
  // or -1.
  virtual int32_t PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end,
                             int32_t bank) = 0;
  virtual void SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) = 0;
  virtual void StopChannel(int32_t channel) = 0;
  virtual bool IsChannelPlaying(int32_t channel) = 0;
  // The samples a bank can play; 0 for a bank outside 0..7.
  virtual int32_t GetSampleCount(int32_t bank) const = 0;

  virtual void PlayMusic(int32_t track) = 0;
  virtual void FadeOutMusic() = 0;
  virtual void SwitchMusicChannel(int32_t track) = 0;
  virtual void RestartMusic(int32_t track) = 0;
  virtual int32_t GetCurrentTrack() const = 0;
  // Once per main-loop step.
  virtual void Update() = 0;

  virtual int32_t GetEffectsVolume() const = 0;
  virtual int32_t GetMusicVolume() const = 0;
  virtual void SetEffectsVolume(int32_t val) = 0;
  virtual void SetMusicVolume(int32_t val) = 0;
};

// The one sound, set by the game object while it lives; null before and after.
extern IGameSound* gSoundSystem;
