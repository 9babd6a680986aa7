/*
 * Fills small meshes and two-vertex animations by hand and checks what CMMesh makes of them:
 * texture batches, reordered faces, quantised frames, reflection passes and state changes. Strip
 * lays out the geometry, BuildBuffers turns it into batches, and Draw sends these to a recording
 * backend whose calls are read back as text. Animation writes the block that SetMeshAnim takes,
 * and PosedX reads one vertex of it back through GetVertexData. The call log keeps growing until
 * ClearLog, so it is cleared just before a draw that is to be measured.
 */
#include "DeviceFixture.h"

#include "engine/maths/Matrix.h"
#include "engine/models/Mesh.h"
#include "engine/scene/SceneGlobals.h"
#include "engine/textures/Texture.h"
#include "engine/maths/Transform.h"
#include "engine/device/VertexBuffer.h"
#include "support/Fatal.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using ::testing::Contains;

class Mesh : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
  }
  void TearDown() override {
    // These flags are globals that outlive the fixture; left on, they would change how the next
    // test's meshes draw.
    gFrameFogOn = gFrameRendererFog = false;
    DeviceFixture::TearDown();
  }

  // A strip of `faces` triangles over faces + 2 vertices, each vertex at x = its index.
  static void Strip(CMMesh& mesh, std::uint32_t faces) {
    // Neighbouring faces share two vertices, so 6 faces need only 8. Both counts are set before
    // the arrays below are indexed.
    mesh.SetVertexCount(faces + 2, CMMesh::WANT_NORMALS | CMMesh::WANT_TEXCOORDS);
    mesh.SetFaceCount(faces);
    for (std::uint32_t i = 0; i < faces + 2; ++i) {
      mesh.mPositions[i * 3] = static_cast<float>(i);
      // y alternates between 0 and 1 so that the triangles have an area; with x alone they would
      // collapse to a line.
      mesh.mPositions[i * 3 + 1] = static_cast<float>(i % 2);
      mesh.mNormals[i * 3 + 2] = -1.0f;
    }
    // Two faces give the indices 0 1 2, 1 2 3.
    for (std::uint32_t f = 0; f < faces; ++f) {
      mesh.mFaces[f * 3] = static_cast<std::uint16_t>(f);
      mesh.mFaces[f * 3 + 1] = static_cast<std::uint16_t>(f + 1);
      mesh.mFaces[f * 3 + 2] = static_cast<std::uint16_t>(f + 2);
    }
  }
  // Counts the draws since the last ClearLog.
  std::size_t Draws() const { return backend.CallCount("DrawIndexedPrimitive"); }

  // Two distinct addresses to put in mFaceTextures; a change from one to the other is what splits
  // a batch.
  CMTexture a, b;
};

