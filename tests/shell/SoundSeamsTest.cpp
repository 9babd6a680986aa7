// The sound system behind the seams of the libraries below it.
#include "shell/core/SoundSeams.h"

#include "battleview/sound/SFXCombat.h"
#include "data/DataTestSupport.h"
#include "data/Tweak.h"
#include "shell/SoundSystem.h"
#include "support/SfxFakes.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A smoke run: two combat sounds, one on each side of the listener, through the sound card.
TEST(SoundSeams, CombatSoundsPlayPannedThroughTheSoundCard) {
  datatest::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  gTweak.Set(TWEAK_NO_SOUND, 0);
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 2000);
  CSoundSystem sound(SOUND_OUTPUT_DEVICE);
  ASSERT_TRUE(sound.IsEffectsAvailable());
  sound.LoadSfxFiles(nullptr, nullptr);
  CSoundSfxChannels channels(sound);
  testsupport::FakeSfxWorld world;
  CSFXCombat sfx(channels, world);
  sfx.SetListener({160.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});  // at tile (5, 0)

  sfx.PlaySFX(1000, 500, 0, 0);   // the rifle ahead on one side
  sfx.PlaySFX(-1000, 500, 5, 0);  // the ricochet on the other: negative x is held to 0
  EXPECT_EQ(sfx.GetRecord(7).sample, 0);
  EXPECT_EQ(sfx.GetRecord(8).sample, 5);
  EXPECT_TRUE(sound.IsChannelPlaying(7));
  EXPECT_TRUE(sound.IsChannelPlaying(8));
  const auto start = std::chrono::steady_clock::now();
  while ((sfx.GetRecord(7).sample != -1 || sfx.GetRecord(8).sample != -1) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    sfx.UpdateAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(sfx.GetRecord(7).sample, -1);  // played out, and let go
  EXPECT_EQ(sfx.GetRecord(8).sample, -1);
  EXPECT_EQ(channels.GetSampleCount(0), sound.GetSampleCount(0));
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 0);
}

// The interface's seam: a click plays on channel 0; what no bank holds plays nothing.
TEST(SoundSeams, InterfaceSoundsPlayOnChannelZero) {
  datatest::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  gTweak.Set(TWEAK_NO_SOUND, 0);
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  CSoundUISound ui(sound);
  CUISound& seam = ui;
  seam.PlaySound(-1, 0);
  seam.PlaySound(400, 1);
  EXPECT_FALSE(sound.IsChannelPlaying(0));
  seam.PlaySound(9, 12);  // the radio click, from bank 0 in place of a bank that does not exist
  EXPECT_TRUE(sound.IsChannelPlaying(0));
}

// The battle's seam: what has a place goes to the combat sounds on the effect channels, the
// rest straight to the sound system; music cross-fades there.
TEST(SoundSeams, TheBattlesSoundsReachTheCombatSoundsAndTheSoundSystem) {
  datatest::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  gTweak.Set(TWEAK_NO_SOUND, 0);
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 2000);
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  CSoundSfxChannels channels(sound);
  testsupport::FakeSfxWorld world;
  world.units[1000].x = 5;
  world.units[1000].y = 2;
  world.units[1000].sfx[2] = {3};
  CSFXCombat sfx(channels, world);
  sfx.SetListener({160.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  CSoundBattleSound battle(sound, sfx);
  CBattleSound& seam = battle;

  seam.PlayUnitSFX(1000, 2, 0);   // the unit's variation of type 2
  seam.PlayUnitSound(1000, 4);    // one of its samples
  seam.PlayManSound(1000, 6, 7, 15, 127);  // a sound event of a man's animation
  seam.PlaySFX(500, 100, 5, 0);   // a point of the map
  seam.PlaySFX(500, 100, 5000, 0);  // no bank holds it
  const int32_t samples[] = {3, 4, 6, 5, -1};
  for (int32_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(sfx.GetRecord(7 + c).sample, samples[c]);
    EXPECT_EQ(sound.IsChannelPlaying(7 + c), samples[c] >= 0);
  }
  EXPECT_EQ(sfx.GetRecord(8).unit, 1000);
  EXPECT_EQ(sfx.GetRecord(9).unit, 1000);
  EXPECT_FALSE(sound.IsChannelPlaying(0));
  seam.PlayUISFX(9, 12);  // an interface sound, from bank 0 in place of a bank that does not exist
  EXPECT_TRUE(sound.IsChannelPlaying(0));
  EXPECT_EQ(seam.GetSampleCount(12), 0);
  EXPECT_GT(seam.GetSampleCount(0), 9);

  sound.RestartMusic(0);  // the front end's music plays on channel 0
  seam.PlayMusic(2);
  EXPECT_EQ(sound.GetCurrentTrack(), 2);
  EXPECT_EQ(sound.GetMusicFade(0), MUSIC_FADE_OUT);
  EXPECT_EQ(sound.GetMusicFade(1), MUSIC_FADE_IN);
  seam.FadeOutMusic();
  EXPECT_EQ(sound.GetMusicFade(1), MUSIC_FADE_OUT);
  seam.SwitchMusicChannel(3);
  EXPECT_EQ(sound.GetCurrentTrack(), 3);
  // Track 3 is the battle's music; the end of a battle plays 4 when won and 5 when lost.
  EXPECT_STREQ(sound.GetMusicFile(sound.GetLastChannel()), "DATA/MUSIC/BATTLE1.MP3");
  EXPECT_STREQ(sound.GetTrackName(4), "DATA/MUSIC/WIN.MP3");
  EXPECT_STREQ(sound.GetTrackName(5), "DATA/MUSIC/LOSE.MP3");
  gTweak.Set(TWEAK_MAX_HEAR_DISTANCE, 0);
}

}  // namespace
