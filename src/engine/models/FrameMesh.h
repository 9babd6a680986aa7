#pragma once
// What the frame tree asks of the mesh a frame carries: to be posed, drawn and made ready,
// and the texture of its faces. The engine's meshes implement it; tests use fakes.

#include <cstdint>

class CMTexture;
class CMTransform;

class CMFrameMesh {
 public:
  virtual ~CMFrameMesh() = default;
  // Writes the mesh at an animation frame, placed by `world`, at *cursor and moves the cursor on.
  virtual void GetVertexData(const CMTransform& world, float frame, std::uint8_t** cursor, std::uint32_t flags) = 0;
  // Draws the mesh with the world transform; `overrideTexture` (or null) replaces the faces' textures.
  virtual void Draw(const CMTransform& world, CMTexture* overrideTexture) = 0;
  // Draws the faces with the world transform the caller has set (the ground shadows flatten
  // meshes this way): each run of faces with its own texture when `setTextures`, else all of
  // them with the texture bound.
  virtual void DrawBatches(bool setTextures) = 0;
  // Prepares the device copy of the mesh.
  virtual void BuildBuffers() = 0;
  virtual std::uint32_t GetFaceCount() const = 0;
  virtual CMTexture* GetFaceTexture(std::uint32_t face) const = 0;
};

// Data a frame owns for someone else (a model file's bytes read in place), deleted with the frame.
class CMGlobalData {
 public:
  virtual ~CMGlobalData() = default;
};