TEST_F(Mesh, EachRunOfOneTextureIsOneBatch) {
  CMMesh mesh;
  Strip(mesh, 6);
  // The runs are aa, b, a, bb, so the batches start at faces 0, 2, 3 and 4. Faces are not gathered
  // by texture: when the first texture returns at face 3 it opens a new batch.
  CMTexture* textures[6] = {&a, &a, &b, &a, &b, &b};
  std::copy(textures, textures + 6, mesh.mFaceTextures.begin());
  mesh.BuildBuffers();
  ASSERT_EQ(mesh.GetBatchCount(), 4u);
  EXPECT_EQ(mesh.mBatches[0].faceCount, 2u);
  EXPECT_EQ(mesh.mBatches[3].firstFace, 4u);
  EXPECT_EQ(mesh.mBatches[3].faceCount, 2u);
  backend.ClearLog();
  mesh.Draw(CMTransform(), nullptr);
  const std::vector<std::string> draws = backend.Calls("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 4u);
  // The last batch starts at face 4 (index 12) and draws 2 triangles over all 8 vertices.
  EXPECT_EQ(draws[3], "DrawIndexedPrimitive(4, 0, 0, 8, 12, 2)");
}

TEST_F(Mesh, OnlyAOneBatchMeshIsReorderedAndOnlyAtItsSecondBuild) {
  CMMesh one, two;
  Strip(one, 8);
  Strip(two, 8);
  std::fill(one.mFaceTextures.begin(), one.mFaceTextures.end(), &a);
  std::fill(two.mFaceTextures.begin(), two.mFaceTextures.end(), &a);
  // One odd face at the end gives runs of 7 and 1, hence two batches, which is enough to keep this
  // mesh from being reordered.
  two.mFaceTextures[7] = &b;
  // Scramble the faces so the optimiser has something to do.
  std::reverse(one.mFaces.begin(), one.mFaces.end());
  // Reversing the flat index list turns 0 1 2 ... 7 8 9 into 9 8 7 ... 2 1 0, so face order and
  // corner order both change while the vertices stay put. This copy shows that the first build
  // leaves them alone too.
  const std::vector<float> positions = one.mPositions;
  one.BuildBuffers();
  two.BuildBuffers();
  EXPECT_FALSE(one.mFlags & CMMesh::FLAG_REORDERED);
  EXPECT_EQ(one.mPositions, positions);

  // The device is lost and comes back: each mesh rebuilds at its next draw.
  backend.SimulateDeviceLoss();
  device->Present();
  device->Present();
  // At this point the device is back but the mesh's buffer is still marked lost, so the rebuild
  // and the reordering seen below come from Draw.
  ASSERT_TRUE(device->WasRebuilt());
  ASSERT_TRUE(one.mVertexBuffer->IsLost());
  one.Draw(CMTransform(), nullptr);
  two.Draw(CMTransform(), nullptr);
  EXPECT_TRUE(one.mFlags & CMMesh::FLAG_REORDERED);
  EXPECT_FALSE(two.mFlags & CMMesh::FLAG_REORDERED);
  EXPECT_FALSE(one.mVertexBuffer->IsLost());
  // The same triangles, renumbered: every face still joins vertices at x, x + 1 and x + 2.
  for (std::uint32_t f = 0; f < 8; ++f) {
    // The rebuild may renumber vertices and turn corners, so indices can't be compared directly.
    // Looking up x and sorting undoes both: corners at 5, 3, 4 become 3, 4, 5.
    float x[3];
    for (int c = 0; c < 3; ++c) x[c] = one.mPositions[one.mFaces[f * 3 + c] * 3];
    std::sort(x, x + 3);
    EXPECT_EQ(x[1], x[0] + 1);
    EXPECT_EQ(x[2], x[0] + 2);
  }
  // Never twice, and never with flag 16.
  const std::vector<std::uint16_t> faces = one.mFaces;
  one.BuildBuffers();
  EXPECT_EQ(one.mFaces, faces);
  CMMesh fixed;
  Strip(fixed, 4);
  fixed.mFlags |= CMMesh::FLAG_NO_REORDER;
  fixed.BuildBuffers();
  // The second call is the one that counts: a first build does not reorder even without the flag,
  // as the mesh above showed.
  fixed.BuildBuffers();
  EXPECT_FALSE(fixed.mFlags & CMMesh::FLAG_REORDERED);
}

// Four frames of 2 vertices: in frame k, every coordinate of vertex i is `extent` x (k + 1) x
// (i + 1) / 8 and every normal is (0, 0, 1).
std::vector<float> Animation(float extent) {
  // All positions come first, then all normals: 4 frames x 2 vertices x 3 floats = 24 floats of
  // each, 48 in total.
  std::vector<float> data(4 * 2 * 6, 0.0f);
  // Vertex 1 of frame 2 starts at float (2 * 2 + 1) * 3 = 15 and holds extent x 3 x 2 / 8, three
  // quarters of the extent.
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 2; ++i)
      for (int c = 0; c < 3; ++c) data[(k * 2 + i) * 3 + c] = extent * static_cast<float>((k + 1) * (i + 1)) / 8.0f;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 2; ++i) data[4 * 2 * 3 + (k * 2 + i) * 3 + 2] = 1.0f;
  return data;
}

