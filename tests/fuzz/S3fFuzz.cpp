// S3F model texts as campaigns bring them, read in the mode that refuses instead of stopping.
// A model that is accepted must be whole: a tree whose every face indexes its own mesh's
// vertices, with no more vertices than 16-bit indices reach, and posing it at any frame
// writes exactly its vertices. A refused text leaves nothing behind.
#include "FuzzSupport.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/textures/TextureCache.h"

#include <vector>

namespace {

std::size_t CheckTree(CMFrame* frame) {
  std::size_t vertices = 0;
  if (auto* mesh = dynamic_cast<CMMesh*>(frame->mMesh)) {
    if (mesh->mVertexCount > 65535) fuzzsupport::Fault("a mesh has more vertices than 16-bit indices reach");
    for (std::uint16_t index : mesh->mFaces) {
      if (index >= mesh->mVertexCount) fuzzsupport::Fault("a face indexes past its mesh");
    }
    if (mesh->mNormals.size() != std::size_t{mesh->mVertexCount} * 3) fuzzsupport::Fault("a mesh has no normals");
    if (frame->IsVisible()) vertices += mesh->mVertexCount;
  }
  for (CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling()) vertices += CheckTree(child);
  return vertices;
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
  const bool accepted = loader.ParseS3FText(data, size, PARSER_ERRORS_RETURN);
  if (!accepted) {
    if (loader.mRoot || !loader.mMaterials.empty() || loader.GetError().empty()) {
      fuzzsupport::Fault("a refused model left something behind");
    }
  } else {
    if (!loader.mRoot) fuzzsupport::Fault("an accepted model has no tree");
    const std::size_t vertices = CheckTree(loader.mRoot);
    std::vector<std::uint8_t> out(vertices * 24 + 1, 0xA5);
    for (float time : {0.0f, 1.0f, static_cast<float>(loader.mFrameCount) + 3.0f}) {
      std::uint8_t* cursor = out.data();
      loader.mRoot->AnimateTree(time, &cursor, 0);
      if (cursor != out.data() + vertices * 24 || out.back() != 0xA5) fuzzsupport::Fault("posing wrote past the model");
    }
  }
  TexCacheFlush(-1);
  return 0;
}
