#pragma once
// Values that the squad, lighting and frame code set and the device's scene-state presets
// read. None of them is owned by the device.

#include "engine/maths/Matrix.h"

class CMCamera;
class CMDevice;
class CMFrame;
class CMRenderer;
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

extern std::int32_t gSquadLightIndex;  // the squad light's Direct3D light index; -1 for none
extern D3DCOLOR gSquadAmbientColour;
extern float gSquadMipBias;            // sampler 0's level-of-detail bias for the squad figures
extern CMMatrix gEngineWorldMatrix;    // the world transform the squad figures are drawn with
extern bool gFrameFogOn;               // fog already switched on for this frame
extern bool gFrameRendererFog;         // the renderer drawing this frame has fog enabled

// The frame being drawn, set by CMRenderer::Prepare and Render and valid to the end of the frame.
extern CMRenderer* gCurrentRenderer;
extern CMDevice* gFrameDevice;
extern CMCamera* gCurrentCamera;
extern CMFrame* gCurrentFrameTree;