// Poses the whole mesh at the given frame and picks out one x. With flags 0 a vertex takes 24
// bytes, three floats of position and three of normal, and the default transform leaves positions
// as they are. GetVertexData moves the cursor, so the result is read from the start of the buffer
// instead.
float PosedX(CMMesh& mesh, float frame, std::uint32_t vertex) {
  std::vector<std::uint8_t> out(mesh.mVertexCount * 24);
  std::uint8_t* cursor = out.data();
  mesh.GetVertexData(CMTransform(), frame, &cursor, 0);
  float x;
  std::memcpy(&x, &out[vertex * 24], sizeof(x));
  return x;
}

TEST_F(Mesh, QuantisingPicksTheFinestScaleThatHoldsTheModel) {
  struct Case {
    float extent;  // the largest coordinate of the even frames is 3/4 of it
    float scale;   // 0: kept plain
  };
  // The scales agree with a signed 16-bit limit of 32767. For 168 the largest stored value is 126,
  // and 126 x 256 = 32256 fits. For 266 it is 199.5: x 256 gives 51072, too much, but x 128 gives
  // 25536. For 2000, 1500 x 16 = 24000 fits; for 4000, 3000 x 16 = 48000 does not, so no scale is
  // left.
  const Case cases[] = {{168.0f, 256.0f}, {266.0f, 128.0f}, {2000.0f, 16.0f}, {4000.0f, 0.0f}};
  for (const Case& c : cases) {
    // A message left from the previous case could satisfy Contains.
    lines.clear();
    CMMesh mesh;
    mesh.SetVertexCount(2, CMMesh::WANT_NORMALS);
    // Set before SetMeshAnim, the flag is a request; it is cleared again when no scale fits, and
    // the frames are then kept as floats.
    mesh.mFlags |= CMMesh::FLAG_ANIM_QUANTISED;
    const std::vector<float> data = Animation(c.extent);
    mesh.SetMeshAnim(data.data(), 4, 0);
    if (c.scale == 0.0f) {
      EXPECT_FALSE(mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED) << c.extent;
      EXPECT_THAT(lines, Contains("Failed...")) << c.extent;
      EXPECT_FLOAT_EQ(PosedX(mesh, 2, 1), c.extent * 6 / 8);
      continue;
    }
    EXPECT_TRUE(mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED) << c.extent;
    EXPECT_FLOAT_EQ(mesh.mDequantScale, 1.0f / c.scale) << c.extent;
    EXPECT_THAT(lines, Contains("Compressing @ " + std::to_string(static_cast<int>(c.scale))));
    // 9 bytes a vertex x 2 vertices x 2 stored sets = 36; the argument counts the 4 original
    // frames, not the stored sets.
    EXPECT_EQ(mesh.MeshAnimBytes(4), 9u * 2 * 2);
    // The error allowed is one quantising step, 1/256 at the finest scale.
    EXPECT_NEAR(PosedX(mesh, 2, 1), c.extent * 6 / 8, 1.0f / c.scale) << c.extent;
  }
}

