// Music: two channels that take turns, so that a change of track cross-fades; tracks with
// numbered variants play one variant after another.
#include "shell/SoundSystem.h"

#include "kernel/files/KernelFile.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Music files are read whole into memory before they stream; nothing larger is taken.
constexpr uint32_t kMaxMusicBytes = 64u << 20;

// The caller passes __LINE__, so the fatal report points at the method given the bad track and not
// at this helper.
void CheckTrack(int32_t track, const char* message, int line) {
  if (track < 0 || track >= SFX_MAX_MUSIC) KernelFatalError(message, __FILE__, line);
}

}  // namespace

const char* CSoundSystem::GetTrackName(int32_t track) const {
  return track >= 0 && track < SFX_MAX_MUSIC ? mTrackNames[track] : "";
}

uint32_t CSoundSystem::GetVariantCount(int32_t track) const {
  return track >= 0 && track < SFX_MAX_MUSIC ? mVariantCounts[track] : 0;
}

// The level counts a fade's progress, not its loudness: it climbs during a fade-out too.
int32_t CSoundSystem::GetMusicLevel(int32_t channel) const {
  return channel == 0 || channel == 1 ? mMusic[channel].level.load() : 0;
}

EMusicFade CSoundSystem::GetMusicFade(int32_t channel) const {
  return channel == 0 || channel == 1 ? mMusic[channel].fade : MUSIC_FADE_NONE;
}

const char* CSoundSystem::GetMusicFile(int32_t channel) const {
  return channel == 0 || channel == 1 ? mMusic[channel].file : "";
}

bool CSoundSystem::IsMusicStreamOpen(int32_t channel) const {
  return (channel == 0 || channel == 1) && mMusic[channel].open;
}

void CSoundSystem::StartStream(int32_t channel, int32_t track) {
  CheckTrack(track, "track < SFX_MAX_MUSIC", __LINE__);
  if (!IsMusicAvailable()) return;
  TMusicChannel& music = mMusic[channel];
  if (mTrackNames[track][0] == 0) KernelWarning("NO MUSIC TRACK DEFINED FOR TRACK %d", track);
  // StopStream also clears the variant mark, so it has to run before the mark is set below.
  if (music.open) StopStream(channel);
  char path[KERNEL_MAX_PATH];
  std::memcpy(path, mTrackNames[track], sizeof path);
  // With 3 variants the digit becomes 0, 1 or 2. The cast to unsigned comes before the remainder,
  // so a negative random number cannot give a character below '0'.
  if (const uint32_t variants = mVariantCounts[track]; variants > 0 && std::strlen(path) > 4) {
    // The digit before ".MP3" picks the variant: the shared generator, never the battle's.
    path[std::strlen(path) - 5] = static_cast<char>('0' + static_cast<uint32_t>(RandomNumber()) % variants);
    music.variant = 1;
    music.track = static_cast<uint8_t>(track);
  }
  SetStreamVolume(0, channel);

  std::string error;
  std::vector<uint8_t> bytes;
  CKernelFile file(path);
  if (!file.IsOpen()) {
    error = std::string("cannot open \"") + path + "\"";
  } else if (file.GetSize() > kMaxMusicBytes) {
    error = std::string("\"") + path + "\" is too large";
  } else {
    bytes.resize(file.GetSize());
    if (file.Read(bytes.data(), file.GetSize()) != bytes.size()) error = std::string("cannot read \"") + path + "\"";
  }
  auto decoder = std::make_unique<CSndMp3Stream>();
  if (error.empty() && !decoder->Open(std::move(bytes), error)) error = std::string(path) + ": " + error;
  if (!error.empty()) {
    KernelDebugPrint("ME: %s", error.c_str());
    return;
  }
  const auto stream = static_cast<uint32_t>(channel);
  mMixer.SetStream(stream, std::move(decoder));
  std::memcpy(music.file, path, sizeof path);
  // SetStreamVolume ignores a closed channel, so open is set before the volume; the stream then
  // starts silent and the caller raises it.
  music.open = true;
  // A variant track gets a loop count of 1, since Update waits for SND_STATUS_DONE to pick the
  // next variant.
  mMixer.SetStreamLoopCount(stream, music.variant ? 1 : 0);
  SetStreamVolume(0, channel);
  mMixer.StartStream(stream);
}

void CSoundSystem::StopStream(int32_t channel) {
  TMusicChannel& music = mMusic[channel];
  music.fade = MUSIC_FADE_NONE;
  mMixer.SetStream(static_cast<uint32_t>(channel), nullptr);
  music.file[0] = 0;
  music.open = false;
  music.variant = 0;
}

