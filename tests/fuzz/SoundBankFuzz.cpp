// A campaign's sample bank ("SFX0.TXT" in its data folder), loaded the way the sound system
// loads a campaign's banks: parsed as a download, never fatal, names kept inside the folders
// they are looked up in.
#include "FuzzSupport.h"

#include "shell/SoundSystem.h"

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string game = [] {
    // Absolute paths: libFuzzer keeps its corpus relative to the working folder.
    std::string root = fuzzsupport::FreshDir("GAME");
    std::filesystem::create_directories(root + "/CAMP/DATA");
    std::filesystem::create_directories(root + "/CAMP/SOUNDS");
    // A short sample for names that find one: 8-bit mono, 4 frames.
    const uint8_t wav[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                           0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 128, 200, 60, 128};
    fuzzsupport::WriteBytes(root + "/CAMP/SOUNDS/A.WAV", wav, sizeof wav);
    return root;
  }();
  static CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  fuzzsupport::WriteBytes(game + "/CAMP/DATA/SFX0.TXT", data, size);
  sound.LoadSfxFiles((game + "/CAMP/DATA").c_str(), (game + "/CAMP/SOUNDS").c_str());
  const int32_t count = sound.GetSampleCount(0);
  if (count < 0 || count > MAX_BANK_SAMPLES) fuzzsupport::Fault("a bank's sample count is out of range");
  for (int32_t s = 0; s < count && s < 4; ++s) sound.PlaySample(s, 127, 0, 0, 16, 0);
  sound.StopAllChannels();
  return 0;
}