TEST_F(Mesh, AnimationFramesAreChosenWholeAndModuloTheirCount) {
  const std::vector<float> data = Animation(8.0f);  // vertex 0 of frame k sits at x = k + 1
  CMMesh plain, quantised;
  for (CMMesh* mesh : {&plain, &quantised}) mesh->SetVertexCount(2, CMMesh::WANT_NORMALS);
  quantised.mFlags |= CMMesh::FLAG_ANIM_QUANTISED;
  plain.SetMeshAnim(data.data(), 4, 0);
  quantised.SetMeshAnim(data.data(), 4, 0);
  struct Case {
    float frame;
    float plainX;
    float quantisedX;  // frame n reads stored set n / 2: frames 0 and 2 only
  };
  // 1.9 drops to frame 1, which plain data shows as x = 2, while quantised data uses set 1 / 2 = 0
  // and shows 1. 6.5 becomes 6, then 6 mod 4 = 2, x = 3 in both. Negative frames give frame 0, and
  // so does 1e12, which no 32-bit integer holds.
  const Case cases[] = {{-3.0f, 1, 1}, {0.0f, 1, 1}, {1.9f, 2, 1}, {2.0f, 3, 3},
                        {3.0f, 4, 3},  {5.0f, 2, 1}, {6.5f, 3, 3}, {1e12f, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PosedX(plain, c.frame, 0), c.plainX) << c.frame;
    // These positions are whole numbers, so quantising loses nothing and no tolerance is needed.
    EXPECT_FLOAT_EQ(PosedX(quantised, c.frame, 0), c.quantisedX) << c.frame;
  }
  // The transform places and turns what was chosen; texture coordinates follow on request.
  CMTransform move;
  move.m[3][0] = 100.0f;
  // Asking again with the same count adds texture coordinates and keeps the animation, which is
  // posed again below.
  quantised.SetVertexCount(2, CMMesh::WANT_TEXCOORDS);
  quantised.mTexCoords = {0.25f, 0.75f, 0.5f, 0.5f};
  // Two more floats for the texture coordinates make 32 bytes a vertex.
  std::vector<std::uint8_t> out(2 * 32);
  std::uint8_t* cursor = out.data();
  quantised.GetVertexData(move, 0.0f, &cursor, CMMesh::VERTEX_TEXCOORDS);
  EXPECT_EQ(cursor, out.data() + out.size());
  float first[8];
  std::memcpy(first, out.data(), sizeof(first));
  // x = 1 from frame 0, plus the translation of 100. The normal, floats 3 to 5, is not moved by
  // it.
  EXPECT_FLOAT_EQ(first[0], 101.0f);
  EXPECT_NEAR(first[5], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(first[6], 0.25f);
  EXPECT_FLOAT_EQ(first[7], 0.75f);

  // A quantised block handed over in place is the caller's: the mesh never frees it.
  std::vector<std::uint8_t> block(quantised.MeshAnimBytes(4));
  std::memcpy(block.data(), quantised.GetMeshAnimData(), block.size());
  {
    // The inner scope destroys this mesh while the block it points into is still alive.
    CMMesh borrowed;
    borrowed.SetVertexCount(2, CMMesh::WANT_NORMALS);
    // Data that is already quantised carries no scale of its own, so the caller has to supply it.
    borrowed.mDequantScale = quantised.mDequantScale;
    borrowed.SetMeshAnim(block.data(), 4, CMMesh::ANIM_QUANTISED | CMMesh::ANIM_IN_PLACE);
    EXPECT_EQ(borrowed.GetMeshAnimData(), block.data());
    EXPECT_TRUE(borrowed.mFlags & CMMesh::FLAG_ANIM_BORROWED);
    EXPECT_FLOAT_EQ(PosedX(borrowed, 2, 0), 3.0f);
  }
  // In-place data has to be quantised already; plain frames with this flag alone are fatal.
  EXPECT_FATAL(plain.SetMeshAnim(block.data(), 4, CMMesh::ANIM_IN_PLACE), "flags & ZORVIK_MESH_SET_MESH_ANIM_PRECOMP");
}

class MirrorReflection : public CMMeshReflection {
 public:
  CMTexture* GetTexture(std::uint32_t index) const override { return const_cast<CMTexture*>(&textures[index]); }
  const CMMatrix& GetMatrix(std::uint32_t index) const override { return matrices[index]; }
  // Writes the vertex's index into four floats, the 16 bytes a vertex that a reflecting mesh adds
  // to its layout.
  void FillVertex(float* destination, const CMMesh&, std::uint32_t vertex) const override {
    for (int i = 0; i < 4; ++i) destination[i] = static_cast<float>(vertex);
  }
  CMTexture textures[3];
  CMMatrix matrices[2];
};

TEST_F(Mesh, AReflectingMeshDrawsItsPassesInOrder) {
  MirrorReflection mirror;
  CMMesh mesh;
  Strip(mesh, 2);
  std::fill(mesh.mFaceTextures.begin(), mesh.mFaceTextures.end(), &a);
  mesh.mFlags |= CMMesh::FLAG_TEX2;
  // The flag and the reflection are both set before BuildBuffers, so the buffer is built with the
  // larger vertex.
  mesh.mReflection = &mirror;
  mesh.BuildBuffers();
  EXPECT_EQ(mesh.GetVertexSize(), 12u + 12u + 8u + 16u);

  // With the scene's fog (and specular) on: three passes, fog back on for the last two.
  gFrameFogOn = gFrameRendererFog = true;
  backend.ClearLog();
  mesh.Draw(CMTransform(), nullptr);
  EXPECT_EQ(Draws(), 3u);
  const std::vector<std::string> log = backend.Log();
  // Gives the index of the first match at or after `from`, or the log's size when there is none,
  // so a missing line sorts behind all the others.
  auto at = [&log](const std::string& line, std::size_t from = 0) {
    auto it = std::find(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), line);
    return static_cast<std::size_t>(it - log.begin());
  };
  const std::size_t projected1 = at("SetTextureStageState(1, 24, 260)");  // stage 1: 4 projected coordinates
  const std::size_t fogOff = at("SetRenderState(28, 0)");
  const std::size_t firstDraw = at(backend.Calls("DrawIndexedPrimitive")[0]);
  const std::size_t multiply = at("SetRenderState(19, 9)");                 // source factor DESTCOLOR
  const std::size_t fogOn = at("SetRenderState(28, 1)", firstDraw);
  const std::size_t additive = at("SetRenderState(20, 2)", multiply);       // destination factor ONE
  // With this bound, the chain of comparisons below also proves that each line was found at all.
  ASSERT_LT(additive, log.size());
  EXPECT_LT(projected1, fogOff);
  EXPECT_LT(fogOff, firstDraw);
  EXPECT_LT(firstDraw, multiply);
  EXPECT_LT(multiply, fogOn);
  EXPECT_LT(fogOn, additive);
  // Everything is put back: blending off, source alpha blending, stage 0 on set 0.
  EXPECT_EQ(log[at("SetTextureStageState(0, 11, 0)", additive)], "SetTextureStageState(0, 11, 0)");
  EXPECT_LT(at("SetRenderState(27, 0)", additive), log.size());

  // Without fog only the first two passes draw.
  gFrameFogOn = gFrameRendererFog = false;
  backend.ClearLog();
  mesh.Draw(CMTransform(), nullptr);
  EXPECT_EQ(Draws(), 2u);
}

