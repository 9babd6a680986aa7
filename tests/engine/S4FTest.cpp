#include "ModelFixture.h"

#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/S4FFormat.h"
#include "kernel/files/KernelEndian.h"
#include "platform/os/OsFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::GridModel;
using testsupport::GridModelS3F;
namespace fs = std::filesystem;

class S4F : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    GridModel grid;
    grid.columns = 2;
    grid.frames = 4;
    grid.animated = true;
    s3f = WriteModel("UNIT.S3F", GridModelS3F(grid));
    ASSERT_TRUE(C3DTxtLoader::UserCacheName(s3f.c_str(), s4f));
    // The model folder is made again for each test, but the user's cache folder is the
    // process's: the cache of an earlier test's model at the same path goes.
    fs::remove_all(s4f);
    beside = folder + "/UNIT.S4F";
  }
  std::unique_ptr<C3DTxtLoader> Load(std::uint32_t flags = 0, bool rewrite = false) {
    return C3DTxtLoader::LoadModel(s3f.c_str(), flags, rewrite);
  }
  std::string Bytes() const { return testsupport::ReadFileBytes(s4f); }
  void Age(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
  }
  static CMMesh& MeshOf(CMFrame* frame) { return *dynamic_cast<CMMesh*>(frame->mMesh); }

  std::string s3f, s4f, beside;
};

TEST_F(S4F, TheCacheIsWrittenToTheUsersCacheFolderAndReadsBackTheSameModel) {
  auto parsed = Load();
  EXPECT_FALSE(parsed->WasReadFromCache());
  ASSERT_TRUE(fs::exists(s4f));
  const std::string first = Bytes();
  EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()), parsed->EncodeS4F());

  auto cached = Load();
  EXPECT_TRUE(cached->WasReadFromCache());
  EXPECT_EQ(cached->mFrameCount, parsed->mFrameCount);
  EXPECT_FLOAT_EQ(cached->mAnimLength, parsed->mAnimLength);
  ASSERT_EQ(cached->mMaterials.size(), 1u);
  EXPECT_EQ(cached->mMaterials[0].texture, parsed->mMaterials[0].texture);
  EXPECT_STREQ(cached->mRoot->GetName(), "BODY");
  CMMesh& a = MeshOf(parsed->mRoot);
  CMMesh& b = MeshOf(cached->mRoot);
  EXPECT_EQ(a.mPositions, b.mPositions);
  EXPECT_EQ(a.mNormals, b.mNormals);
  EXPECT_EQ(a.mTexCoords, b.mTexCoords);
  EXPECT_EQ(a.mFaces, b.mFaces);
  EXPECT_EQ(b.GetFaceTexture(0), cached->mMaterials[0].texture);
  ASSERT_TRUE(cached->mRoot->mTrack);
  EXPECT_EQ(cached->mRoot->mTrack->mStepCount, 4u);
  for (float frame : {0.0f, 1.0f, 3.0f}) {
    std::vector<std::uint8_t> pa(a.mVertexCount * 24), pb(b.mVertexCount * 24);
    std::uint8_t* ca = pa.data();
    std::uint8_t* cb = pb.data();
    a.GetVertexData(CMTransform(), frame, &ca, 0);
    b.GetVertexData(CMTransform(), frame, &cb, 0);
    EXPECT_EQ(pa, pb) << frame;
  }
  // Written again from what was read, the file is the same byte for byte.
  Load(0, true);
  EXPECT_EQ(Bytes(), first);
}

TEST_F(S4F, ANewerModelIsParsedAgainAndItsCacheRewritten) {
  Load();
  Age(s3f, 100);
  EXPECT_TRUE(Load()->WasReadFromCache());

  // The model changes and is touched after its cache.
  GridModel wider;
  wider.columns = 3;
  wider.frames = 4;
  wider.animated = true;
  WriteModel("UNIT.S3F", GridModelS3F(wider));
  Age(s4f, 100);
  auto model = Load();
  EXPECT_FALSE(model->WasReadFromCache());
  EXPECT_EQ(MeshOf(model->mRoot).mVertexCount, 8u);
  EXPECT_EQ(MeshOf(Load()->mRoot).mVertexCount, 8u);  // the rewritten cache

  // Only the cache is left: it is loaded.
  fs::remove(s3f);
  auto alone = Load();
  EXPECT_TRUE(alone->WasReadFromCache());
  EXPECT_EQ(MeshOf(alone->mRoot).mVertexCount, 8u);

  // Bypassing the cache parses the model and writes nothing.
  WriteModel("UNIT.S3F", GridModelS3F({}));
  fs::remove(s4f);
  EXPECT_EQ(MeshOf(Load(C3DTxtLoader::FLAG_NO_CACHE)->mRoot).mVertexCount, 4u);
  EXPECT_FALSE(fs::exists(s4f));
  // The copy under '5' is written besides.
  Load(C3DTxtLoader::FLAG_WRITE_COPY);
  EXPECT_EQ(testsupport::ReadFileBytes(folder + "/UNIT.S5F"), Bytes());
}

