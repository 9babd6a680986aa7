// The sound system's effect channels and banks, mixed offline.
#include "shell/SoundSystem.h"

#include "shell/SoundTestFolder.h"
#include "support/Fatal.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using soundtest::ConstantWav;

class SoundEffects : public soundtest::SoundFolder {
 protected:
  void SetUp() override {
    SoundFolder::SetUp();
    Write("DATA/SOUNDS/SHORT.WAV", ConstantWav(100, 10000));
    Write("DATA/SOUNDS/LONG.WAV", ConstantWav(44100, 20000));
    Write("DATA/SOUNDS/Mixed_Case.wav", ConstantWav(100, 3000));
  }

  std::vector<int16_t> Render(CSoundSystem& sound, uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    sound.GetMixer().Render(out.data(), frames);
    return out;
  }
};

TEST_F(SoundEffects, PlaySampleTakesTheChannelAskedOrTheFirstIdleOneOfARange) {
  Write("DATA/SFX0.TXT", "SHORT 0\r\nLONG 1\r\n");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);

  // Channels 2, 3 and 4 in turn while the others play, then none.
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 2, 5, 0), 2);
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 2, 5, 0), 3);
  EXPECT_EQ(sound.PlaySample(0, 127, 0, 2, 5, 0), 4);
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 2, 5, 0), -1);
  Render(sound, 200);  // the short one on channel 4 plays out
  EXPECT_FALSE(sound.IsChannelPlaying(4));
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 2, 5, 0), 4);

  // End 255: exactly the first channel, busy or not, from the start of the new sample.
  EXPECT_EQ(sound.PlaySample(0, 127, 0, 3, 255, 0), 3);
  sound.StopChannel(2);
  sound.StopChannel(4);
  std::vector<int16_t> out = Render(sound, 150);
  EXPECT_EQ(out[0], 10000);          // channel 3 restarted with SHORT
  EXPECT_EQ(out[2 * 120], 0);        // which has ended by frame 100
  EXPECT_FALSE(sound.IsChannelPlaying(3));

  // Channels that do not exist play nothing.
  EXPECT_EQ(sound.PlaySample(0, 127, 0, 16, 255, 0), -1);
  EXPECT_EQ(sound.PlaySample(0, 127, 0, -1, 3, 0), -1);
  EXPECT_EQ(sound.PlaySample(0, 127, 0, 14, 40, 0), 14);
}

TEST_F(SoundEffects, VolumeAndPanScaleByTheEffectsVolume) {
  Write("DATA/SFX0.TXT", "SHORT 0\n");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  struct Case {
    int32_t volume, pan;
    int left, right;
  } cases[] = {
      {127, 0, 10000, 9921},    // pan 0 is (0 + 63) / 127: a little to the left
      {127, -63, 10000, 0},
      {127, 63, 157, 10000},   // 63 is 126/127: the left keeps a little
      {0, 0, 0, 0},
      {64, -63, 5039, 0},       // 64 * 127 / 127 / 127.0
  };
  for (const Case& c : cases) {
    ASSERT_EQ(sound.PlaySample(0, c.volume, c.pan, 5, 255, 0), 5);
    std::vector<int16_t> out = Render(sound, 1);
    EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
    sound.StopChannel(5);
  }
  // A playing channel takes a new volume and pan; the -1 of a failed play, or any other
  // channel outside 0..15, is ignored.
  sound.PlaySample(0, 127, 0, 5, 255, 0);
  sound.SetChannelVolumePan(5, 127, -63);
  sound.SetChannelVolumePan(-1, 0, 0);
  sound.SetChannelVolumePan(16, 0, 0);
  std::vector<int16_t> out = Render(sound, 1);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 0);
}

TEST_F(SoundEffects, ChannelAndBankAssertions) {
  Write("DATA/SFX0.TXT", "SHORT 0\n");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  EXPECT_FATAL(sound.PlaySample(0, 127, 0, 0, 1, -1), "bank>=0 && \"PlaySample\"");
  EXPECT_FATAL(sound.PlaySample(0, 127, 0, 0, 1, 8), "bank<MAX_SAMPLE_BANKS && \"PlaySample\"");
  EXPECT_FATAL(sound.StopChannel(16), "channel>=0 && channel < MAX_CHANNELS");
  EXPECT_FATAL(sound.StopChannel(-1), "channel>=0 && channel < MAX_CHANNELS");
  EXPECT_FATAL(sound.IsChannelPlaying(-1), "channel>=0");
  EXPECT_FATAL(sound.IsChannelPlaying(16), "channel < MAX_CHANNELS");
}

