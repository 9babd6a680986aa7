#pragma once
// A game folder for the sound system tests: banks, WAV samples and music under a private
// working folder, with the sample music of data/ copied in under the names a test wants.
#include "data/DataTestSupport.h"
#include "data/Tweak.h"
#include "support/TestPaths.h"
#include "tools/support/WavFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

// A WAV of the mixer's own format (44100 Hz, 16-bit stereo) holding `frames` frames of
// `value`, so that what the mixer plays can be checked exactly.
inline std::string ConstantWav(uint32_t frames, int16_t value) {
  return testsupport::MakeWav(44100, 2, 16, std::vector<int16_t>(frames * 2, value));
}

class SoundFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    working = std::make_unique<datatest::ScopedWorkingFolder>(root);
    gTweak.Set(TWEAK_NO_SOUND, 0);
    gTweak.Set(TWEAK_MAX_DEBUG, 1);
    datatest::FreshUserFolder();
  }
  void TearDown() override {
    working.reset();
    gTweak.Set(TWEAK_MAX_DEBUG, 0);
  }

  void Write(const std::string& relative, const std::string& bytes) {
    testsupport::WriteFileBytes(root + "/" + relative, bytes);
  }
  // One of the sample tracks of data/ (MENU, BATTLE0, WIN...) under another name.
  void Music(const std::string& relative, const char* sampleTrack) {
    Write(relative, testsupport::ReadFileBytes(testsupport::SourceDir() + "/data/DATA/MUSIC/" + sampleTrack + ".MP3"));
  }
  size_t LogMark() const { return datatest::LogText().size(); }

  std::string root;
  std::unique_ptr<datatest::ScopedWorkingFolder> working;
};

}  // namespace soundtest
