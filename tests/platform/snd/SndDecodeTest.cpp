/*
 * Checks that WAV images and MP3 streams both come out as interleaved 16-bit stereo at 44100 Hz,
 * and that unusable bytes are refused with an error text. The WAV tests build their input in
 * memory, so rates and channel layouts can be varied, while the MP3 test opens a music file, reads
 * it block by block to its end and rewinds it.
 */
#include "platform/snd/SndMp3Stream.h"
#include "platform/snd/SndWav.h"

#include "platform/snd/SndTestSupport.h"
#include "tools/support/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The index counts values, not frames, so in stereo the two sides of a frame differ. Values climb
// by 400 from -10000 to 9600 and start again every 50.
std::vector<int16_t> Tone(uint32_t frames, uint16_t channels) {
  std::vector<int16_t> v;
  for (uint32_t i = 0; i < frames * channels; ++i) v.push_back(static_cast<int16_t>((i % 50) * 400 - 10000));
  return v;
}

TEST(SndDecode, WavImagesBecomeStereoAt44100) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    // expectFrames is frames * 44100 / rate, whatever the channel count: 2205 at 22050 Hz gives
    // 4410.
    uint32_t frames, expectFrames;
  } cases[] = {
      {44100, 2, 16, 441, 441},  // already the mixer's format
      {44100, 1, 16, 441, 441},
      {22050, 1, 16, 2205, 4410},
      {22050, 1, 8, 2205, 4410},
      {11025, 2, 16, 1000, 4000},
  };
  for (const Case& c : cases) {
    std::string wav = testsupport::MakeWav(c.rate, c.channels, c.bits, Tone(c.frames, c.channels));
    SndSample sample;
    std::string error;
    ASSERT_TRUE(SndDecodeWav(wav.data(), wav.size(), sample, error)) << error;
    // Resampling may cut or pad a few frames at the end.
    EXPECT_NEAR(double(sample.FrameCount()), double(c.expectFrames), 8.0) << c.rate << " " << c.channels;
    if (c.channels == 1) {
      for (uint32_t i = 0; i < sample.FrameCount(); ++i) ASSERT_EQ(sample.pcm[2 * i], sample.pcm[2 * i + 1]);
    }
  }
  // The mixer's own format comes through untouched.
  std::vector<int16_t> values = Tone(441, 2);
  std::string wav = testsupport::MakeWav(44100, 2, 16, values);
  SndSample sample;
  std::string error;
  ASSERT_TRUE(SndDecodeWav(wav.data(), wav.size(), sample, error));
  EXPECT_EQ(sample.pcm, values);
}

TEST(SndDecode, BrokenWavImagesAreRefusedWithAReason) {
  std::string good = testsupport::MakeWav(22050, 1, 16, Tone(100, 1));
  const std::string cases[] = {"", "RIFF", good.substr(0, 30), "RIFF\x10\0\0\0WAVEjunkjunkjunk", std::string(200, '\xff')};
  for (const std::string& bytes : cases) {
    SndSample sample;
    std::string error;
    EXPECT_FALSE(SndDecodeWav(bytes.data(), bytes.size(), sample, error)) << bytes.size();
    EXPECT_FALSE(error.empty());
    // A refusal must leave no partly decoded frames behind.
    EXPECT_TRUE(sample.pcm.empty());
  }
}

TEST(SndDecode, Mp3MonoAt22050DecodesToStereoAt44100) {
  CSndMp3Stream stream;
  std::string error;
  ASSERT_TRUE(stream.Open(sndtest::MusicFile("WIN"), error)) << error;
  std::vector<int16_t> buffer(4096 * 2);
  uint32_t total = 0, got = 0;
  bool sameSides = true;
  // Read counts frames, so the buffer needs two values for each; a count below 4096 is taken as
  // the end.
  while ((got = stream.Read(buffer.data(), 4096)) > 0) {
    for (uint32_t i = 0; i < got; ++i) sameSides = sameSides && buffer[2 * i] == buffer[2 * i + 1];
    total += got;
    if (got < 4096) break;
  }
  EXPECT_TRUE(sameSides);
  // 3 s of music, and the encoder's padding of a few frames.
  EXPECT_NEAR(double(total), 3.0 * 44100, 0.1 * 44100);
  // The stream stays at its end until Rewind, after which a full block can be read again.
  EXPECT_EQ(stream.Read(buffer.data(), 100), 0u);
  ASSERT_TRUE(stream.Rewind());
  EXPECT_EQ(stream.Read(buffer.data(), 100), 100u);
}

TEST(SndDecode, BytesWithoutMpegAudioAreRefused) {
  std::string wav = testsupport::MakeWav(22050, 1, 16, Tone(1000, 1));
  // The WAV image shows that valid audio in another format is refused too, not only empty or
  // zeroed input.
  const std::vector<uint8_t> cases[] = {{}, std::vector<uint8_t>(wav.begin(), wav.end()), std::vector<uint8_t>(5000, 0)};
  for (const auto& bytes : cases) {
    CSndMp3Stream stream;
    std::string error;
    EXPECT_FALSE(stream.Open(bytes, error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