void CSoundSystem::SetStreamVolume(int32_t volume, int32_t channel) {
  if (!mMusic[channel].open) return;
  if (volume < 0) volume = 0;
  if (volume > MAX_VOLUME) volume = MAX_VOLUME;
  // The music volume scales the request: at MAX_VOLUME it passes whole, so a music volume of 64
  // gives 64 / 127, about 0.5.
  mMixer.SetStreamVolumePan(static_cast<uint32_t>(channel),
                            static_cast<float>(volume * mMusicVolume / MAX_VOLUME) / 127.0f, 0.5f);
}

void CSoundSystem::SetEffectsVolume(int32_t val) {
  KASSERT(val <= MAX_VOLUME);
  mEffectsVolume = val < 0 ? 0 : val;
}

void CSoundSystem::SetMusicVolume(int32_t val) {
  KASSERT(val <= MAX_VOLUME);
  mMusicVolume = val < 0 ? 0 : val;
  for (int32_t c = 0; c < 2; ++c) {
    // A channel in mid-fade takes the new volume from the next Update. One fading out is passed
    // over because its full level means silence.
    if (mMusic[c].fade != MUSIC_FADE_OUT && mMusic[c].level.load() == MAX_VOLUME) SetStreamVolume(MAX_VOLUME, c);
  }
}

void CSoundSystem::PlayMusic(int32_t track) {
  CheckTrack(track, "track<SFX_MAX_MUSIC", __LINE__);
  if (!IsMusicAvailable()) return;
  // Compared by file rather than by number, so a request for another track naming the same file,
  // whatever the case, does not restart the music.
  if (mCurrentTrack >= 0 && KernelStricmp(mTrackNames[mCurrentTrack], mTrackNames[track]) == 0) return;
  FadeOutMusic();
  SwitchMusicChannel(track);
}

void CSoundSystem::FadeOutMusic() {
  if (!IsMusicAvailable()) return;
  KASSERT(mLastChannel != -1);
  // Level 0 here means full volume, since Update plays MAX_VOLUME - level on a channel fading out.
  mMusic[mLastChannel].level.store(0);
  mMusic[mLastChannel].fade = MUSIC_FADE_OUT;
}

void CSoundSystem::SwitchMusicChannel(int32_t track) {
  if (!IsMusicAvailable()) return;
  mLastChannel = mLastChannel == 0 ? 1 : 0;
  StartStream(mLastChannel, track);
  mMusic[mLastChannel].level.store(0);
  // Set after StartStream, which may call StopStream and so reset the fade to none.
  mMusic[mLastChannel].fade = MUSIC_FADE_IN;
  mCurrentTrack = track;
}

// Changes track without a fade: the new stream is raised to full volume at once.
void CSoundSystem::RestartMusic(int32_t track) {
  if (!IsMusicAvailable()) return;
  mLastChannel = mLastChannel == 0 ? 1 : 0;
  mMusic[mLastChannel].fade = MUSIC_FADE_NONE;
  StartStream(mLastChannel, track);
  SetStreamVolume(MAX_VOLUME, mLastChannel);
  mCurrentTrack = track;
}

// Raises both levels by SFX_FADE_STEP up to MAX_VOLUME and leaves the mixer to Update, which turns
// levels into volumes by each channel's fade.
void CSoundSystem::TimerTick() {
  for (TMusicChannel& music : mMusic) {
    // One read-modify-write, so that a level the main thread sets meanwhile is not lost.
    int32_t level = music.level.load();
    int32_t next;
    // A failed exchange reloads level and the step is computed again; a level already at the top
    // ends the loop without a write.
    do {
      next = level < 0 ? 0 : level;
      if (next < MAX_VOLUME) next = next + SFX_FADE_STEP > MAX_VOLUME ? MAX_VOLUME : next + SFX_FADE_STEP;
    } while (next != level && !music.level.compare_exchange_weak(level, next));
  }
}

void CSoundSystem::Update() {
  if (!IsMusicAvailable()) return;
  for (int32_t c = 0; c < 2; ++c) {
    TMusicChannel& music = mMusic[c];
    const int32_t level = music.level.load();
    if (music.fade == MUSIC_FADE_OUT) {
      SetStreamVolume(MAX_VOLUME - level, c);
      if (level >= MAX_VOLUME) StopStream(c);
    } else if (music.fade == MUSIC_FADE_IN) {
      SetStreamVolume(level, c);
    }
    if (music.open && music.variant && mMixer.StreamStatus(static_cast<uint32_t>(c)) == SND_STATUS_DONE) {
      // A track on its way out ends with its variant; it never comes back at full level.
      if (music.fade == MUSIC_FADE_OUT) {
        StopStream(c);
        continue;
      }
      // StartStream draws the digit anew, so the same variant may follow itself. It leaves the
      // volume at 0, and the next line raises it at once, with no fade between variants.
      StartStream(c, music.track);
      SetStreamVolume(MAX_VOLUME, c);
      music.fade = MUSIC_FADE_NONE;
    }
  }
}
