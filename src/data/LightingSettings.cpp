/*
 * Fills a light set in layers: the defaults go in first, then ReadLighting overwrites what the
 * parsed file gives. LoadLighting only fetches the bytes from disk, within a size limit, and
 * passes them to LoadLightingFromMemory for parsing. A parse error puts the defaults back, so no
 * half-read set remains, and the loaded flag is set only after a read without errors.
 */
#include "data/LightingSettings.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/files/KernelFile.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <vector>

namespace {

// A lighting file is a few dozen lines; anything far larger is not one.
constexpr std::size_t kMaxLightingFileBytes = 64 * 1024;

// The fraction is dropped, not rounded: 0.5 gives 127.5 and so 127. The range tests come before
// the cast because converting a float that the integer cannot hold is undefined.
std::uint32_t Channel(float value) {
  float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;   // negative or not a number
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint32_t>(scaled);
}

void SetVector(float (&out)[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void Normalise(float (&v)[3]) {
  float length = FastSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays as it is, since dividing by its length would give no direction; the
  // negated test also catches a NaN length.
  if (!(length > 0.0f)) return;
  for (float& c : v) c /= length;
}

// Reads the parsed file into the set; false when a value of it was broken.
bool ReadLighting(CLightingSettings& lighting, CParserFile& file) {
  LoadLight(lighting.world, file.FindChunk("WORLDLIGHT"));
  LoadLight(lighting.squad, file.FindChunk("SQUADLIGHT"));
  lighting.worldAmbient = ColourToRGB(lighting.world.ambient);
  lighting.squadAmbient = ColourToRGB(lighting.squad.ambient);
  if (CParserChunk* fog = file.FindChunk("FOG")) {
    fog->GetFloat("START", lighting.fogStart);
    fog->GetFloat("END", lighting.fogEnd);
    // Repacked only when the file gives a colour, so otherwise the default keeps its 0x80 top
    // byte, which ColourToRGB would leave 0.
    if (fog->GetVector("COLOUR", lighting.fogColour)) lighting.fogColourPacked = ColourToRGB(lighting.fogColour);
  }
  CParserChunk* top = file.GetDefaultChunk();
  float shadow[3];
  if (top->GetVector("SHADOWCOLOUR", shadow)) lighting.shadowColour = ColourToRGB(shadow);
  top->GetValue("BLOOMSHARPNESS", lighting.bloomSharpness);
  top->GetValue("BLOOMBLUR", lighting.bloomBlur);
  SetVector(lighting.fillColour, 0.0f, 0.0f, 0.0f);
  top->GetVector("FILLCOLOUR", lighting.fillColour);
  // One test at the end covers the values read above, so they are not checked one by one.
  return !file.HasError();
}

}  // namespace

std::uint32_t ColourToRGB(const float (&colour)[3]) {
  // Red 1, green 0.5 and blue 0 become 255, 127 and 0, packed as 0x00FF7F00.
  return Channel(colour[0]) << 16 | Channel(colour[1]) << 8 | Channel(colour[2]);
}

// Zeroing by memset relies on the set holding nothing but plain numbers and arrays.
void ClearLighting(CLightingSettings& lighting) { std::memset(&lighting, 0, sizeof(lighting)); }

void LoadLight(TLightSettings& light, CParserChunk* chunk) {
  SetVector(light.direction, 0.0f, 1.0f, 0.0f);
  SetVector(light.ambient, 0.0f, 0.0f, 0.0f);
  SetVector(light.colour, 1.0f, 1.0f, 1.0f);
  if (chunk) {
    chunk->GetVector("DIRECTION", light.direction);
    chunk->GetVector("AMBIENT", light.ambient);
    chunk->GetVector("COLOUR", light.colour);
  }
  // Normalised before the copy, so that start holds the unit direction too: 0, 3, 4 becomes about
  // 0, 0.6, 0.8 in both.
  Normalise(light.direction);
  std::memcpy(light.start, light.direction, sizeof(light.start));
}

void SetDefaultLighting(CLightingSettings& lighting) {
  ClearLighting(lighting);
  lighting.bloomSharpness = 5;
  lighting.bloomBlur = 4;
  lighting.fogColourPacked = 0x80808080;
  SetVector(lighting.fogColour, 0.5f, 0.5f, 0.5f);
  lighting.fogStart = 3000.0f;
  lighting.fogEnd = 7000.0f;
  LoadLight(lighting.world, nullptr);
  LoadLight(lighting.squad, nullptr);
}

void LoadLightingFromMemory(CLightingSettings& lighting, const void* data, std::uint32_t size, const char* name) {
  SetDefaultLighting(lighting);
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError() || !ReadLighting(lighting, file)) {
    KernelWarning("Lighting file %s is broken and is ignored: %s", name, file.GetError());
    // Some values may already have been stored before the error showed, so the defaults are
    // written again.
    SetDefaultLighting(lighting);
    return;
  }
  lighting.loaded = 1;
}

void LoadLighting(CLightingSettings& lighting, const char* path) {
  SetDefaultLighting(lighting);
  // A name that no path buffer holds names no file the game could have written.
  if (!path || std::strlen(path) >= PARSER_FILE_NAME_MAX) return;
  CKernelFile file(path);
  if (!file.IsOpen()) return;
  const std::uint32_t size = file.GetSize();
  if (size > kMaxLightingFileBytes) {
    KernelWarning("Lighting file %s is too large and is ignored", path);
    return;
  }
  std::vector<char> bytes(size);
  if (size && file.Read(bytes.data(), size) != size) return;
  LoadLightingFromMemory(lighting, bytes.data(), size, path);
}
