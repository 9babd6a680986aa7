// The mixer behind SDL's audio output, on the dummy driver (tests and CI): the device pulls on
// its own thread while this one changes voices, as the game does.
#include "platform/snd/SndDevice.h"
#include "platform/snd/SndMixer.h"

#include "platform/snd/SndTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SndDevice, PlaysTwoPannedSamplesThroughTheOutput) {
  CSndMixer mixer;
  CSndDevice device;
  std::string error;
  ASSERT_TRUE(device.Open(mixer, error)) << error;
  EXPECT_TRUE(device.IsOpen());

  // A tenth of a second each, one on the left, one on the right.
  mixer.SetVoiceSample(0, sndtest::Constant(SND_RATE / 10, 8000));
  mixer.SetVoiceSample(1, sndtest::Constant(SND_RATE / 10, -8000));
  mixer.SetVoiceVolumePan(0, 1.0f, 0.0f);
  mixer.SetVoiceVolumePan(1, 1.0f, 1.0f);
  mixer.StartVoice(0);
  mixer.StartVoice(1);
  const auto start = std::chrono::steady_clock::now();
  int changes = 0;
  while ((mixer.VoiceStatus(0) == SND_STATUS_PLAYING || mixer.VoiceStatus(1) == SND_STATUS_PLAYING) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    mixer.SetVoiceVolumePan(0, 1.0f, float(changes++ % 10) / 20.0f);  // changed while it plays
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(mixer.VoiceStatus(0), SND_STATUS_DONE);
  EXPECT_EQ(mixer.VoiceStatus(1), SND_STATUS_DONE);
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  device.Close();
}

}  // namespace
