/*
 * Feeds small S3F models, built as text in memory, to C3DTxtLoader and compares the resulting
 * frames, meshes, materials and tracks with values worked out by hand. Apart from the final test,
 * which hands its buffer straight to ParseS3FText, the text goes to a file in the fixture's folder
 * and is loaded from there with FLAG_NO_CACHE, so the text itself is parsed each time. Expected
 * positions are in engine axes, where the file's y and z change places. Malformed text is checked
 * both ways: a file load has to end in a fatal error with a given message, while the returning
 * mode has to leave the message on the loader.
 */
#include "ModelFixture.h"

#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testsupport::GridModel;
using testsupport::GridModelS3F;

class S3F : public ModelFixture {
 protected:
  // Every call writes the same file name, so a later call replaces the earlier model. The flags
  // argument replaces the default instead of adding to it: a caller that passes its own flags has
  // to include FLAG_NO_CACHE itself.
  std::unique_ptr<C3DTxtLoader> Load(const std::string& text, std::uint32_t flags = C3DTxtLoader::FLAG_NO_CACHE) {
    return C3DTxtLoader::LoadModel(WriteModel("M.S3F", text).c_str(), flags, false);
  }
  // The frame must hold a CMMesh: the cast gives null for an empty mMesh or another mesh type, and
  // the result is dereferenced unchecked. Check the frame pointer first.
  static CMMesh& MeshOf(CMFrame* frame) { return *dynamic_cast<CMMesh*>(frame->mMesh); }
};

TEST_F(S3F, OneQuadComesOutStandingUpInEngineAxes) {
  auto model = Load(GridModelS3F({}));
  ASSERT_TRUE(model->mRoot);
  EXPECT_STREQ(model->mRoot->GetName(), "BODY");
  EXPECT_EQ(model->mMaterials.size(), 1u);
  EXPECT_STREQ(model->mMaterials[0].map, "SKIN.TGA");
  CMMesh& mesh = MeshOf(model->mRoot);
  // Two triangles have six corners, but the two on the diagonal are shared, which leaves four
  // vertices.
  ASSERT_EQ(mesh.mVertexCount, 4u);
  ASSERT_EQ(mesh.mFaceCount, 2u);
  EXPECT_EQ(mesh.GetFaceTexture(0), model->mMaterials[0].texture);
  EXPECT_EQ(mesh.GetFaceTexture(1), model->mMaterials[0].texture);
  EXPECT_FALSE(model->mMaterials[0].texture->mFlags & CMTexture::FLAG_PLACEHOLDER);
  // The file's corner (0.5, 0, 1) lies at engine (0.5, 1, 0); the file's -y normal is -z.
  const std::uint16_t corner = mesh.mFaces[1];  // the first face's second corner: column 1, row 1
  EXPECT_FLOAT_EQ(mesh.mPositions[corner * 3 + 0], 0.5f);
  EXPECT_FLOAT_EQ(mesh.mPositions[corner * 3 + 1], 1.0f);
  EXPECT_FLOAT_EQ(mesh.mPositions[corner * 3 + 2], 0.0f);
  EXPECT_FLOAT_EQ(mesh.mNormals[corner * 3 + 2], -1.0f);
  EXPECT_FLOAT_EQ(mesh.mTexCoords[corner * 2 + 0], 0.5f);
  EXPECT_FLOAT_EQ(mesh.mTexCoords[corner * 2 + 1], 0.0f);
  EXPECT_EQ(model->mFrameCount, 1u);
  // The length counts frames, not the gaps between them: one frame at 30 per second lasts 1/30,
  // not 0.
  EXPECT_FLOAT_EQ(model->mAnimLength, 1.0f / 30.0f);
}

