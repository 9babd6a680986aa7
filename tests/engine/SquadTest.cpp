/*
 * Checks how a squad turns its figures into draw calls and vertex data. Apart from the texture
 * quarter test, each test gives a CMSquad a model read from a file; the drawing tests then fill
 * per-figure arrays such as mAnims and call Draw. Results are read from two places: the backend's
 * call log, which shows the batches, and the locked vertex buffer, which shows the written
 * figures.
 */
#include "ModelFixture.h"

#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/Squad.h"
#include "engine/device/VertexBuffer.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::GridModel;
using testsupport::GridModelS3F;

class Squad : public ModelFixture {
 protected:
  // A model of (columns + 1) x (rows + 1) vertices.
  std::unique_ptr<C3DTxtLoader> Model(int columns, int rows) {
    GridModel grid;
    grid.columns = columns;
    grid.rows = rows;
    return C3DTxtLoader::LoadModel(WriteModel("MAN.S3F", GridModelS3F(grid)).c_str(), C3DTxtLoader::FLAG_NO_CACHE, false);
  }
  // The primitive counts of the draw calls since the log was cleared.
  std::vector<std::uint32_t> Triangles() const {
    std::vector<std::uint32_t> counts;
    for (const std::string& line : backend.Calls("DrawIndexedPrimitive")) {
      // A logged call ends in its primitive count, so the text after the last comma and space is
      // the number; std::stoul stops at the closing bracket.
      counts.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(line.rfind(", ") + 2))));
    }
    return counts;
  }
};

TEST_F(Squad, FiguresFillBatchesOf16384VerticesAndHiddenOnesTakeNoSlot) {
  CMSquad squad(40);
  squad.SetModel(Model(23, 24));  // 24 x 25 = 600 vertices, 1104 faces
  ASSERT_EQ(squad.GetVerticesPerFigure(), 600u);
  // 16384 / 600 is 27.3, and a figure is not split between batches, so 27 figures use 16200
  // vertices and the rest stays unused.
  EXPECT_EQ(squad.GetBatchSize(), 27u);
  const std::uint32_t faces = squad.GetFaceCount();

  struct Case {
    std::uint32_t visible;
    std::uint32_t hiddenAmong;  // figures with animation 0 between them
    std::vector<std::uint32_t> figuresPerCall;
  };
  const Case cases[] = {{28, 0, {27, 1}}, {27, 5, {27}}, {1, 0, {1}}, {0, 0, {}}, {40, 0, {27, 13}}};
  for (const Case& c : cases) {
    for (std::uint32_t f = 0; f < 40; ++f) squad.mAnims[f] = 0;
    std::uint32_t shown = 0;
    for (std::uint32_t f = 0; f < 40 && shown < c.visible; ++f) {
      // With hiddenAmong 5 the odd figures 1 to 9 stay hidden, so the 27 visible ones are 0, 2, 4,
      // 6, 8 and 10 to 31. If hidden figures took slots, those from 27 on would spill into a
      // second call.
      if (f < c.hiddenAmong * 2 && f % 2 == 1) continue;
      squad.mAnims[f] = 1;
      ++shown;
    }
    backend.ClearLog();
    squad.Draw(device.get(), device->GetLargeSquadBuffer(), device->GetSmallSquadBuffer());
    std::vector<std::uint32_t> expected;
    for (std::uint32_t figures : c.figuresPerCall) expected.push_back(figures * faces);
    EXPECT_EQ(Triangles(), expected) << c.visible << " visible";
  }
  // Every batch is drawn with the figures' texture and the index buffer made once.
  EXPECT_EQ(device->IndexBufferCount(), 2u);  // the device's quad indices and this model's
}

