// The sound system behind the seams of the libraries below it.
#include "shell/SoundSeams.h"

#include "battleview/SFXCombat.h"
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

}  // namespace
