// The sound system's life and its effect channels.
#include "shell/SoundSystem.h"

#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"

#include <string>

namespace {

constexpr int32_t kSearchNone = 255;  // an end channel that means "exactly the first channel"

// The product is divided as whole numbers before it becomes a fraction, so small volumes can round
// down to silence. At full effects volume the sample's own volume is unchanged, and 127 gives 1.0.
float Level(int32_t volume, int32_t scale) {
  return static_cast<float>(volume * scale / MAX_VOLUME) / 127.0f;
}
// Shifts -63..63 to 0..126 before dividing: -63 gives 0, 0 gives 63/127, a little under one half,
// and 63 gives 126/127.
float Pan(int32_t pan) { return static_cast<float>(pan + 63) / 127.0f; }

}  // namespace

CSoundSystem::CSoundSystem(ESoundOutput output) {
  bool driver = false;
  if (gTweak[TWEAK_NO_SOUND] == 0) {
    if (output == SOUND_OUTPUT_OFFLINE) {
      // Offline output opens no device but counts as a working driver, so plays still reach the
      // mixer.
      driver = true;
    } else {
      std::string error;
      driver = mDevice.Open(mMixer, error);
      // Most often there is simply no sound device (a server, a container): one line says so,
      // without guessing that another program holds the card.
      if (!driver) KernelDebugPrint("Sound is off: the sound device could not be opened (%s)", error.c_str());
    }
    mEffectsVolume = MAX_VOLUME;
    mMusicVolume = 84;
  }
  if (!driver) {
    if (gTweak[TWEAK_NO_SOUND] != 0) KernelDebugPrint("Couldn't initialise sound driver - sound card already in use");
    // The flags are still 0 here, which is what makes later plays return -1.
    return;
  }
  mFlags = 3;
  mLastChannel = -1;
  // Started last, because ticks run on another thread and must find the object set up.
  if (output == SOUND_OUTPUT_DEVICE) mTimer.Start(SFX_TIMER_PERIOD_US, [this] { TimerTick(); });
}

CSoundSystem::~CSoundSystem() { Shutdown(); }

void CSoundSystem::Shutdown() {
  // The timer stops first, so that no tick touches a music channel being closed. The flags are
  // cleared last because FreeSamples and StopAllChannels depend on the effects bit; when the
  // destructor comes here after an earlier Shutdown, that bit is already off and the samples are
  // not freed again.
  mTimer.Stop();
  if (IsEffectsAvailable()) FreeSamples();
  for (int32_t c = 0; c < 2; ++c) {
    if (mMusic[c].open) StopStream(c);
  }
  mDevice.Close();
  mFlags = 0;
}

SndSampleRef CSoundSystem::FindSample(int32_t sample, int32_t bank) {
  if (sample < 0 || sample >= MAX_BANK_SAMPLES) return nullptr;
  // A bank out of range is treated as bank 0, but a sample index out of range has no substitute
  // and gives null.
  if (bank < 0 || bank >= MAX_SAMPLE_BANKS) bank = 0;
  SndSampleRef own = Converted(bank, sample);
  return own ? own : Converted(0, sample);
}

int32_t CSoundSystem::GetSampleCount(int32_t bank) const {
  if (bank < 0 || bank >= MAX_SAMPLE_BANKS) return 0;
  // With 10 samples in this bank and 40 in bank 0 the answer is 40, as indexes 10 to 39 can still
  // play from bank 0.
  return mSampleCounts[bank] > mSampleCounts[0] ? mSampleCounts[bank] : mSampleCounts[0];
}

int32_t CSoundSystem::PlaySound(int32_t sample, int32_t bank) {
  // Silent, nothing is converted.
  if (!IsEffectsAvailable()) return -1;
  SndSampleRef data = FindSample(sample, bank);
  if (!data) return -1;
  // There is no search for a free channel: a new sound takes over channel 0 even while another
  // plays there. A sample that was not found returned above, leaving that channel alone.
  mMixer.SetVoiceSample(0, std::move(data));
  mMixer.SetVoiceLoopCount(0, 1);
  mMixer.SetVoiceVolumePan(0, static_cast<float>(mEffectsVolume) / 127.0f, 0.5f);
  if (!mMixer.StartVoice(0)) return -1;
  CountStart(0, sample, bank);
  return 0;
}

