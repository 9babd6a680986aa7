// S4F model caches as campaigns bring them, perhaps cut short by a full disk. The reader
// trusts nothing: a refused file leaves no model; an accepted one is a whole tree that poses
// within its vertices, and writing it again gives a file that reads back to the same bytes.
#include "FuzzSupport.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/textures/TextureCache.h"

#include <cstring>
#include <vector>

namespace {

std::size_t PosedVertices(CMFrame* frame) {
  std::size_t vertices = 0;
  if (auto* mesh = dynamic_cast<CMMesh*>(frame->mMesh)) {
    for (std::uint16_t index : mesh->mFaces) {
      if (index >= mesh->mVertexCount) fuzzsupport::Fault("a face indexes past its mesh");
    }
    if (frame->IsVisible()) vertices += mesh->mVertexCount;
  }
  for (CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling()) vertices += PosedVertices(child);
  return vertices;
}

bool Read(C3DTxtLoader& loader, const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
  if (size) std::memcpy(bytes.get(), data, size);
  return loader.ReadS4FBytes(std::move(bytes), size, "fuzz.S4F");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    TexCacheInit();
    TexCachePushPath(fuzzsupport::FreshDir("textures").c_str());
    return true;
  }();
  (void)ready;
  C3DTxtLoader loader;
  if (!Read(loader, data, size)) {
    if (loader.mRoot || !loader.mMaterials.empty()) fuzzsupport::Fault("a refused file left a model");
  } else if (loader.mRoot) {
    const std::size_t vertices = PosedVertices(loader.mRoot);
    std::vector<std::uint8_t> out(vertices * 24 + 1, 0xA5);
    for (float time : {0.0f, 1.0f, 1e6f}) {
      std::uint8_t* cursor = out.data();
      loader.mRoot->AnimateTree(time, &cursor, 0);
      if (cursor != out.data() + vertices * 24 || out.back() != 0xA5) fuzzsupport::Fault("posing wrote past the model");
    }
    const std::vector<std::uint8_t> written = loader.EncodeS4F();
    C3DTxtLoader again;
    if (!Read(again, written.data(), written.size())) fuzzsupport::Fault("a written file does not read back");
    if (again.EncodeS4F() != written) fuzzsupport::Fault("a file read back writes other bytes");
  }
  TexCacheFlush(-1);
  return 0;
}
