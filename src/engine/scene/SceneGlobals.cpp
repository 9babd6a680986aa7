/*
 * Defines the shared scene values with neutral starts: no squad light, no fog and no current
 * frame.
 */
#include "engine/scene/SceneGlobals.h"

std::int32_t gSquadLightIndex = -1;
D3DCOLOR gSquadAmbientColour = 0;
float gSquadMipBias = 0.0f;
CMMatrix gEngineWorldMatrix;
bool gFrameFogOn = false;
bool gFrameRendererFog = false;
CMRenderer* gCurrentRenderer = nullptr;
CMDevice* gFrameDevice = nullptr;
CMCamera* gCurrentCamera = nullptr;
CMFrame* gCurrentFrameTree = nullptr;