// The data may be installed read-only: the game reads a cache shipped beside its model but
// writes only into the user's cache folder; the developer's asset pass builds the shipped one.
TEST_F(S4F, OnlyTheAssetPassWritesBesideTheModelAndAShippedCacheIsRead) {
  Load();
  EXPECT_TRUE(fs::exists(s4f));
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_EQ(s4f.rfind(OsCacheFolder() + "/models/", 0), 0u) << s4f;

  fs::remove(s4f);
  Load(C3DTxtLoader::FLAG_CACHE_BESIDE);
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_FALSE(fs::exists(s4f));

  // A shipped cache not older than its model is read and nothing is written.
  Age(s3f, 100);
  EXPECT_TRUE(Load()->WasReadFromCache());
  EXPECT_FALSE(fs::exists(s4f));

  // A shipped cache older than its model is passed over, and the fresh one goes to the user.
  Age(beside, 200);
  EXPECT_FALSE(Load()->WasReadFromCache());
  EXPECT_TRUE(fs::exists(s4f));
  EXPECT_TRUE(Load()->WasReadFromCache());
}

TEST_F(S4F, ACutOrDamagedCacheFallsBackToTheModelWithAWarning) {
  const std::vector<std::uint8_t> good = Load()->EncodeS4F();
  const std::string name = s4f;
  auto rejects = [&](const std::vector<std::uint8_t>& bytes, const std::string& what) {
    testsupport::WriteFileBytes(s4f, std::string(bytes.begin(), bytes.end()));
    Age(s3f, 100);
    const std::size_t before = LogSinceStart().size();
    auto model = Load();
    EXPECT_FALSE(model->WasReadFromCache()) << what;
    ASSERT_TRUE(model->mRoot) << what;
    EXPECT_EQ(MeshOf(model->mRoot).mVertexCount, 6u) << what;
    EXPECT_NE(LogSinceStart().find("WARNING: S4F file " + name + " is damaged", before), std::string::npos) << what;
  };
  // Cut anywhere short of the end.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{64}, std::size_t{400}, good.size() / 2, good.size() - 1}) {
    rejects(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
            "cut at " + std::to_string(cut));
  }
  // A trailing byte, and counts and indices out of range.
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  rejects(longer, "trailing byte");
  const std::size_t frame = 64 + 260;
  const std::size_t mesh = frame + 64 + 256 + 48 + 4 + 4 * 4 + 4 * 48;  // the root's track has 4 keys
  struct Patch {
    std::size_t offset;
    std::uint32_t value;
    const char* what;
  };
  const Patch patches[] = {
      {4, 0x7FFFFFFF, "material count"},  {8, 2, "tree flag"},
      {12, 0x7FFFFFFF, "frame count"},    {frame, 1000000, "child count"},
      {frame + 4, 7, "frame flags"},      {frame + 64 + 256 + 48, 0x10000000, "key count"},
      {frame + 64 + 256 + 48 + 4 + 4, 9, "key time"},  {mesh, 0x10000, "vertex count"},
      {mesh + 4, 0x10000000, "face count"},            {mesh + 16, 5, "material index"},
      {mesh + 64 + 6 * 32, 6, "face index"},
  };
  for (const Patch& p : patches) {
    std::vector<std::uint8_t> bad = good;
    KernelWriteLE32(&bad[p.offset], p.value);
    rejects(bad, p.what);
  }
  // A tree deeper than any model: frames nested one in another.
  CS4FWriter deep;
  TS4FHeader header{};
  header.hasTree = 1;
  header.frameCount = 1;
  deep.PutRecord(header);
  for (std::uint32_t depth = 0; depth < MODEL_MAX_FRAME_DEPTH + 1; ++depth) {
    TS4FFrameHeader node{};
    node.childCount = depth < MODEL_MAX_FRAME_DEPTH ? 1 : 0;
    deep.PutRecord(node);
    deep.PutName("", S4F_FRAME_NAME_BYTES);
    for (int i = 0; i < 12; ++i) deep.Put(0.0f);
  }
  rejects(deep.Bytes(), "depth");
  // A material that names a path.
  std::vector<std::uint8_t> path = good;
  std::memcpy(&path[64], "../SKIN.TGA", 12);
  rejects(path, "material path");

  // An unreadable cache (a folder of that name) warns the same way as a missing one is read past.
  fs::remove(s4f);
  fs::create_directory(s4f);
  Age(s3f, 100);
  EXPECT_FALSE(Load()->WasReadFromCache());
}

TEST_F(S4F, AQuantisedBlockIsUsedInPlaceAndLeftToTheTree) {
  Load(C3DTxtLoader::FLAG_COMPRESS_ANIM);
  Age(s3f, 100);
  auto model = Load(C3DTxtLoader::FLAG_COMPRESS_ANIM);
  ASSERT_TRUE(model->WasReadFromCache());
  CMMesh& mesh = MeshOf(model->mRoot);
  EXPECT_TRUE(mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED);
  EXPECT_TRUE(mesh.mFlags & CMMesh::FLAG_ANIM_BORROWED);
  EXPECT_FLOAT_EQ(mesh.mDequantScale, 1.0f / 256.0f);
  auto* file = dynamic_cast<CMapFileData*>(model->mRoot->mGlobalData);
  ASSERT_TRUE(file);
  const std::size_t size = testsupport::ReadFileBytes(s4f).size();
  EXPECT_GE(mesh.GetMeshAnimData(), file->Bytes());
  EXPECT_LT(mesh.GetMeshAnimData(), file->Bytes() + size);
  // The tree frees the block: deleting the mesh first leaves it to the file data (the
  // sanitizer run would see a double free or a leak).
  delete model->mRoot->mMesh;
  model->mRoot->mMesh = nullptr;
  EXPECT_EQ(file->Bytes()[0], 1u);  // still alive: the version field

  // Skipping animation reads no animation at all.
  auto still = Load(C3DTxtLoader::FLAG_SKIP_ANIM);
  EXPECT_EQ(MeshOf(still->mRoot).GetMeshAnimData(), nullptr);
}

}  // namespace
