#include "battleview/frame/FrameTriangles.h"

#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A mesh of `vertices` vertices whose faces are the given index triples.
std::unique_ptr<CMMesh> Mesh(std::uint32_t vertices, std::vector<std::uint16_t> faces) {
  auto mesh = std::make_unique<CMMesh>();
  mesh->mVertexCount = vertices;
  mesh->mFaceCount = static_cast<std::uint32_t>(faces.size() / 3);
  mesh->mFaces = std::move(faces);
  return mesh;
}

// root (4 vertices, 2 faces)
//   first child "#HIDDEN" (3 vertices, 1 face): left out, its vertices not counted
//     its child "BARREL" (3 vertices, 1 face)
//   second child "TURRET" (3 vertices, 1 face)
// AddChild puts a child first, so the children are added last to first.
class FrameTrianglesTest : public ::testing::Test {
 protected:
  FrameTrianglesTest() {
    turret = new CMFrame(&root);
    hidden = new CMFrame(&root);
    barrel = new CMFrame(hidden);
    turret->SetName("TURRET");
    hidden->SetName("#HIDDEN");
    barrel->SetName("BARREL");
    root.mMesh = rootMesh.get();
    hidden->mMesh = hiddenMesh.get();
    barrel->mMesh = barrelMesh.get();
    turret->mMesh = turretMesh.get();
  }
  ~FrameTrianglesTest() override {
    for (CMFrame* frame : {&root, hidden, barrel, turret}) frame->mMesh = nullptr;
  }

  std::unique_ptr<CMMesh> rootMesh = Mesh(4, {0, 1, 2, 2, 1, 3});
  std::unique_ptr<CMMesh> hiddenMesh = Mesh(3, {0, 1, 2});
  std::unique_ptr<CMMesh> barrelMesh = Mesh(3, {2, 1, 0});
  std::unique_ptr<CMMesh> turretMesh = Mesh(3, {0, 2, 1});
  CMFrame root;
  CMFrame* hidden = nullptr;
  CMFrame* barrel = nullptr;
  CMFrame* turret = nullptr;
};

TEST_F(FrameTrianglesTest, VisibleMeshesFollowEachOtherDepthFirst) {
  std::vector<std::uint16_t> indices;
  std::uint32_t triangles = 0, base = 0;
  EXPECT_TRUE(CollectFrameTriangles(&root, indices, triangles, base));
  // root at 0, then the hidden frame's child at 4, then the turret at 7.
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 9, 8}));
  EXPECT_EQ(triangles, 4u);
  EXPECT_EQ(base, 10u);
}

TEST_F(FrameTrianglesTest, AFaceBeyondSixteenBitsIsLeftOut) {
  std::vector<std::uint16_t> indices{42};
  std::uint32_t triangles = 5, base = 65532;
  EXPECT_FALSE(CollectFrameTriangles(&root, indices, triangles, base));
  // The root's first face (65532..65534) fits, its second (up to 65535) too; the barrel's
  // and the turret's do not. What was there stays.
  EXPECT_EQ(indices, (std::vector<std::uint16_t>{42, 65532, 65533, 65534, 65534, 65533, 65535}));
  EXPECT_EQ(triangles, 7u);
  EXPECT_EQ(base, 65542u);
  EXPECT_TRUE(CollectFrameTriangles(nullptr, indices, triangles, base));
}

}  // namespace
