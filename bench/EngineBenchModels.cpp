// The model paths that run while a battle loads and every frame of it:
//   a 2,000-vertex model parsed from its S3F text against the same model read from its S4F
//   cache (the ratio is printed);
//   posing, turning and placing 64 squads of 8 figures (300 vertices each, animated) into the
//   squad buffers, the work of one frame (goal: under 2 ms);
//   the post-transform cache miss ratio (ACMR, a cache of 16) of sample meshes before and
//   after their vertex-cache reorder, reported as counters beside the reorder's time.
// Run by hand: build/bench/bench_engine --benchmark_filter='S3F|S4F|Squad|Acmr'
#include "BenchMain.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "engine/device/VertexBuffer.h"
#include "kernel/maths/KernelFastMath.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "support/ModelText.h"

#include <meshoptimizer.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private folder holding SKIN.TGA's stand-in and the models, made once and removed at exit.
struct TModelFolder {
  TModelFolder() : path(BenchTempFolder("models").string()) {
    fs::create_directories(path);
  }
  ~TModelFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

const std::string& Folder() {
  static const TModelFolder folder;
  return folder.path;
}

// The texture cache, looking in the models' folder, for the length of one benchmark: later
// benchmarks of the program start from a cache of their own.
class CModelTextures {
 public:
  CModelTextures() {
    TexCacheInit();
    TexCachePushPath(Folder().c_str());
  }
  ~CModelTextures() {
    TexCachePopPath();
    TexCacheShutdown();
  }
};

std::string WriteModel(const std::string& name, const std::string& text) {
  const std::string path = Folder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// 40 x 50 positions, each with its own texture coordinate: 2,000 vertices, 3,822 faces.
std::string Model2000() {
  testsupport::GridModel grid;
  grid.columns = 39;
  grid.rows = 49;
  return WriteModel("M2000.S3F", testsupport::GridModelS3F(grid));
}

CMMesh* MeshOf(const C3DTxtLoader& model) { return dynamic_cast<CMMesh*>(model.mRoot->mMesh); }

void BM_S3FParse2000(benchmark::State& state) {
  CModelTextures textures;
  const std::string path = Model2000();
  auto check = C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false);
  if (!BenchCheck(state, MeshOf(*check)->mVertexCount == 2000 && MeshOf(*check)->mFaceCount == 3822, "2,000 vertices")) return;
  for (auto _ : state) {
    C3DTxtLoader loader;
    loader.ParseS3F(path.c_str());
    benchmark::DoNotOptimize(loader.mRoot);
  }
}
BENCHMARK(BM_S3FParse2000)->Unit(benchmark::kMicrosecond);

void BM_S4FLoad2000(benchmark::State& state) {
  CModelTextures textures;
  const std::string path = Model2000();
  auto parsed = C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE, false);
  const std::string cache = Folder() + "/M2000.S4F";
  parsed->WriteS4F(cache.c_str());
  C3DTxtLoader read;
  const bool same = read.ReadS4F(cache.c_str()) && MeshOf(read)->mPositions == MeshOf(*parsed)->mPositions &&
                    MeshOf(read)->mFaces == MeshOf(*parsed)->mFaces;
  if (!BenchCheck(state, same, "the cache reads back the parsed model")) return;
  for (auto _ : state) {
    C3DTxtLoader loader;
    loader.ReadS4F(cache.c_str());
    benchmark::DoNotOptimize(loader.mRoot);
  }
}
BENCHMARK(BM_S4FLoad2000)->Unit(benchmark::kMicrosecond);
BENCH_RATIO("S4F load / S3F parse, 2,000 vertices", "BM_S4FLoad2000", "BM_S3FParse2000");

// 64 squads of 8 figures: a 15 x 20 grid figure (300 vertices) animated over 20 frames,
// quantised, every figure at a frame and heading of its own.
void BM_SquadPoseAndFill64x8(benchmark::State& state) {
  GfxRecordingConfig config;
  config.keepLog = false;
  GfxRecordingBackend backend(config);
  GfxBackendScope scope(&backend);
  CMDeviceParams params;
  params.mWindowed = 1;
  params.mDepth = 32;
  CMDevice::SetSleepFunction([](std::uint32_t) {});
  {
    CMDevice device(params);
    CModelTextures textures;
    testsupport::GridModel figure;
    figure.columns = 14;
    figure.rows = 19;
    figure.frames = 20;
    figure.animated = true;
    const std::string path = WriteModel("MAN.S3F", testsupport::GridModelS3F(figure));
    std::vector<std::unique_ptr<CMSquad>> squads;
    for (std::uint32_t s = 0; s < 64; ++s) {
      auto squad = std::make_unique<CMSquad>(8);
      if (s == 0) {
        squad->SetModel(C3DTxtLoader::LoadModel(path.c_str(), C3DTxtLoader::FLAG_NO_CACHE | C3DTxtLoader::FLAG_COMPRESS_ANIM, false));
      } else {
        squad->CopyFrom(*squads[0]);
      }
      squad->mSeed = s * 2654435761u;
      for (std::uint32_t f = 0; f < 8; ++f) {
        squad->mAnims[f] = 1;
        squad->mFrames[f] = (s * 8 + f) % 20;
        squad->mHeadings[f] = static_cast<float>((s * 37 + f * 45) % 360);
        squad->mPositions[f * 3] = static_cast<float>(s * 64 + f * 6);
        squad->mPositions[f * 3 + 2] = static_cast<float>(f * 4);
      }
      squads.push_back(std::move(squad));
    }
    CMVertexBuffer* vertices = device.GetLargeSquadBuffer();
    CMVertexBuffer* positions = device.GetSmallSquadBuffer();
    auto frame = [&] {
      for (auto& squad : squads) squad->Draw(&device, vertices, positions);
    };

    // The answer: the last squad's last figure (frame 511 mod 20, heading (63 x 37 + 315) mod 360)
    // has its first vertex turned and placed from the pose of that frame.
    frame();
    void* data = nullptr;
    vertices->Lock(&data, 0);
    float written[3];
    std::memcpy(written, static_cast<const std::uint8_t*>(data) + 7 * 300 * 32, sizeof(written));
    vertices->Unlock();
    CMMesh& mesh = *dynamic_cast<CMMesh*>(squads[63]->GetModel()->mMesh);
    std::vector<std::uint8_t> pose(300 * 24);
    std::uint8_t* cursor = pose.data();
    mesh.GetVertexData(CMTransform(), 11.0f, &cursor, 0);
    float p[3];
    std::memcpy(p, pose.data(), sizeof(p));
    const float h = static_cast<float>((63 * 37 + 7 * 45) % 360) * 3.1415927f / 180.0f;
    const float x = p[0] * FastCos(h) + p[2] * FastSin(h) + 63 * 64 + 42;
    const bool placed = std::abs(written[0] - x) < 1e-3f && std::abs(written[1] - p[1]) < 1e-5f;
    if (BenchCheck(state, placed, "the last figure is posed and placed")) {
      for (auto _ : state) frame();
      state.counters["figures"] = 512;
    }
    squads.clear();
  }
  CMDevice::SetSleepFunction(nullptr);
}
BENCHMARK(BM_SquadPoseAndFill64x8)->Unit(benchmark::kMicrosecond);