// Called after a play found its sample, so the sample is in range; a bank outside 0..7 played
// from bank 0.
void CSoundSystem::CountStart(int32_t channel, int32_t sample, int32_t bank) {
  if (bank < 0 || bank >= MAX_SAMPLE_BANKS) bank = 0;
  ++mChannelStarts[channel];
  // Counted under the bank asked for, even when the sample itself came from bank 0.
  ++mSampleStarts[bank][sample];
}

uint32_t CSoundSystem::GetChannelStarts(int32_t channel) const {
  return channel >= 0 && channel < MAX_CHANNELS ? mChannelStarts[channel] : 0;
}

uint32_t CSoundSystem::GetSampleStarts(int32_t bank, int32_t sample) const {
  if (bank < 0 || bank >= MAX_SAMPLE_BANKS || sample < 0 || sample >= MAX_BANK_SAMPLES) return 0;
  return mSampleStarts[bank][sample];
}

int32_t CSoundSystem::PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end,
                                 int32_t bank) {
  KASSERT(bank>=0 && "PlaySample");
  KASSERT(bank<MAX_SAMPLE_BANKS && "PlaySample");
  if (!IsEffectsAvailable() || first < 0 || first >= MAX_CHANNELS) return -1;
  SndSampleRef data = FindSample(sample, bank);
  if (!data) return -1;
  int32_t channel = -1;
  if (end == kSearchNone) {
    channel = first;
  } else {
    // With first 4 and end 8, channels 4 to 7 are tried; if 4 and 5 are playing, 6 is taken. When
    // all are busy, or end is not above first, channel stays -1 and nothing is interrupted.
    for (int32_t c = first; c < end && c < MAX_CHANNELS; ++c) {
      if (mMixer.VoiceStatus(static_cast<uint32_t>(c)) != SND_STATUS_PLAYING) {
        channel = c;
        break;
      }
    }
  }
  if (channel < 0) return -1;
  const auto voice = static_cast<uint32_t>(channel);
  mMixer.SetVoiceSample(voice, std::move(data));
  mMixer.SetVoiceVolumePan(voice, Level(volume, mEffectsVolume), Pan(pan));
  if (!mMixer.StartVoice(voice)) return -1;
  CountStart(channel, sample, bank);
  return channel;
}

void CSoundSystem::SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) {
  if (channel < 0 || channel >= MAX_CHANNELS || !IsEffectsAvailable()) return;
  // Scaled by the effects volume as in PlaySample, so callers pass the sample's own volume, not
  // one already scaled.
  mMixer.SetVoiceVolumePan(static_cast<uint32_t>(channel), Level(volume, mEffectsVolume), Pan(pan));
}

void CSoundSystem::StopChannel(int32_t channel) {
  KASSERT(channel>=0 && channel < MAX_CHANNELS);
  if (IsEffectsAvailable()) mMixer.EndVoice(static_cast<uint32_t>(channel));
}

bool CSoundSystem::IsChannelPlaying(int32_t channel) {
  KASSERT(channel>=0);
  KASSERT(channel < MAX_CHANNELS);
  return mMixer.VoiceStatus(static_cast<uint32_t>(channel)) == SND_STATUS_PLAYING;
}

void CSoundSystem::StopAllChannels() {
  if (!IsEffectsAvailable()) return;
  for (uint32_t c = 0; c < static_cast<uint32_t>(MAX_CHANNELS); ++c) mMixer.EndVoice(c);
}

void CSoundSystem::FreeSamples() {
  // Voices are stopped and give up their samples before the banks do, so the mixer is not left
  // playing or holding a sample the banks have dropped.
  StopAllChannels();
  for (uint32_t c = 0; c < static_cast<uint32_t>(MAX_CHANNELS); ++c) mMixer.SetVoiceSample(c, nullptr);
  for (auto& bank : mBanks) {
    for (SndSampleRef& sample : bank) sample.reset();
  }
  mUnconverted.clear();
}