TEST_F(SoundEffects, ASampleABankLacksPlaysFromBankZeroAndOneOutsideTheBankPlaysNothing) {
  Write("DATA/SFX0.TXT", "SHORT 0\nLONG 1\n");
  Write("DATA/SFX3.TXT", "MIXED_CASE 1\n");  // the file's name on disk differs in case
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  EXPECT_EQ(sound.PlaySample(0, 127, -63, 0, 255, 3), 0);  // bank 3 lacks 0: bank 0's SHORT
  std::vector<int16_t> out = Render(sound, 1);
  EXPECT_EQ(out[0], 10000);
  sound.StopChannel(0);
  EXPECT_EQ(sound.PlaySample(1, 127, -63, 1, 255, 3), 1);  // bank 3's own
  out = Render(sound, 1);
  EXPECT_EQ(out[0], 3000);
  for (int32_t sample : {-1, 2, 383, 384, 100000}) EXPECT_EQ(sound.PlaySample(sample, 127, 0, 0, 16, 3), -1) << sample;
  EXPECT_EQ(sound.GetSampleCount(0), 2);
  EXPECT_EQ(sound.GetSampleCount(3), 2);
  EXPECT_EQ(sound.GetSampleCount(8), 0);

  // PlaySound: channel 0, centred, at the effects volume; the same fallback; -1 for nothing.
  sound.StopAllChannels();
  EXPECT_EQ(sound.PlaySound(0, 5), 0);
  out = Render(sound, 1);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[1], 10000);
  EXPECT_EQ(sound.PlaySound(-1, 0), -1);
  EXPECT_EQ(sound.PlaySound(384, 0), -1);
  EXPECT_EQ(sound.PlaySound(0, 99), 0);  // a bank that does not exist is bank 0
}

TEST_F(SoundEffects, BankLinesKeepTheirIndexInsideEachBank) {
  // CR LF lines; the highest index of bank 0 does not stop bank 1 from loading.
  Write("DATA/SFX0.TXT", "// the core bank\r\nLONG 383\r\nSHORT 384\r\nSHORT -1\r\nSHORT 2 // two\r\n");
  Write("DATA/SFX1.TXT", "SHORT 5\r\nNOFILE 7\r\n");
  const size_t mark = LogMark();
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  EXPECT_EQ(sound.GetSampleCount(0), 384);
  EXPECT_EQ(sound.PlaySample(383, 127, 0, 0, 255, 0), 0);
  EXPECT_EQ(sound.PlaySample(2, 127, 0, 1, 255, 0), 1);
  EXPECT_EQ(sound.PlaySample(5, 127, 0, 2, 255, 1), 2);
  EXPECT_EQ(sound.PlaySample(7, 127, 0, 3, 255, 1), -1);  // its file is missing
  std::string log = datatest::LogSince(mark);
  EXPECT_NE(log.find("TOO MANY SAMPLES:  Failed to load sample SHORT (index 384"), std::string::npos) << log;
  EXPECT_NE(log.find("(index -1"), std::string::npos) << log;
  EXPECT_NE(log.find("FAILED to load sample DATA/SOUNDS/NOFILE.WAV (7)"), std::string::npos) << log;
  EXPECT_NE(log.find("Could not find SFX file DATA/SFX2.TXT"), std::string::npos) << log;
}

TEST_F(SoundEffects, ASampleIsConvertedWhenFirstPlayedAndALaterLoadReplacesIt) {
  // Samples wait unconverted until played: a line read later for the same index wins unless
  // its file fails, a broken file is refused when the bank loads, and loading the banks
  // again drops the converted samples with the rest.
  Write("DATA/SOUNDS/BROKEN.WAV", "RIFF but not a wave");
  Write("DATA/SFX0.TXT", "SHORT 0\nLONG 0\nLONG 1\nNOFILE 1\nSHORT 2\nBROKEN 2\n");
  const size_t mark = LogMark();
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  EXPECT_NE(datatest::LogSince(mark).find("FAILED to load sample DATA/SOUNDS/BROKEN.WAV (2)"), std::string::npos);
  const struct {
    int32_t sample;
    int16_t level;
  } played[] = {{0, 20000}, {1, 20000}, {2, 10000}, {0, 20000}};
  for (const auto& c : played) {
    sound.StopAllChannels();
    ASSERT_EQ(sound.PlaySample(c.sample, 127, 0, 0, 255, 0), 0) << c.sample;
    EXPECT_EQ(Render(sound, 1)[0], c.level) << c.sample;
  }

  Write("DATA/SFX0.TXT", "MIXED_CASE 0\n");
  sound.LoadSfxFiles(nullptr, nullptr);
  sound.StopAllChannels();
  ASSERT_EQ(sound.PlaySample(0, 127, 0, 0, 255, 0), 0);
  EXPECT_EQ(Render(sound, 1)[0], 3000);
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 1, 255, 0), -1);
}

