/*
 * Turns lighting settings into Direct3D directional lights and packed ambient colours. Load reads
 * into a local set and hands it to Set, which does the building for both ways in.
 */
#include "engine/scene/RenderSettings.h"

#include <cstring>

D3DLIGHT9 MakeDirectionalLight(const TLightSettings& light) {
  D3DLIGHT9 out;
  std::memset(&out, 0, sizeof(out));
  out.Type = D3DLIGHT_DIRECTIONAL;
  out.Diffuse = {light.colour[0], light.colour[1], light.colour[2], 0.0f};
  out.Direction = {light.direction[0], light.direction[1], light.direction[2]};
  return out;
}

CMRenderSettings::CMRenderSettings() {
  ClearLighting(mSettings);
  std::memset(&mWorldLight, 0, sizeof(mWorldLight));
  std::memset(&mSquadLight, 0, sizeof(mSquadLight));
}

void CMRenderSettings::Load(const char* path) {
  CLightingSettings lighting;
  LoadLighting(lighting, path);
  Set(lighting);
}

void CMRenderSettings::Set(const CLightingSettings& lighting) {
  mSettings = lighting;
  // The copy above must come first: the lights are built from mSettings, and ambients packed
  // before it would be overwritten.
  mWorldLight = MakeDirectionalLight(mSettings.world);
  mSquadLight = MakeDirectionalLight(mSettings.squad);
  mSettings.worldAmbient = ColourToRGB(mSettings.world.ambient);
  mSettings.squadAmbient = ColourToRGB(mSettings.squad.ambient);
}
