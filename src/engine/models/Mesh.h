#pragma once
// CMMesh: the geometry of one frame of a model. Vertex streams stay in memory (positions,
// and optionally normals, texture coordinates and colours), faces are three 16-bit indices
// each with its texture, and an optional vertex animation holds one set of positions and
// normals per animation frame, plain or quantised. The device copy (a static vertex buffer
// and an index buffer) is built from the streams once the model is loaded and again after
// the device lost it. Consecutive faces of one texture are drawn as one batch.
//
// Mesh animation, for F frames of V vertices:
//   plain: F blocks of V positions (3 floats), then F blocks of V normals (3 floats).
//   quantised (FLAG_ANIM_QUANTISED): only the even frames, (F + 1) / 2 of them: all their
//     positions as V x 3 little-endian signed 16-bit values (position x scale, toward zero),
//     then all their normals as V x 3 signed bytes (unit normal x 127, toward zero).

#include "engine/models/FrameMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMIndexBuffer;
class CMMatrix;
class CMMesh;
class CMVertexBuffer;

// What the water code hangs on a mesh that reflects: three textures, two texture matrices,
// and the four floats of a vertex's second texture-coordinate set (meshes with FLAG_TEX2).
class CMMeshReflection {
 public:
  virtual ~CMMeshReflection() = default;
  virtual CMTexture* GetTexture(std::uint32_t index) const = 0;        // 0..2
  virtual const CMMatrix& GetMatrix(std::uint32_t index) const = 0;    // 0..1
  virtual void FillVertex(float* destination, const CMMesh& mesh, std::uint32_t vertex) const = 0;
};

// A run of consecutive faces with one texture.
struct CMMeshBatch {
  std::uint32_t faceCount;
  std::uint32_t firstFace;
};

class CMMesh : public CMFrameMesh {
 public:
  static constexpr std::uint32_t FLAG_UNLIT = 1;
  static constexpr std::uint32_t FLAG_TEX2 = 2;            // a second texture set of 4 floats
  static constexpr std::uint32_t FLAG_MATTE = 4;           // specular and fog off while drawn
  static constexpr std::uint32_t FLAG_KEEP_TEXTURE = 8;    // faces' textures are not set when drawn
  static constexpr std::uint32_t FLAG_NO_REORDER = 16;
  static constexpr std::uint32_t FLAG_ANIM_QUANTISED = 0x1000;
  static constexpr std::uint32_t FLAG_ANIM_BORROWED = 0x2000;
  static constexpr std::uint32_t FLAG_FIXED_STREAMS = 0x80000;
  static constexpr std::uint32_t FLAG_REORDERED = 0x80000000u;

  // SetVertexCount's wanted streams.
  static constexpr std::uint32_t WANT_TEXCOORDS = 1;
  static constexpr std::uint32_t WANT_NORMALS = 2;
  static constexpr std::uint32_t WANT_COLOURS = 4;

  // SetMeshAnim's modes: the data are quantised already; with it, used in place (borrowed).
  static constexpr std::uint32_t ANIM_QUANTISED = 1;
  static constexpr std::uint32_t ANIM_IN_PLACE = 2;

  // GetVertexData's flags: texture coordinates after each normal (the squad's placement
  // takes them too).
  static constexpr std::uint32_t VERTEX_TEXCOORDS = 1;
  static constexpr std::uint32_t VERTEX_SQUAD = 2;

  CMMesh() = default;
  ~CMMesh() override;
  CMMesh(const CMMesh&) = delete;
  CMMesh& operator=(const CMMesh&) = delete;

  // Resizes the streams (unless FLAG_FIXED_STREAMS): positions always, the others when
  // present or wanted; 0 frees them all. Releases the device buffers. The same count with
  // nothing wanted does nothing.
  void SetVertexCount(std::uint32_t count, std::uint32_t wanted = 0);
  // When the count changes: resizes faces and face textures (0 frees them), forgets the
  // batches and releases the device buffers.
  void SetFaceCount(std::uint32_t count);
  // Gives the mesh its animation of `frames` frames for the current vertex count; see the
  // modes above. Plain data are copied, or quantised when FLAG_ANIM_QUANTISED is set (kept
  // plain, the flag cleared, when no scale fits). Data used in place must outlive the mesh.
  void SetMeshAnim(const void* data, std::uint32_t frames, std::uint32_t mode);
  // Bytes of animation data for this mesh's vertex count, frame count and flags.
  std::size_t MeshAnimBytes(std::uint32_t frames) const;

  void GetVertexData(const CMTransform& world, float frame, std::uint8_t** cursor, std::uint32_t flags) override;
  void Draw(const CMTransform& world, CMTexture* overrideTexture) override;
  void BuildBuffers() override;
  std::uint32_t GetFaceCount() const override { return mFaceCount; }
  CMTexture* GetFaceTexture(std::uint32_t face) const override;

  // Selects the index buffer and draws each batch, setting its first face's texture when asked.
  void DrawBatches(bool setTextures) override;
  void ReleaseBuffers();

  bool HasTexCoords() const { return !mTexCoords.empty(); }
  bool HasNormals() const { return !mNormals.empty(); }
  bool HasColours() const { return !mColours.empty(); }
  std::uint32_t GetVertexSize() const;
  std::uint32_t GetBatchCount() const { return static_cast<std::uint32_t>(mBatches.size()); }
  const std::uint8_t* GetMeshAnimData() const { return mAnimData; }
  std::uint32_t GetMeshAnimFrames() const { return mAnimFrames; }

  CMMeshReflection* mReflection = nullptr;  // not owned
  float mDequantScale = 0.0f;
  std::uint32_t mFlags = 0;
  std::uint32_t mVertexCount = 0;
  std::uint32_t mFaceCount = 0;
  std::uint32_t mVertexFormat = 0;
  std::vector<std::uint16_t> mFaces;          // three per face
  std::vector<CMTexture*> mFaceTextures;      // not owned
  std::vector<float> mTexCoords;              // two per vertex, or empty
  std::vector<float> mPositions;              // three per vertex
  std::vector<float> mNormals;                // three per vertex, or empty
  std::vector<std::uint32_t> mColours;        // one per vertex, or empty
  CMVertexBuffer* mVertexBuffer = nullptr;
  CMIndexBuffer* mIndexBuffer = nullptr;
  std::vector<CMMeshBatch> mBatches;

 private:
  void FreeMeshAnim();
  bool Quantise(const float* plain, std::uint32_t frames);
  void Reorder();
  void FillBuffers();
  template <bool kTexCoords>
  std::uint8_t* WriteVertices(const CMTransform& world, std::uint32_t index, std::uint8_t* out) const;

  const std::uint8_t* mAnimData = nullptr;
  std::unique_ptr<std::uint8_t[]> mAnimOwned;
  std::uint32_t mAnimFrames = 0;
  std::uint32_t mLastBuildBatches = 0;  // batches the previous build left
};