TEST_F(SoundEffects, AMalformedLineOfTheGamesOwnBankIsFatal) {
  Write("DATA/SFX0.TXT", "SHORT 0\nBROKEN\n");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  EXPECT_FATAL(sound.LoadSfxFiles(nullptr, nullptr), "Malformed entry in the sfx file\nBROKEN\nDATA/SFX0.TXT");
}

TEST_F(SoundEffects, ACampaignsBanksAndSoundsOverrideAndItsFaultsAreOnlyLogged) {
  Write("DATA/SFX0.TXT", "SHORT 0\nLONG 1\n");
  Write("DATA/SFX1.TXT", "SHORT 4\n");
  Write("CAMP/DATA/SFX0.TXT", "LONG 0\nBROKEN\nSHORT x\n..\\..\\X 3\n");
  Write("CAMP/SOUNDS/SHORT.WAV", ConstantWav(50, -7000));
  Write("CAMP/DATA/SFX2.TXT", std::string("[") + std::string(40, 'A') + "]\n");  // refused whole
  const size_t mark = LogMark();
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles("CAMP/DATA", "CAMP/SOUNDS");
  std::string log = datatest::LogSince(mark);
  EXPECT_NE(log.find("Malformed entry in the sfx file\nBROKEN"), std::string::npos) << log;
  EXPECT_NE(log.find("not a plain file name"), std::string::npos) << log;
  EXPECT_NE(log.find("SFX file CAMP/DATA/SFX2.TXT refused"), std::string::npos) << log;

  // Bank 0 is the campaign's from index 0: LONG at 0, nothing at 1; bank 1 is still the core's
  // SHORT, from the campaign's sound folder.
  EXPECT_EQ(sound.GetSampleCount(0), 1);
  EXPECT_EQ(sound.PlaySample(1, 127, 0, 0, 255, 0), -1);
  EXPECT_EQ(sound.PlaySample(0, 127, -63, 0, 255, 0), 0);
  EXPECT_EQ(Render(sound, 1)[0], 20000);
  sound.StopChannel(0);
  EXPECT_EQ(sound.PlaySample(4, 127, -63, 1, 255, 1), 1);
  EXPECT_EQ(Render(sound, 1)[0], -7000);
}

TEST_F(SoundEffects, SamplesInTheUsersGlobalFolderReplaceTheGamesOwn) {
  char global[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("GLOBAL", global));
  testsupport::WriteFileBytes(std::string(global) + "/SOUNDS/SHORT.WAV", ConstantWav(100, 1234));
  Write("DATA/SFX0.TXT", "SHORT 0\n");
  CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  sound.LoadSfxFiles(nullptr, nullptr);
  sound.PlaySample(0, 127, -63, 0, 255, 0);
  EXPECT_EQ(Render(sound, 1)[0], 1234);
}

// The NoSound setting, or no sound device at all (SDL finds no driver here): the system works
// silently. The reason is said in one line; a missing device is not blamed on another program.
TEST_F(SoundEffects, NoSoundOrNoDeviceLeavesTheSystemSilent) {
  Write("DATA/SFX0.TXT", "SHORT 0\n");
  const struct {
    const char* why;
    bool noSoundSetting;  // else the device is asked for and none opens
    const char* said;
  } cases[] = {
      {"the NoSound setting", true, "Couldn't initialise sound driver - sound card already in use"},
      {"no sound device", false, "Sound is off: the sound device could not be opened ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const size_t mark = LogMark();
    std::unique_ptr<CSoundSystem> made;
    if (c.noSoundSetting) {
      gTweak.Set(TWEAK_NO_SOUND, 1);
      made = std::make_unique<CSoundSystem>(SOUND_OUTPUT_OFFLINE);
      gTweak.Set(TWEAK_NO_SOUND, 0);
    } else {
      testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
      made = std::make_unique<CSoundSystem>(SOUND_OUTPUT_DEVICE);
    }
    CSoundSystem& sound = *made;
    const std::string log = datatest::LogSince(mark);
    const size_t at = log.find(c.said);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(c.said, at + 1), std::string::npos) << "said once\n" << log;
    if (!c.noSoundSetting) {
      EXPECT_EQ(log.find("already in use"), std::string::npos) << log;
    }
    sound.LoadSfxFiles(nullptr, nullptr);
    EXPECT_FALSE(sound.IsEffectsAvailable());
    EXPECT_EQ(sound.PlaySample(0, 127, 0, 0, 16, 0), -1);
    EXPECT_EQ(sound.PlaySample(0, 127, 0, 3, 255, 0), -1);
    EXPECT_EQ(sound.PlaySound(0, 0), -1);
    sound.PlayMusic(1);  // music calls do nothing, even before any RestartMusic
    sound.FadeOutMusic();
    sound.Update();
    EXPECT_EQ(sound.GetCurrentTrack(), -1);
  }
}

}  // namespace
