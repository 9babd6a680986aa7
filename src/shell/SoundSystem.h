#pragma once
// CSoundSystem: the game's sound. Sound effects come from eight sample banks and play on 16
// channels; music comes from up to 16 tracks, streamed on two music channels that take turns,
// so that a change of track cross-fades (about 1.6 s: the old one falls and the new one rises
// by 8 of 127 on each 100 ms tick of the fade timer).
//
// The game object makes the one instance through the shell's links and reaches it through
// its seam (gSoundSystem, shell/core/GameSound.h): it loads the banks and the music list, and
// the main loop calls Update once per step. Without a sound card, or with the setting NoSound,
// the object stays silent: every play returns -1 and music calls do nothing.
//
// Threads: the fade timer runs on a thread of its own and only raises the two music
// channels' fade levels, which are atomics. Everything else runs on the main thread. The
// mixer under it pulls on the audio device's thread behind its own lock.
//
// Files: banks "DATA/SFX<b>.TXT" (a campaign's own in its data folder), samples
// "DATA/SOUNDS/<NAME>.WAV", the music list "DATA/MUSIC.TXT" and tracks
// "DATA/MUSIC/<NAME>.MP3"; every name resolves without regard to case. A campaign's files
// arrive as downloads: their faults are logged and skipped, never fatal, and their names
// must be plain file names.
#include "kernel/files/KernelPath.h"
#include "platform/snd/SndDevice.h"
#include "platform/snd/SndMixer.h"
#include "platform/snd/SndTimer.h"
#include "platform/snd/SndWav.h"
#include "shell/core/GameSound.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

inline constexpr int32_t MAX_CHANNELS = 16;
inline constexpr int32_t MAX_SAMPLE_BANKS = 8;
inline constexpr int32_t MAX_BANK_SAMPLES = 384;
inline constexpr int32_t SFX_MAX_MUSIC = 16;
inline constexpr uint32_t SFX_MUSIC_NAME_MAX = 31;  // characters of a track's name
inline constexpr uint32_t SFX_TIMER_PERIOD_US = 100000;
inline constexpr int32_t SFX_FADE_STEP = 8;

// Where the sound goes: the sound card (with the fade timer on its own thread), or nowhere,
// for tests that mix with CSndMixer::Render and tick the fades themselves.
enum ESoundOutput : uint8_t { SOUND_OUTPUT_DEVICE, SOUND_OUTPUT_OFFLINE };

// A music channel's fade.
enum EMusicFade : int32_t { MUSIC_FADE_NONE = 0, MUSIC_FADE_OUT = 1, MUSIC_FADE_IN = 2 };

class CSoundSystem : public IGameSound {
 public:
  explicit CSoundSystem(ESoundOutput output = SOUND_OUTPUT_DEVICE);
  ~CSoundSystem() override;
  CSoundSystem(const CSoundSystem&) = delete;
  CSoundSystem& operator=(const CSoundSystem&) = delete;

  // Stops the timer and the device and frees every sample; the object is silent afterwards.
  void Shutdown() override;

  // Loads the eight banks again: the campaign's "<bankFolder>/SFX<b>.TXT" where it exists,
  // else "DATA/SFX<b>.TXT"; a sample's WAV is taken from the sound folder, else the user's
  // GLOBAL/SOUNDS folder, else DATA/SOUNDS. Null folders for the core banks.
  void LoadSfxFiles(const char* bankFolder, const char* soundFolder) override;
  // Reads a music list into the tracks from track 0, replacing the tracks it covers; with a
  // campaign folder its own "<campaign>/DATA/MUSIC/<NAME>.MP3" files are preferred.
  void LoadMusicDefs(const char* path, const char* campaignFolder) override;

