#pragma once
// A light set as the battle reads it from a lighting file: the world light that lights the
// terrain and the objects, the squad light for the figures, fog, shadow, bloom and the fill
// colour. The map keeps three (day, twilight, night) and the current one; the 3D side
// builds its scene lights from the current set.
//
// Lighting file (text data file):
//   SHADOWCOLOUR r, g, b      BLOOMSHARPNESS n      BLOOMBLUR n      FILLCOLOUR r, g, b
//   [WORLDLIGHT] and [SQUADLIGHT]: DIRECTION x, y, z   AMBIENT r, g, b   COLOUR r, g, b
//   [FOG]: START d   END d   COLOUR r, g, b
// Colours are 0..1 per channel; everything is optional.
#include <cstdint>

struct TLightSettings {
  float direction[3];   // normalised when read
  float ambient[3];
  float colour[3];
  float start[3];       // the direction the scene uses (the time of day may turn it)
};

struct CLightingSettings {
  TLightSettings world;
  TLightSettings squad;
  std::uint32_t worldAmbient;   // packed 0x00RRGGBB
  std::uint32_t squadAmbient;
  float fogColour[3];
  std::uint32_t fogColourPacked;
  float fogStart;
  float fogEnd;
  std::int32_t bloomSharpness;
  std::int32_t bloomBlur;
  std::uint32_t shadowColour;   // packed
  float fillColour[3];
  std::uint8_t loaded;
};

// Zeroes the set, its loaded flag included.
void ClearLighting(CLightingSettings& lighting);
// Fills the set from a lighting file; a missing file is no error: the set keeps the
// defaults and its loaded flag stays clear.
void LoadLighting(CLightingSettings& lighting, const char* path);

// Each channel times 255, clamped to 0..255, as 0x00RRGGBB.
std::uint32_t ColourToRGB(const float (&colour)[3]);