TEST_F(Mesh, MatteAndUnlitMeshesSwitchTheirStatesOnlyOnAChange) {
  CMMesh matte, shiny;
  for (CMMesh* mesh : {&matte, &shiny}) {
    Strip(*mesh, 1);
    mesh->mFaceTextures[0] = &a;
    mesh->BuildBuffers();
  }
  // Flags set after the buffers were built still take effect, as Draw reads them.
  matte.mFlags |= CMMesh::FLAG_MATTE | CMMesh::FLAG_UNLIT;
  gFrameRendererFog = true;
  gFrameFogOn = true;
  backend.ClearLog();
  matte.Draw(CMTransform(), nullptr);
  matte.Draw(CMTransform(), nullptr);
  std::size_t fogSwitches = 0;
  // rfind from position 0 is a prefix test, so switches of state 28 count whether they turn fog on
  // or off.
  for (const std::string& line : backend.Calls("SetRenderState")) fogSwitches += line.rfind("SetRenderState(28,", 0) == 0;
  // The first draw switches the state; the second finds it as it wants it and sends nothing.
  EXPECT_EQ(fogSwitches, 1u);
  EXPECT_FALSE(device->GetCachedLighting());
  // A matte mesh does not restore the states after itself; the next mesh that needs fog and
  // lighting switches them back on.
  shiny.Draw(CMTransform(), nullptr);
  EXPECT_TRUE(gFrameFogOn);
  EXPECT_TRUE(device->GetCachedLighting());
}

}  // namespace