// A parent and a child over two frames: tracks hold local transforms, vertices are in their
// object's own space, and the posed child lands where the file put it.
TEST_F(S3F, ParentAndChildTracksAreLocalAndPoseBackToTheFile) {
  // ARM comes before the BODY it names as PARENT, so parents must resolve whatever the order of
  // the chunks. ARM's matrix is a quarter turn, which makes a missing inverse or a swapped
  // multiplication show up in the results. The FRM2 chunks carry only a trx, so the vertices come
  // from frame 1 alone.
  const char* text =
      "VERSION 1\nFRAMES 2\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n"
      "[ARM]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nPARENT BODY\nf [1, 2, 3]\nTVERTS 0\n"
      "[ARM__FRM1]\ntrx (matrix3 [0, 1, 0] [-1, 0, 0] [0, 0, 1] [1, 0, 2])\n"
      "v [1, 0, 2] n [0, -1, 0]\nv [1, 1, 2] n [0, -1, 0]\nv [2, 0, 3] n [0, -1, 0]\n"
      "[ARM__FRM2]\ntrx (matrix3 [0, 1, 0] [-1, 0, 0] [0, 0, 1] [11, 0, 2])\n"
      "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nf [1, 2, 3]\nTVERTS 0\n"
      "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n"
      "v [0, 0, 0] n [0, -1, 0]\nv [1, 0, 0] n [0, -1, 0]\nv [0, 0, 1] n [0, -1, 0]\n"
      "[BODY__FRM2]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [10, 0, 0])\n";
  auto model = Load(text);
  CMFrame* body = model->mRoot;
  ASSERT_TRUE(body);
  EXPECT_STREQ(body->GetName(), "BODY");
  CMFrame* arm = body->GetFirstChild();
  ASSERT_TRUE(arm);
  EXPECT_STREQ(arm->GetName(), "ARM");
  ASSERT_TRUE(arm->mTrack && body->mTrack);
  EXPECT_EQ(arm->mTrack->mStepCount, 2u);
  // The body moves 10 along x in frame 2; the arm moves with it, so its local place stays.
  EXPECT_FLOAT_EQ(body->mTrack->mStepKeys[1].m[3][0], 10.0f);
  // The file puts the arm at (1, 0, 2), which is (1, 2, 0) in engine axes. In frame 2 it stands at
  // x 11 and the body at 10, and 11 - 10 is 1 again; a key holding the world position would show
  // 11.
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(arm->mTrack->mStepKeys[k].m[3][0], 1.0f) << k;
    EXPECT_FLOAT_EQ(arm->mTrack->mStepKeys[k].m[3][1], 2.0f) << k;
    EXPECT_FLOAT_EQ(arm->mTrack->mStepKeys[k].m[3][2], 0.0f) << k;
  }
  // The arm's first vertex is its origin in its own space.
  CMMesh& mesh = MeshOf(arm);
  EXPECT_NEAR(mesh.mPositions[0], 0.0f, 1e-6f);
  EXPECT_NEAR(mesh.mPositions[1], 0.0f, 1e-6f);
  // Posed at either frame, each vertex is where the file put it (y and z exchanged), moved
  // with the body.
  const float file[3][3] = {{1, 0, 2}, {1, 1, 2}, {2, 0, 3}};
  for (std::uint32_t frame = 0; frame < 2; ++frame) {
    // Six vertices of 24 bytes each: three for the body and three for the arm.
    std::vector<std::uint8_t> out(6 * 24);
    std::uint8_t* cursor = out.data();
    body->AnimateTree(static_cast<float>(frame), &cursor, 0);
    // AnimateTree moves the cursor past what it writes, so ending exactly at the buffer's end
    // shows that both meshes were written once and in full.
    ASSERT_EQ(cursor, out.data() + out.size());
    // The body's three vertices come first, then the arm's.
    for (int i = 0; i < 3; ++i) {
      float p[3];
      std::memcpy(p, &out[(3 + i) * 24], sizeof(p));
      // For frame 1 and i = 2, the file's (2, 0, 3) becomes (2 + 10, 3, 0), so (12, 3, 0) is
      // expected.
      EXPECT_NEAR(p[0], file[i][0] + 10.0f * frame, 1e-5f) << frame << " " << i;
      EXPECT_NEAR(p[1], file[i][2], 1e-5f) << frame << " " << i;
      EXPECT_NEAR(p[2], file[i][1], 1e-5f) << frame << " " << i;
    }
  }
}

