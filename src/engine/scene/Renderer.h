#pragma once
// CMRenderer: draws one frame of the 3D scene for a camera and a frame tree, under the
// device's frame lock, in a fixed order: viewport, clear, camera, the frame's fixed states
// and fog, then between BeginScene and EndScene the scene-start callbacks, the queued frame
// meshes, the squad batches, the render objects, the scene renderables, the line batches and
// the scene-end callbacks. A lost device skips the whole frame.
//
// CMDecal is the base of the render objects: batches of camera-facing quads (the particle
// effects' sprites, the battle's marks), drawn with the camera's view matrix.

#include "kernel/containers/KernelArray.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class CMCamera;
class CMDevice;
class CMFrame;
class CMMatrix;

class CMDecal {
 public:
  virtual ~CMDecal() = default;
  // The base logs "Empty Decal Render....".
  virtual void Render(CMDevice* device, const CMMatrix& view);
};

// What the renderer is made from: the viewport in pixels and the clear colour.
struct CMRendererSettings {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  D3DCOLOR clearColour = 0xFF00FF;
};

class CMRenderer {
 public:
  explicit CMRenderer(const CMRendererSettings& settings);

  // Sets the frame globals, builds the camera's view, and fills the draw queue from the tree
  // held by `holder` (updating every world transform).
  void Prepare(CMCamera* camera, CMFrame** holder);
  void Render(CMCamera* camera, CMFrame** holder);
  // Draws each queued frame's mesh at its world transform and empties the queue.
  void DrawQueued();
  void Queue(CMFrame* frame) { mQueue.add(frame); }
  std::uint32_t QueuedCount() const { return mQueue.mArrayCount; }

  void AddRenderObject(CMDecal* object) { mRenderObjects.add(object); }

  std::uint8_t mClear = 1;
  std::uint8_t mFog = 0;
  D3DCOLOR mFogColour = 0xFFFFFFFF;
  float mFogStart = 0.0f;
  float mFogEnd = 1.0f;
  CMRendererSettings mSettings;

 private:
  void SetFrameGlobals(CMCamera* camera, CMFrame** holder);

  CKArray<CMFrame*> mQueue{0, 32};
  CKArray<CMDecal*> mRenderObjects{0, 32};
};

// The fog of a frame: linear fog from the renderer's start to end in its colour when its fog
// flag is set (specular on with it), else fog and specular off.
void SetLinearFog(CMRenderer* renderer);

// The root frame of the drawn tree.
class CZorvikScene {
 public:
  void Create();
  // The root must exist; the tree (meshes included) is deleted.
  void Destroy();

  CMFrame* mRoot = nullptr;
};