// Sample meshes as an exporter leaves them: a grid figure of 2,000 vertices whose faces come
// in a shuffled order, and a sphere of 32 x 24 segments written band by band.
CMMesh* SampleMesh(int which) {
  static std::unique_ptr<CMMesh> meshes[2];
  if (meshes[which]) return meshes[which].get();
  auto mesh = std::make_unique<CMMesh>();
  std::vector<std::uint32_t> faces;
  std::uint32_t vertexCount = 0;
  if (which == 0) {
    const std::uint32_t across = 40, up = 50;
    vertexCount = across * up;
    for (std::uint32_t r = 0; r + 1 < up; ++r) {
      for (std::uint32_t c = 0; c + 1 < across; ++c) {
        const std::uint32_t a = r * across + c;
        faces.insert(faces.end(), {a, a + across + 1, a + across, a, a + 1, a + across + 1});
      }
    }
    std::uint32_t seed = 7;
    for (std::size_t f = faces.size() / 3; f > 1; --f) {  // a fixed shuffle of the faces
      seed = seed * 1664525u + 1013904223u;
      const std::size_t g = seed % f;
      for (int k = 0; k < 3; ++k) std::swap(faces[(f - 1) * 3 + k], faces[g * 3 + k]);
    }
  } else {
    const std::uint32_t segments = 32, bands = 24;
    vertexCount = segments * (bands + 1);
    for (std::uint32_t b = 0; b < bands; ++b) {
      for (std::uint32_t s = 0; s < segments; ++s) {
        const std::uint32_t a = b * segments + s, n = b * segments + (s + 1) % segments;
        faces.insert(faces.end(), {a, n + segments, a + segments, a, n, n + segments});
      }
    }
  }
  mesh->SetVertexCount(vertexCount, CMMesh::WANT_NORMALS | CMMesh::WANT_TEXCOORDS);
  mesh->SetFaceCount(static_cast<std::uint32_t>(faces.size() / 3));
  for (std::size_t i = 0; i < faces.size(); ++i) mesh->mFaces[i] = static_cast<std::uint16_t>(faces[i]);
  meshes[which] = std::move(mesh);
  return meshes[which].get();
}

float Acmr(const CMMesh& mesh) {
  std::vector<std::uint32_t> indices(mesh.mFaces.begin(), mesh.mFaces.end());
  return meshopt_analyzeVertexCache(indices.data(), indices.size(), mesh.mVertexCount, 16, 0, 0).acmr;
}

void BM_AcmrReorder(benchmark::State& state) {
  const CMMesh& sample = *SampleMesh(static_cast<int>(state.range(0)));
  const float before = Acmr(sample);
  float after = before;
  std::vector<std::uint16_t> faces;
  auto reorder = [&] {
    CMMesh mesh;
    mesh.SetVertexCount(sample.mVertexCount, CMMesh::WANT_NORMALS | CMMesh::WANT_TEXCOORDS);
    mesh.SetFaceCount(sample.mFaceCount);
    mesh.mFaces = sample.mFaces;
    mesh.BuildBuffers();  // a first build leaves one batch
    mesh.BuildBuffers();  // the second reorders
    after = Acmr(mesh);
    faces = mesh.mFaces;
    return (mesh.mFlags & CMMesh::FLAG_REORDERED) != 0;
  };
  if (!BenchCheck(state, reorder() && after < before && faces.size() == sample.mFaces.size(), "the reorder lowers the ACMR")) {
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reorder());
  state.counters["acmr_before"] = before;
  state.counters["acmr_after"] = after;
}
BENCHMARK(BM_AcmrReorder)->Arg(0)->Arg(1)->ArgName("mesh")->Unit(benchmark::kMicrosecond);

}  // namespace
