#pragma once
// A light set as a lighting file gives it: the world light that lights the terrain and the
// objects, the squad light for the figures, fog, shadow, bloom and the fill colour. The
// battle map keeps three (day, twilight, night) and the current one; the engine builds its
// scene lights from a set (engine/scene/RenderSettings.h). This is the one reader of the format.
//
// Lighting file (text data file):
//   SHADOWCOLOUR r, g, b      BLOOMSHARPNESS n      BLOOMBLUR n      FILLCOLOUR r, g, b
//   [WORLDLIGHT] and [SQUADLIGHT]: DIRECTION x, y, z   AMBIENT r, g, b   COLOUR r, g, b
//   [FOG]: START d   END d   COLOUR r, g, b
// Colours are 0..1 per channel; vectors are separated by commas or blanks; everything is
// optional. Lighting files arrive with campaigns, so a broken one is refused with a warning
// (the set keeps every default and counts as not loaded) rather than stopping the game.
#include <cstdint>

class CParserChunk;

struct TLightSettings {
  float direction[3];   // normalised when read (a zero direction stays zero)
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
// Every default of a set whose file is missing: lights straight along +y, white, no
// ambient; fog 3000 to 7000 in mid grey (packed with alpha 0x80); black shadows; bloom 5
// and 4; no fill. The loaded flag is clear.
void SetDefaultLighting(CLightingSettings& lighting);
// Fills the set from a lighting file; a missing, unreadable or broken file is no error:
// the set keeps the defaults and its loaded flag stays clear (a broken file warns).
void LoadLighting(CLightingSettings& lighting, const char* path);
// The same from the bytes of a lighting file; `name` only names it in the warning.
void LoadLightingFromMemory(CLightingSettings& lighting, const void* data, std::uint32_t size, const char* name);
// One light from its chunk (null: the defaults), its direction normalised.
void LoadLight(TLightSettings& light, CParserChunk* chunk);

// Each channel times 255, clamped to 0..255, as 0x00RRGGBB.
std::uint32_t ColourToRGB(const float (&colour)[3]);
