#pragma once
// CMRenderSettings: a light set ready for the device: what a lighting file gives (the shared
// reader, data/LightingSettings.h) with the world and squad lights built as directional
// Direct3D lights. The battle map copies the set of the time of day into the current one;
// the front end lights its army-list view from "DATA/ARMYLISTLIGHTS.TXT".

#include "data/LightingSettings.h"
#include "platform/gfx/GfxTypes.h"

class CMRenderSettings {
 public:
  // Zeroes the whole set: loaded is 0 and nothing is built.
  CMRenderSettings();

  // Fills the set from one lighting file and builds the lights; never fails: the loaded flag
  // tells whether the file was there (and sound).
  void Load(const char* path);
  // Takes a set read elsewhere (the battle map's current one) and builds its lights.
  void Set(const CLightingSettings& lighting);

  bool IsLoaded() const { return mSettings.loaded != 0; }

  CLightingSettings mSettings;
  D3DLIGHT9 mWorldLight;   // directional: diffuse the world colour (alpha 0), direction the world direction
  D3DLIGHT9 mSquadLight;   // the same from the squad light
};

// A directional light of the colour (alpha 0) along the direction; every other member 0.
D3DLIGHT9 MakeDirectionalLight(const TLightSettings& light);
