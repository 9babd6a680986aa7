// Music: the list, the cross-fade on the two music channels, variants; mixed offline with the
// fade ticks given by hand.
#include "shell/SoundSystem.h"

#include "kernel/maths/KernelRandom.h"
#include "shell/SoundTestFolder.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SoundMusic : public soundtest::SoundFolder {
 protected:
  void SetUp() override {
    SoundFolder::SetUp();
    // 0 front end, 1 the same file again, 2 a battle track with variants, 3 a plain track,
    // 4 a track whose name ends in 0 but has no variants.
    Write("DATA/MUSIC.TXT", "MENU\r\nmenu\r\n\r\n  BATTLE0  // battle\r\nWIN\r\nSOLO0\r\n");
    Music("DATA/MUSIC/MENU.MP3", "MENU");
    Music("DATA/MUSIC/BATTLE0.MP3", "WIN");
    Music("DATA/MUSIC/Battle1.mp3", "WIN");
    Music("DATA/MUSIC/BATTLE2.MP3", "LOSE");
    Music("DATA/MUSIC/WIN.MP3", "WIN");
    Music("DATA/MUSIC/SOLO0.MP3", "WIN");
  }

  // Renders `seconds` of sound; returns the sum of squares of the left side.
  double Render(CSoundSystem& sound, double seconds) {
    std::vector<int16_t> out(4096 * 2);
    double energy = 0;
    for (uint32_t left = static_cast<uint32_t>(seconds * 44100); left > 0;) {
      uint32_t n = left < 4096 ? left : 4096;
      sound.GetMixer().Render(out.data(), n);
      for (uint32_t i = 0; i < n; ++i) energy += double(out[2 * i]) * out[2 * i];
      left -= n;
    }
    return energy;
  }
};

TEST_F(SoundMusic, TheListNamesTracksInOrderWithTheirVariants) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  EXPECT_STREQ(sound.GetTrackName(0), "DATA/MUSIC/MENU.MP3");
  EXPECT_STREQ(sound.GetTrackName(1), "DATA/MUSIC/MENU.MP3");
  EXPECT_STREQ(sound.GetTrackName(2), "DATA/MUSIC/BATTLE0.MP3");  // a blank line names no track
  EXPECT_STREQ(sound.GetTrackName(3), "DATA/MUSIC/WIN.MP3");
  EXPECT_STREQ(sound.GetTrackName(4), "DATA/MUSIC/SOLO0.MP3");
  EXPECT_STREQ(sound.GetTrackName(5), "");
  EXPECT_EQ(sound.GetVariantCount(2), 3u);
  EXPECT_EQ(sound.GetVariantCount(3), 0u);
  EXPECT_EQ(sound.GetVariantCount(4), 0u);
}

