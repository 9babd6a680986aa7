// Lighting files as campaigns bring them: any bytes give a light set, refused or read, never
// a stop; packed colours stay within 0x00FFFFFF and a refused file leaves every default.
#include "FuzzSupport.h"

#include "data/LightingSettings.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CLightingSettings lighting;
  LoadLightingFromMemory(lighting, data, static_cast<std::uint32_t>(size), "fuzz.txt");
  if (lighting.shadowColour > 0xFFFFFFu || lighting.worldAmbient > 0xFFFFFFu || lighting.squadAmbient > 0xFFFFFFu) {
    fuzzsupport::Fault("a packed colour has alpha bits");
  }
  if (!lighting.loaded) {
    CLightingSettings defaults;
    SetDefaultLighting(defaults);
    if (std::memcmp(&lighting, &defaults, sizeof(defaults)) != 0) fuzzsupport::Fault("a refused file changed the set");
  }
  return 0;
}