TEST_F(S3F, MeshAnimatedFramesArePosedAsStoredPlainOrQuantised) {
  GridModel grid;
  grid.frames = 3;
  grid.animated = true;
  for (std::uint32_t flags : {C3DTxtLoader::FLAG_NO_CACHE, C3DTxtLoader::FLAG_NO_CACHE | C3DTxtLoader::FLAG_COMPRESS_ANIM}) {
    auto model = Load(GridModelS3F(grid), flags);
    CMMesh& mesh = MeshOf(model->mRoot);
    EXPECT_EQ(mesh.GetMeshAnimFrames(), 3u);
    const bool quantised = (flags & C3DTxtLoader::FLAG_COMPRESS_ANIM) != 0;
    EXPECT_EQ((mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED) != 0, quantised);
    // Frame k is lifted k units; quantised, frame 1 shows the stored frame 0.
    const float lifts[3] = {0.0f, quantised ? 0.0f : 1.0f, 2.0f};
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
      std::vector<std::uint8_t> out(4 * 24);
      std::uint8_t* cursor = out.data();
      mesh.GetVertexData(CMTransform(), static_cast<float>(frame), &cursor, 0);
      // The quad's lower edge starts at height 0, so the smallest y of its four vertices is the
      // lift of the frame. The y value sits 4 bytes into each vertex, after x.
      float lowest = 1e9f;
      for (int i = 0; i < 4; ++i) {
        float y;
        std::memcpy(&y, &out[i * 24 + 4], sizeof(y));
        lowest = std::min(lowest, y);
      }
      // The tolerance leaves room for rounding in the quantised form, yet is far below the one
      // unit between frames.
      EXPECT_NEAR(lowest, lifts[frame], 1e-2f) << frame << " quantised " << quantised;
    }
  }
}

TEST_F(S3F, VerticesSplitOnTextureCoordinatesAndDisjointSmoothingGroups) {
  // Two faces share positions 1 and 3; the second face's corners take texture coordinates
  // and smoothing groups from the case.
  struct Case {
    const char* secondTf;
    const char* groups;
    std::uint32_t vertices;
  };
  // Smoothing groups compare as bit masks: 1 & 3 is 1, so the corners merge, while 1 & 2 is 0, so
  // they split. A split doubles both shared positions, giving 4 + 2 = 6 vertices.
  const Case cases[] = {
      {"tf [1, 3, 4]", "sg 1\nsg 3\n", 4},  // same coordinates, a shared group: shared
      {"tf [1, 3, 4]", "sg 1\nsg 2\n", 6},  // no shared group: split
      {"tf [5, 6, 4]", "sg 1\nsg 1\n", 6},  // other coordinates: split
  };
  for (const Case& c : cases) {
    std::string text =
        "VERSION 2\nFRAMES 1\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n"
        "[BODY]\nFACECOUNT 2\nVERTCOUNT 4\nMAT SKIN\nf [1, 2, 3]\nf [1, 3, 4]\nTVERTS 6\n"
        "tv [0, 0, 0]\ntv [1, 0, 0]\ntv [1, 1, 0]\ntv [0, 1, 0]\ntv [0.5, 0.5, 0]\ntv [0.25, 0.5, 0]\n"
        "tf [1, 2, 3]\n" +
        std::string(c.secondTf) + "\n" + c.groups +
        "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n"
        "v [0, 0, 0]\nv [1, 0, 0]\nv [1, 0, 1]\nv [0, 0, 1]\n";
    // One normal for each of the six face corners. They are all equal, so a split cannot come from
    // the normals.
    for (int n = 0; n < 6; ++n) text += "n [0, -1, 0]\n";
    auto model = Load(text);
    EXPECT_EQ(MeshOf(model->mRoot).mVertexCount, c.vertices) << c.secondTf << " / " << c.groups;
  }
}

TEST_F(S3F, AMapWithDriveAndFoldersLoadsThatNameFromTheTextureFolder) {
  GridModel grid;
  // Mixes a drive, backslashes and a forward slash, so both kinds of separator have to be
  // recognised before the bare name is left.
  grid.map = "C:\\Art\\Units/Tanks\\SKIN.TGA";
  auto model = Load(GridModelS3F(grid));
  EXPECT_STREQ(model->mMaterials[0].map, "SKIN.TGA");
  EXPECT_FALSE(model->mMaterials[0].texture->mFlags & CMTexture::FLAG_PLACEHOLDER);
  EXPECT_TRUE(model->mMaterials[0].texture->mD3DTexture);
}