TEST_F(SoundMusic, BadNamesAndExtraLinesAreLoggedAndSkipped) {
  std::string list = "MENU\n" + std::string(32, 'L') + "\n../WIN\nWIN\nGONE\n";
  for (int i = 5; i < 17; ++i) list += "WIN\n";
  list += "EXTRA\n";
  Write("DATA/LIST.TXT", list);
  const size_t mark = LogMark();
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/LIST.TXT", nullptr);
  sound.LoadMusicDefs("DATA/NOLIST.TXT", nullptr);
  std::string log = datatest::LogSince(mark);
  // A skipped line keeps its track number, so the tracks after it stay where they belong.
  EXPECT_STREQ(sound.GetTrackName(1), "");
  EXPECT_STREQ(sound.GetTrackName(2), "");
  EXPECT_STREQ(sound.GetTrackName(3), "DATA/MUSIC/WIN.MP3");
  EXPECT_STREQ(sound.GetTrackName(4), "DATA/MUSIC/GONE.MP3");
  EXPECT_STREQ(sound.GetTrackName(15), "DATA/MUSIC/WIN.MP3");
  for (const char* line : {"is too long (max 31 chars)...", "Music Filename ../WIN in DATA/LIST.TXT is not a plain file name",
                           "COULD NOT FIND MUSIC FILE DATA/MUSIC/GONE.MP3", "Too many music tracks WIN (MAX is 16)",
                           "Too many music tracks EXTRA (MAX is 16)", "Missing Music Def file DATA/NOLIST.TXT"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_F(SoundMusic, ACampaignsListReplacesTheTracksItCoversAndPrefersItsOwnFiles) {
  Write("CAMP/DATA/MUSIC.TXT", "Menu\nBATTLE0\n");
  Music("CAMP/DATA/MUSIC/MENU.MP3", "LOSE");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  sound.LoadMusicDefs("CAMP/DATA/MUSIC.TXT", "CAMP");
  EXPECT_STREQ(sound.GetTrackName(0), "CAMP/DATA/MUSIC/MENU.MP3");
  EXPECT_STREQ(sound.GetTrackName(1), "DATA/MUSIC/BATTLE0.MP3");
  EXPECT_EQ(sound.GetVariantCount(1), 3u);
  EXPECT_STREQ(sound.GetTrackName(2), "DATA/MUSIC/BATTLE0.MP3");
  EXPECT_STREQ(sound.GetTrackName(4), "DATA/MUSIC/SOLO0.MP3");
}

TEST_F(SoundMusic, AChangeOfTrackCrossFadesOverSixteenTicks) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  sound.RestartMusic(0);
  EXPECT_EQ(sound.GetLastChannel(), 0);
  EXPECT_EQ(sound.GetCurrentTrack(), 0);
  EXPECT_TRUE(sound.IsMusicStreamOpen(0));
  EXPECT_EQ(sound.GetMusicLevel(0), 127);
  EXPECT_GT(Render(sound, 0.5), 0.0);

  // The same file (track 1 names MENU too) changes nothing.
  sound.PlayMusic(0);
  sound.PlayMusic(1);
  EXPECT_EQ(sound.GetLastChannel(), 0);
  EXPECT_FALSE(sound.IsMusicStreamOpen(1));

  sound.PlayMusic(3);
  EXPECT_EQ(sound.GetCurrentTrack(), 3);
  EXPECT_EQ(sound.GetLastChannel(), 1);
  EXPECT_EQ(sound.GetMusicFade(0), MUSIC_FADE_OUT);
  EXPECT_EQ(sound.GetMusicFade(1), MUSIC_FADE_IN);
  EXPECT_EQ(sound.GetMusicLevel(0), 0);
  EXPECT_EQ(sound.GetMusicLevel(1), 0);
  for (int tick = 1; tick <= 16; ++tick) {
    sound.TimerTick();
    sound.Update();
    const int expected = tick * 8 < 127 ? tick * 8 : 127;
    EXPECT_EQ(sound.GetMusicLevel(1), expected) << tick;
    EXPECT_EQ(sound.IsMusicStreamOpen(0), tick < 16) << tick;  // the old track ends at full fade
  }
  EXPECT_TRUE(sound.IsMusicStreamOpen(1));
  EXPECT_STREQ(sound.GetMusicFile(1), "DATA/MUSIC/WIN.MP3");

  // Two quick changes: the older new track fades out on the other channel.
  sound.PlayMusic(0);
  sound.PlayMusic(4);
  EXPECT_EQ(sound.GetLastChannel(), 1);
  EXPECT_STREQ(sound.GetMusicFile(0), "DATA/MUSIC/MENU.MP3");
  EXPECT_EQ(sound.GetMusicFade(0), MUSIC_FADE_OUT);
  EXPECT_STREQ(sound.GetMusicFile(1), "DATA/MUSIC/SOLO0.MP3");
  EXPECT_EQ(sound.GetMusicFade(1), MUSIC_FADE_IN);
}

TEST_F(SoundMusic, VariantsFollowOneAnotherAndAPlainTrackLoops) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  SetRandomSeed(12345);
  uint32_t seed = 12345;
  const char first = static_cast<char>('0' + RandomStep(seed) % 3);
  const char second = static_cast<char>('0' + RandomStep(seed) % 3);
  sound.RestartMusic(2);
  EXPECT_EQ(std::string(sound.GetMusicFile(0)), std::string("DATA/MUSIC/BATTLE") + first + ".MP3");

  // A variant plays once; the next one starts at full level when it is done.
  Render(sound, 6.5);  // longer than any variant here
  EXPECT_EQ(sound.GetMixer().StreamStatus(0), SND_STATUS_DONE);
  sound.Update();
  EXPECT_EQ(std::string(sound.GetMusicFile(0)), std::string("DATA/MUSIC/BATTLE") + second + ".MP3");
  EXPECT_EQ(sound.GetMixer().StreamStatus(0), SND_STATUS_PLAYING);
  EXPECT_EQ(sound.GetMusicFade(0), MUSIC_FADE_NONE);

  // SOLO0 has no variants: it loops.
  sound.RestartMusic(4);
  Render(sound, 4.0);
  EXPECT_EQ(sound.GetMixer().StreamStatus(1), SND_STATUS_PLAYING);
}

TEST_F(SoundMusic, ATrackFadingOutEndsWithItsVariant) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  sound.RestartMusic(2);
  sound.PlayMusic(3);
  Render(sound, 6.5);  // the variant on channel 0 plays out while its level is still low
  sound.TimerTick();
  sound.Update();
  EXPECT_FALSE(sound.IsMusicStreamOpen(0));
  EXPECT_EQ(sound.GetMusicFade(0), MUSIC_FADE_NONE);
}

TEST_F(SoundMusic, TheMusicVolumeTakesEffectAtOnceAtFullLevel) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  EXPECT_EQ(sound.GetMusicVolume(), 84);
  sound.RestartMusic(3);
  EXPECT_GT(Render(sound, 0.5), 0.0);
  sound.SetMusicVolume(0);
  EXPECT_EQ(Render(sound, 0.5), 0.0);
  EXPECT_FATAL(sound.SetMusicVolume(128), "val <= MAX_VOLUME");
}

TEST_F(SoundMusic, MusicAssertionsAndMissingTracks) {
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  EXPECT_FATAL(sound.FadeOutMusic(), "mLastChannel != -1");
  EXPECT_FATAL(sound.PlayMusic(0), "mLastChannel != -1");  // before the first RestartMusic
  EXPECT_FATAL(sound.PlayMusic(16), "track<SFX_MAX_MUSIC");
  EXPECT_FATAL(sound.PlayMusic(-1), "track<SFX_MAX_MUSIC");
  EXPECT_FATAL(sound.RestartMusic(16), "track < SFX_MAX_MUSIC");

  const size_t mark = LogMark();
  sound.RestartMusic(9);  // a track the list does not name
  std::string log = datatest::LogSince(mark);
  EXPECT_NE(log.find("NO MUSIC TRACK DEFINED FOR TRACK 9"), std::string::npos) << log;
  EXPECT_NE(log.find("ME: "), std::string::npos) << log;
  EXPECT_FALSE(sound.IsMusicStreamOpen(sound.GetLastChannel()));

  Write("DATA/MUSIC/WIN.MP3", "not an MP3 at all");
  sound.PlayMusic(3);
  EXPECT_NE(datatest::LogSince(mark).find("ME: DATA/MUSIC/WIN.MP3"), std::string::npos);
  EXPECT_FALSE(sound.IsMusicStreamOpen(sound.GetLastChannel()));
}

}  // namespace
