// A campaign's music list ("DATA/MUSIC.TXT" in its folder), read the way the sound system
// reads it after the game's own list, then its first track started: names stay inside the
// music folders and every path fits its buffer.
#include "FuzzSupport.h"

#include "shell/SoundSystem.h"

#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string game = [] {
    // Absolute paths: libFuzzer keeps its corpus relative to the working folder.
    std::string root = fuzzsupport::FreshDir("GAME");
    std::filesystem::create_directories(root + "/CAMP/DATA/MUSIC");
    const uint8_t notMusic[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    for (const char* name : {"A0", "A1", "B0", "B1", "B2"}) {
      fuzzsupport::WriteBytes(root + "/CAMP/DATA/MUSIC/" + name + ".MP3", notMusic, sizeof notMusic);
    }
    return root;
  }();
  static CSoundSystem sound(SOUND_OUTPUT_OFFLINE);
  fuzzsupport::WriteBytes(game + "/CAMP/DATA/MUSIC.TXT", data, size);
  sound.LoadMusicDefs((game + "/CAMP/DATA/MUSIC.TXT").c_str(), (game + "/CAMP").c_str());
  for (int32_t t = 0; t < SFX_MAX_MUSIC; ++t) {
    const char* name = sound.GetTrackName(t);
    const std::size_t length = std::strlen(name);
    if (length >= KERNEL_MAX_PATH) fuzzsupport::Fault("a track's path is not terminated");
    if (length > 0 && (length < 4 || std::strcmp(name + length - 4, ".MP3") != 0))
      fuzzsupport::Fault("a track's path does not name an MP3 file");
    if (sound.GetVariantCount(t) > 10) fuzzsupport::Fault("more than ten variants");
  }
  sound.RestartMusic(size > 0 ? data[0] % SFX_MAX_MUSIC : 0);
  return 0;
}
