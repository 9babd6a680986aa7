// The sound system on the sound card (SDL's dummy driver in tests and CI), with its fade
// timer on a thread of its own, playing the sample content of data/.
#include "shell/SoundSystem.h"

#include "data/DataTestSupport.h"
#include "data/Tweak.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SoundSystemDevice, PlaysPannedSamplesAndCrossFadesOnTheTimerThread) {
  datatest::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  gTweak.Set(TWEAK_NO_SOUND, 0);
  CSoundSystem sound(SOUND_OUTPUT_DEVICE);
  ASSERT_TRUE(sound.IsEffectsAvailable());
  sound.LoadSfxFiles(nullptr, nullptr);
  sound.LoadMusicDefs("DATA/MUSIC.TXT", nullptr);
  EXPECT_GE(sound.GetSampleCount(0), 11);
  EXPECT_EQ(sound.GetVariantCount(2), 3u);

  const int32_t left = sound.PlaySample(0, 127, -63, 7, 15, 0);
  const int32_t right = sound.PlaySample(5, 127, 63, 7, 15, 0);
  EXPECT_EQ(left, 7);
  EXPECT_EQ(right, 8);
  sound.RestartMusic(0);
  sound.PlayMusic(2);
  const auto start = Clock::now();
  while ((sound.IsChannelPlaying(7) || sound.IsChannelPlaying(8) || sound.GetMusicLevel(1) < 127) &&
         Clock::now() - start < std::chrono::seconds(20)) {
    sound.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(sound.IsChannelPlaying(7));
  EXPECT_FALSE(sound.IsChannelPlaying(8));
  EXPECT_EQ(sound.GetMusicLevel(1), 127);  // raised by the timer thread, 8 a tick
  // 16 ticks of 100 ms; the first may be one that was due before the change and runs late.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1400));
  sound.Update();
  EXPECT_FALSE(sound.IsMusicStreamOpen(0));  // the front-end track has faded out

  sound.Shutdown();  // joins the timer
  EXPECT_FALSE(sound.IsEffectsAvailable());
  EXPECT_EQ(sound.PlaySample(0, 127, 0, 7, 15, 0), -1);
}

}  // namespace