TEST_F(Squad, FiguresArePosedTurnedAndPlacedIntoTheBuffer) {
  CMSquad squad(3);
  squad.SetModel(Model(1, 1));
  squad.mAnims[0] = 1;
  squad.mAnims[2] = 1;
  // Three floats a figure: figure 2 starts at index 6 and stands at (100, 5, -20). Figure 1 gets
  // no animation and must leave no gap in the buffer.
  squad.mPositions = {0, 0, 0, 0, 0, 0, 100, 5, -20};
  squad.mHeadings[2] = 90.0f;
  // With no variation flag set, figure 0 shifts the seed to 0x091A2B3C, whose low digit C gives u
  // 0 and v 0.5; figure 2 combines the low digits F and 6 into 9, which gives 0.5 for both.
  squad.mSeed = 0x12345678;
  CMVertexBuffer* buffer = device->GetLargeSquadBuffer();
  squad.Draw(device.get(), buffer, device->GetSmallSquadBuffer());
  // The recording device keeps what was written: figure 2 follows figure 0.
  std::vector<float> written(8 * 8);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(&data, 0), D3D_OK);
  std::memcpy(written.data(), data, written.size() * sizeof(float));
  buffer->Unlock();
  CMMesh& mesh = *dynamic_cast<CMMesh*>(squad.GetModel()->mMesh);
  float u0, v0, u2, v2;
  squad.GetQuadrant(0, u0, v0);
  squad.GetQuadrant(2, u2, v2);
  for (int i = 0; i < 4; ++i) {
    // Eight floats a vertex: position at 0, normal at 3, texture coordinates at 6. Figure 0 has no
    // turn or offset, so its positions equal the mesh's.
    const float* figure0 = &written[i * 8];
    const float* figure2 = &written[(4 + i) * 8];
    const float x = mesh.mPositions[i * 3], y = mesh.mPositions[i * 3 + 1], z = mesh.mPositions[i * 3 + 2];
    EXPECT_FLOAT_EQ(figure0[0], x);
    EXPECT_FLOAT_EQ(figure0[1], y);
    // A quarter turn: x' = z + px, z' = -x + pz; the normal (0, 0, -1) turns to (-1, 0, 0).
    EXPECT_NEAR(figure2[0], z + 100.0f, 1e-3f) << i;
    EXPECT_NEAR(figure2[1], y + 5.0f, 1e-5f) << i;
    EXPECT_NEAR(figure2[2], -x - 20.0f, 1e-3f) << i;
    EXPECT_NEAR(figure2[3], -1.0f, 1e-3f) << i;
    EXPECT_FLOAT_EQ(figure0[6], mesh.mTexCoords[i * 2] + u0);
    EXPECT_FLOAT_EQ(figure2[7], mesh.mTexCoords[i * 2 + 1] + v2);
  }
}

TEST_F(Squad, TheTextureQuarterDependsOnlyOnSeedIndexAndFlags) {
  CMSquad squad(1);
  struct Case {
    std::uint32_t seed;
    std::uint32_t figure;
    std::uint8_t flags;
  };
  // Figure 1000 is far beyond the squad's size of 1, since the quarter is computed from the index
  // alone. 7 * 713911651 exceeds 32 bits, so that case needs wrapping arithmetic.
  const Case cases[] = {{0, 0, 0}, {0xFFFFFFFF, 7, 0}, {0xA5A5A5A5, 1000, 0}, {0xA5A5A5A5, 1000, 2}, {0x0F0F0F0F, 3, 1}};
  for (const Case& c : cases) {
    squad.mSeed = c.seed;
    squad.mVariationFlags = c.flags;
    float u, v, again_u, again_v;
    squad.GetQuadrant(c.figure, u, v);
    squad.GetQuadrant(c.figure, again_u, again_v);
    EXPECT_EQ(u, again_u);
    EXPECT_EQ(v, again_v);
    // The word the offsets come from, in wrapping 32-bit arithmetic.
    const std::uint32_t w = (c.seed >> ((c.figure & 3) + 1)) ^ (c.figure * 713911651u);
    // The flag of value 2 fixes u at 0, while any set flag fixes v at 0; flag 1 alone therefore
    // still lets u vary.
    EXPECT_EQ(u, (c.flags & 2) ? 0.0f : 0.5f * static_cast<float>(w & 1)) << c.seed << " " << c.figure;
    EXPECT_EQ(v, c.flags ? 0.0f : 0.5f * static_cast<float>((w >> 3) & 1)) << c.seed << " " << c.figure;
  }
}

TEST_F(Squad, AModelWithoutVerticesIsRefusedNamingItsFile) {
  const std::string path = WriteModel("EMPTY.S3F",
                                      "VERSION 1\nFRAMES 1\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n[BODY]\nMAT SKIN\n"
                                      "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n");
  CMSquad squad(4);
  EXPECT_FATAL(squad.SetModel(C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false)),
               "Squad model " + path + " has no vertices");
}

TEST_F(Squad, ACopySharesTheModelAndDrawsWithBuffersOfItsOwn) {
  CMSquad squad(4);
  squad.SetModel(Model(1, 1));
  squad.mAnimTables[1][0] = 0;
  squad.CreateBuffers();
  // Counted after the first squad has its buffers, so the two more seen below belong to the copy.
  const std::uint32_t buffers = device->VertexBufferCount();
  {
    CMSquad copy(4);
    copy.CopyFrom(squad);
    EXPECT_EQ(copy.GetModel(), squad.GetModel());
    EXPECT_EQ(device->VertexBufferCount(), buffers + 2);
    copy.mAnims[3] = 1;
    backend.ClearLog();
    copy.Draw(device.get(), device->GetLargeSquadBuffer(), device->GetSmallSquadBuffer());
    EXPECT_EQ(Triangles(), std::vector<std::uint32_t>{2});
  }
  // The copy's buffers went with it; the model stays with the first.
  EXPECT_EQ(device->VertexBufferCount(), buffers);
  EXPECT_TRUE(squad.GetModel());
}

}  // namespace