TEST_F(S3F, ContentErrorsAreFatalAndNameTheFile) {
  const std::string file = folder + "/M.S3F";
  // The cases are put together from these pieces with one part missing or altered. The material
  // cases also lack VERSION and FRAMES, yet the material message is the one expected.
  const std::string head = "VERSION 1\nFRAMES 1\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n";
  const std::string object = "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nf [1, 2, 3]\nTVERTS 0\n";
  const std::string frame =
      "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n"
      "v [0, 0, 0] n [0, -1, 0]\nv [1, 0, 0] n [0, -1, 0]\nv [0, 0, 1] n [0, -1, 0]\n";
  struct Case {
    std::string text;
    std::string message;
  };
  // Face indices in the file count from 1, so with three vertices both 0 and 4 fall outside.
  // BODY__FRM2 is unexpected because the head declares a single frame. In the last case BODY is
  // its own parent, so no object is left to become the root.
  const Case cases[] = {
      {"MATS 1\nMAT SKIN\n" + object + frame, "Missing a MAP entry for materials in " + file},
      {"MATS 1\n" + object + frame, "Missing MAT in file " + file},
      {"MATS 1\nMAT " + std::string(63, 'N') + "\nMAP SKIN.TGA\n" + object + frame,
       "Material name is too long in " + file + "\n" + std::string(63, 'N')},
      {"MATS 1\nMAT SKIN\nMAP C:\\ART\\\n" + object + frame, "Invalid Filename in 3DTXT file"},
      {head + "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT HIDE\nf [1, 2, 3]\n" + frame,
       "Failed to find a material on object BODY\nin " + file},
      {head + object + "[BODY__FRM2]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n",
       "Unexpected chunk BODY__FRM2 for object BODY"},
      {head + object, "Missing a chunk for object BODY"},
      {head + object + "[BODY__FRM1]\nv [0, 0, 0]\nv [1, 0, 0]\nv [0, 0, 1]\n", "Missing trx entry in " + file},
      {head + "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nf [1, 2, 4]\n" + frame,
       "Face index 4 is out of range on object BODY\nin " + file},
      {head + "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nf [0, 2, 3]\n" + frame,
       "Face index 0 is out of range on object BODY\nin " + file},
      {head + "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nPARENT BODY\nf [1, 2, 3]\n" + frame, "mRoot"},
  };
  for (const Case& c : cases) {
    WriteModel("M.S3F", c.text);
    EXPECT_FATAL(C3DTxtLoader::LoadModel(file.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false), c.message);
  }
}

// The limit applies to vertices after splitting, not to the positions in the file. 21845 faces
// would give 65535 corners, which still fits, so 21846 is the smallest count that goes over.
TEST_F(S3F, MoreVerticesThanSixteenBitIndicesReachIsFatal) {
  // Three positions, but every corner has a texture coordinate of its own.
  const int faces = 21846;  // 65538 corners
  std::string text = "VERSION 1\nFRAMES 1\nMATS 1\nMAT SKIN\nMAP SKIN.TGA\n[BODY]\nFACECOUNT " +
                     std::to_string(faces) + "\nVERTCOUNT 3\nMAT SKIN\n";
  for (int f = 0; f < faces; ++f) text += "f [1, 2, 3]\n";
  text += "TVERTS " + std::to_string(faces * 3) + "\n";
  // Each u is a different whole number, small enough for a float to hold exactly, so no two
  // corners can merge.
  for (int t = 0; t < faces * 3; ++t) text += "tv [" + std::to_string(t) + ", 0, 0]\n";
  for (int f = 0; f < faces; ++f) {
    // Indices count from 1: the first face takes 1, 2, 3 and the last takes 65536, 65537, 65538.
    text += "tf [" + std::to_string(f * 3 + 1) + ", " + std::to_string(f * 3 + 2) + ", " + std::to_string(f * 3 + 3) + "]\n";
  }
  text += "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\nv [0, 0, 0]\nv [1, 0, 0]\nv [0, 0, 1]\n";
  const std::string file = WriteModel("BIG.S3F", text);
  EXPECT_FATAL(C3DTxtLoader::LoadModel(file.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false),
               "Too many vertices (more than 65535) on object BODY\nin " + file);
}

TEST_F(S3F, TextErrorsComeBackInTheUntrustedMode) {
  C3DTxtLoader loader;
  const std::string text = "VERSION 1\nFRAMES 1\nMATS 1\nMAT SKIN\n[BODY]\nFACECOUNT 0\n";
  // The error arises when the [BODY] chunk begins while SKIN still has no MAP. Text from memory
  // has no path, so the message names <FromData> instead.
  EXPECT_FALSE(loader.ParseS3FText(text.data(), text.size(), PARSER_ERRORS_RETURN));
  EXPECT_EQ(loader.GetError(), "Missing a MAP entry for materials in <FromData>");
  EXPECT_FALSE(loader.mRoot);
  // SKIN had already been read when the error came up, so the empty list shows that a failed parse
  // leaves no partial material behind.
  EXPECT_TRUE(loader.mMaterials.empty());
}

}  // namespace