  // Plays a sample once on channel 0, centred, at the effects volume: 0, or -1.
  int32_t PlaySound(int32_t sample, int32_t bank) override;
  // Plays a sample at a volume (0..127, scaled by the effects volume) and pan (-63..63) on
  // `first` itself when `end` is 255, else on the first channel of [first, end) that is not
  // playing. The channel, or -1 when nothing plays.
  int32_t PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end, int32_t bank) override;
  // Channels outside 0..15 are ignored: callers pass on the -1 of a failed play.
  void SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) override;
  void StopChannel(int32_t channel) override;
  bool IsChannelPlaying(int32_t channel) override;
  void StopAllChannels();
  void FreeSamples();

  // Cross-fades to a track; nothing when its file is the one playing.
  void PlayMusic(int32_t track) override;
  void FadeOutMusic() override;
  // Starts a track on the other music channel, fading in.
  void SwitchMusicChannel(int32_t track) override;
  // Starts a track on the other music channel at full level at once.
  void RestartMusic(int32_t track) override;
  // Once per main-loop step: applies the fade levels and follows tracks with variants.
  void Update() override;
  // The fade timer's work, every 100 ms on the timer's thread (by hand in offline tests).
  void TimerTick();

  bool IsEffectsAvailable() const { return (mFlags & 1) != 0; }
  bool IsMusicAvailable() const { return (mFlags & 3) == 3; }
  // The samples a bank can play: the highest index it loaded plus one, or bank 0's count
  // when larger, since a sample a bank lacks plays from bank 0. 0 for a bank outside 0..7.
  int32_t GetSampleCount(int32_t bank) const override;
  int32_t GetCurrentTrack() const override { return mCurrentTrack; }
  const char* GetTrackName(int32_t track) const;
  uint32_t GetVariantCount(int32_t track) const;
  int32_t GetEffectsVolume() const override { return mEffectsVolume; }
  int32_t GetMusicVolume() const override { return mMusicVolume; }
  // The effects volume 0..127, for the samples played from now on.
  void SetEffectsVolume(int32_t val) override;
  // The music volume 0..127; channels at full level take it at once.
  void SetMusicVolume(int32_t val) override;
  int32_t GetLastChannel() const { return mLastChannel; }
  int32_t GetMusicLevel(int32_t channel) const;
  EMusicFade GetMusicFade(int32_t channel) const;
  bool IsMusicStreamOpen(int32_t channel) const;
  // The file a music channel streams (the variant picked), "" when none.
  const char* GetMusicFile(int32_t channel) const;
  CSndMixer& GetMixer() { return mMixer; }
  // The plays started since the object was made, by channel and by the bank and sample asked
  // for: what was heard, for tests that cannot listen.
  uint32_t GetChannelStarts(int32_t channel) const;
  uint32_t GetSampleStarts(int32_t bank, int32_t sample) const;

 private:
  struct TMusicChannel {
    std::atomic<int32_t> level{MAX_VOLUME};  // the timer thread raises it
    EMusicFade fade = MUSIC_FADE_NONE;
    uint8_t variant = 0;  // the stream plays once, so that another variant follows
    uint8_t track = 0;
    bool open = false;
    char file[KERNEL_MAX_PATH] = {};
  };

  // The sample of a bank, or of bank 0 when the bank lacks it; null when neither holds it.
  SndSampleRef FindSample(int32_t sample, int32_t bank);
  // A bank's own sample, converted to the mixer's format the first time it is asked for.
  SndSampleRef Converted(int32_t bank, int32_t sample);
  void LoadBank(int32_t bank, const char* bankFolder, const char* soundFolder);
  void LoadSample(int32_t bank, int32_t index, const char* name, const char* soundFolder);
  void StartStream(int32_t channel, int32_t track);
  void StopStream(int32_t channel);
  void SetStreamVolume(int32_t volume, int32_t channel);
  void CountStart(int32_t channel, int32_t sample, int32_t bank);

  CSndMixer mMixer;
  CSndDevice mDevice;
  CSndTimer mTimer;
  int32_t mCurrentTrack = -1;
  char mTrackNames[SFX_MAX_MUSIC][KERNEL_MAX_PATH] = {};
  uint8_t mVariantCounts[SFX_MAX_MUSIC] = {};
  int32_t mEffectsVolume = 0;
  int32_t mMusicVolume = 0;
  uint32_t mFlags = 0;  // bit 0 effects available, bit 1 music available
  int32_t mLastChannel = 0;
  TMusicChannel mMusic[2];
  SndSampleRef mBanks[MAX_SAMPLE_BANKS][MAX_BANK_SAMPLES];
  // Samples read and checked but not yet converted, by bank and index: converting every
  // sample at start-up was a tenth of the wait for the menu, for sounds not yet played.
  std::map<std::pair<int32_t, int32_t>, SndWavFrames> mUnconverted;
  int32_t mSampleCounts[MAX_SAMPLE_BANKS] = {};
  uint32_t mChannelStarts[MAX_CHANNELS] = {};
  uint32_t mSampleStarts[MAX_SAMPLE_BANKS][MAX_BANK_SAMPLES] = {};
};
