/*
 * Drives the mixer without an audio device: a test sets up voices or streams, pulls frames through
 * Render on its own thread, and checks the values and the status. Playback moves on only by the
 * frames rendered, so ends and loop seams can be checked to the exact frame. Voices play generated
 * ramps and constants, while streams play the music files. A voice's loop count has to be set
 * after its sample, because a new sample resets it.
 */
#include "platform/snd/SndMixer.h"

#include "platform/snd/SndTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using sndtest::Constant;
using sndtest::MakeSample;

// The buffer starts at 12345, so frames the mixer failed to write would not pass for silence.
// Frame i lies at 2 * i (left) and 2 * i + 1 (right).
std::vector<int16_t> Render(CSndMixer& mixer, uint32_t frames) {
  std::vector<int16_t> out(frames * SND_CHANNELS, 12345);
  mixer.Render(out.data(), frames);
  return out;
}

TEST(SndMixer, OneShotPlaysItsFramesThenEndsDoneAndSilent) {
  CSndMixer mixer;
  EXPECT_EQ(mixer.VoiceStatus(3), SND_STATUS_DONE);
  // The value is the frame number, negated on the right, so one output value tells both position
  // and side.
  mixer.SetVoiceSample(3, MakeSample(1000, [](uint32_t i) { return std::pair<int, int>(int(i), -int(i)); }));
  ASSERT_TRUE(mixer.StartVoice(3));
  EXPECT_EQ(mixer.VoiceStatus(3), SND_STATUS_PLAYING);

  // 999 of 1000 frames leave one to play, so the voice is still playing. The next block opens with
  // that frame, value 999, and the check for silence skips its two values.
  std::vector<int16_t> first = Render(mixer, 999);
  EXPECT_EQ(mixer.VoiceStatus(3), SND_STATUS_PLAYING);
  std::vector<int16_t> rest = Render(mixer, 600);
  EXPECT_EQ(mixer.VoiceStatus(3), SND_STATUS_DONE);
  EXPECT_EQ(first[2 * 998], 998);
  EXPECT_EQ(first[2 * 998 + 1], -998);
  EXPECT_EQ(rest[0], 999);
  EXPECT_TRUE(std::all_of(rest.begin() + 2, rest.end(), [](int16_t v) { return v == 0; }));

  // The voice keeps its sample: it starts again from the beginning; ending it silences it.
  ASSERT_TRUE(mixer.StartVoice(3));
  // Index 2 is the left side of frame 1. Frame 0 holds 0 and could not be told from silence.
  EXPECT_EQ(Render(mixer, 2)[2], 1);
  mixer.EndVoice(3);
  EXPECT_EQ(mixer.VoiceStatus(3), SND_STATUS_DONE);
  EXPECT_EQ(Render(mixer, 1)[0], 0);
}

TEST(SndMixer, LoopCountZeroRepeatsAndACountPlaysThatManyTimes) {
  CSndMixer mixer;
  // Values run from 1 to 100, so a 0 in the output can only be silence.
  auto ramp = MakeSample(100, [](uint32_t i) { return std::pair<int, int>(int(i) + 1, int(i) + 1); });
  mixer.SetVoiceSample(0, ramp);
  mixer.SetVoiceLoopCount(0, 0);
  mixer.StartVoice(0);
  // Ten and a half passes in one call, so the loop seams fall inside a single block; the last
  // frame, 1049, holds 50.
  std::vector<int16_t> out = Render(mixer, 1050);
  for (uint32_t i = 0; i < 1050; ++i) ASSERT_EQ(out[2 * i], int(i % 100) + 1) << i;
  EXPECT_EQ(mixer.VoiceStatus(0), SND_STATUS_PLAYING);

  mixer.SetVoiceSample(1, ramp);
  mixer.SetVoiceLoopCount(1, 3);
  // Voice 0 loops without end and would otherwise be mixed into what voice 1 plays.
  mixer.EndVoice(0);
  mixer.StartVoice(1);
  out = Render(mixer, 400);
  // Three plays of 100 frames end with frame 299; frame 300 is the first silent one.
  EXPECT_EQ(out[2 * 299], 100);
  EXPECT_EQ(out[2 * 300], 0);
  EXPECT_EQ(mixer.VoiceStatus(1), SND_STATUS_DONE);

  // A new sample puts the loop count back to one play.
  mixer.SetVoiceSample(1, ramp);
  mixer.StartVoice(1);
  out = Render(mixer, 200);
  // Were the count of 3 still in force, frame 100 would start a second pass with the value 1.
  EXPECT_EQ(out[2 * 100], 0);
}

TEST(SndMixer, VolumeAndPanSetEachSide) {
  struct Case {
    float volume, pan;
    // Left is volume * min(1, 2 * (1 - pan)) and right is volume * min(1, 2 * pan), times 10000.
    // Volume 0.5 with pan 0.75 gives 2500 and 5000.
    int left, right;
  } cases[] = {
      {1.0f, 0.5f, 10000, 10000},          // centre: full on both sides
      {0.0f, 0.5f, 0, 0},                  // volume 0 is silent
      {1.0f, 0.0f, 10000, 0},              // hard left
      {1.0f, 1.0f, 0, 10000},              // hard right
      {1.0f, 63.0f / 127.0f, 10000, 9921}, // the game's pan 0 leans a little to the left
      {0.5f, 0.75f, 2500, 5000},
      {2.0f, -1.0f, 10000, 0},             // out of range values are held to the ends
  };
  for (const Case& c : cases) {
    CSndMixer mixer;
    mixer.SetVoiceSample(5, Constant(10, 10000));
    mixer.SetVoiceVolumePan(5, c.volume, c.pan);
    mixer.StartVoice(5);
    std::vector<int16_t> out = Render(mixer, 1);
    EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
  }
}

