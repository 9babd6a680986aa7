#pragma once
// The engine's per-frame globals (renderer, camera, frame tree, device, fog) that a drawing
// test leaves pointing at its own objects, put back to nothing so the next test starts clean.
#include "engine/scene/SceneGlobals.h"

namespace testsupport {

inline void ResetFrameGlobals() {
  gCurrentRenderer = nullptr;
  gCurrentCamera = nullptr;
  gCurrentFrameTree = nullptr;
  gFrameDevice = nullptr;
  gFrameFogOn = gFrameRendererFog = false;
}

}  // namespace testsupport