TEST(SndMixer, VoicesAddUpAndClipAtTheSixteenBitLimits) {
  CSndMixer mixer;
  for (uint32_t v = 0; v < SND_VOICES; ++v) {
    mixer.SetVoiceSample(v, Constant(4, v < 8 ? 1000 : -5000));
    mixer.StartVoice(v);
  }
  std::vector<int16_t> out = Render(mixer, 1);
  // The sum is -32000, still inside the 16-bit range, so nothing is clipped yet. The two voices of
  // 30000 below add up to 60000 and are held at 32767.
  EXPECT_EQ(out[0], 8 * 1000 - 8 * 5000);
  mixer.SetVoiceSample(0, Constant(4, 30000));
  mixer.SetVoiceSample(1, Constant(4, 30000));
  // These voices have played one of their four frames and would still sound in the next block.
  for (uint32_t v = 2; v < SND_VOICES; ++v) mixer.EndVoice(v);
  mixer.StartVoice(0);
  mixer.StartVoice(1);
  EXPECT_EQ(Render(mixer, 1)[0], 32767);
  EXPECT_FALSE(mixer.StartVoice(SND_VOICES));
  EXPECT_FALSE(mixer.StartVoice(2) && mixer.VoiceStatus(2) != SND_STATUS_PLAYING);
}

TEST(SndMixer, AVoiceWithoutASampleCannotStart) {
  CSndMixer mixer;
  EXPECT_FALSE(mixer.StartVoice(0));
  mixer.SetVoiceSample(0, std::make_shared<SndSample>());
  EXPECT_TRUE(mixer.StartVoice(0));
  Render(mixer, 1);
  EXPECT_EQ(mixer.VoiceStatus(0), SND_STATUS_DONE);  // an empty sample plays out at once
}

std::unique_ptr<CSndMp3Stream> Open(const char* name) {
  auto stream = std::make_unique<CSndMp3Stream>();
  std::string error;
  EXPECT_TRUE(stream->Open(sndtest::MusicFile(name), error)) << error;
  return stream;
}

// Renders one second of the given streams, each at half volume, centred.
std::vector<int16_t> StreamSecond(std::initializer_list<const char*> names) {
  CSndMixer mixer;
  uint32_t slot = 0;
  for (const char* name : names) {
    mixer.SetStream(slot, Open(name));
    mixer.SetStreamVolumePan(slot, 0.5f, 0.5f);
    mixer.StartStream(slot++);
  }
  return Render(mixer, SND_RATE);
}

TEST(SndMixer, TwoMusicStreamsMixIntoTheSumOfEach) {
  std::vector<int16_t> menu = StreamSecond({"MENU"});
  std::vector<int16_t> battle = StreamSecond({"BATTLE0"});
  std::vector<int16_t> both = StreamSecond({"MENU", "BATTLE0"});
  int64_t energy = 0;
  for (std::size_t i = 0; i < both.size(); ++i) {
    // The match is exact, with no tolerance for rounding: scaling the streams after adding them
    // could differ by one.
    ASSERT_EQ(both[i], std::clamp(menu[i] + battle[i], -32768, 32767)) << i;
    // Squares of 16-bit values reach 2^30, so two of them can already overflow a 32-bit sum.
    energy += int64_t{menu[i]} * menu[i] + int64_t{battle[i]} * battle[i];
  }
  EXPECT_GT(energy / int64_t(both.size()), 100 * 100);  // real music, not silence
}

TEST(SndMixer, StreamStatusFollowsItsLife) {
  CSndMixer mixer;
  EXPECT_EQ(mixer.StreamStatus(0), SND_STATUS_FREE);
  mixer.SetStream(0, Open("WIN"));
  EXPECT_EQ(mixer.StreamStatus(0), SND_STATUS_STOPPED);
  mixer.SetStreamLoopCount(0, 1);
  mixer.StartStream(0);
  EXPECT_EQ(mixer.StreamStatus(0), SND_STATUS_PLAYING);
  // WIN lasts 3 s: played once it is done by 3.5 s, and not before 2.5 s.
  Render(mixer, SND_RATE * 5 / 2);
  EXPECT_EQ(mixer.StreamStatus(0), SND_STATUS_PLAYING);
  Render(mixer, SND_RATE);
  EXPECT_EQ(mixer.StreamStatus(0), SND_STATUS_DONE);

  mixer.SetStream(1, Open("WIN"));
  mixer.SetStreamLoopCount(1, 0);
  mixer.StartStream(1);
  // Seven seconds take the 3 s track past its end twice, at about 3 s and 6 s.
  std::vector<int16_t> out = Render(mixer, SND_RATE * 7);
  EXPECT_EQ(mixer.StreamStatus(1), SND_STATUS_PLAYING);
  // Single zeros are normal in music; only a tail of 2000 zero values, 1000 frames, counts as
  // silence.
  EXPECT_NE(std::count(out.end() - 2000, out.end(), int16_t{0}), 2000);  // still sounding after 7 s

  // A null stream frees the slot even while it is playing.
  mixer.SetStream(1, nullptr);
  EXPECT_EQ(mixer.StreamStatus(1), SND_STATUS_FREE);
}

}  // namespace
