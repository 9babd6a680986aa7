/*
 * Walks a model's frame tree by recursion, parent before children, and gathers the visible meshes'
 * faces into one index list, with the running vertex base passed along by reference.
 */
#include "battleview/frame/FrameTriangles.h"

#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"

namespace {

constexpr std::uint32_t kMaxIndex = 0xFFFFu;

}  // namespace

bool CollectFrameTriangles(const CMFrame* frame, std::vector<std::uint16_t>& indices, std::uint32_t& triangles,
                           std::uint32_t& vertexBase) {
  if (!frame) return true;
  bool complete = true;
  const auto* mesh = dynamic_cast<const CMMesh*>(frame->mMesh);
  if (mesh && frame->IsVisible()) {
    const std::uint32_t stored = static_cast<std::uint32_t>(mesh->mFaces.size() / 3);
    const std::uint32_t faces = mesh->mFaceCount < stored ? mesh->mFaceCount : stored;
    for (std::uint32_t f = 0; f < faces; ++f) {
      std::uint32_t face[3];
      for (std::uint32_t k = 0; k < 3; ++k) face[k] = mesh->mFaces[f * 3 + k] + vertexBase;
      if (face[0] > kMaxIndex || face[1] > kMaxIndex || face[2] > kMaxIndex) {
        complete = false;
        continue;
      }
      for (std::uint32_t index : face) indices.push_back(static_cast<std::uint16_t>(index));
      ++triangles;
    }
    // Grows only for visible meshes, so the vertex array has to leave hidden ones out too. After a
    // mesh of 4 vertices, face 0 1 2 becomes 4 5 6.
    vertexBase += mesh->mVertexCount;
  }
  // The call stands before the && so that an earlier false cannot skip the remaining children.
  for (const CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling())
    complete = CollectFrameTriangles(child, indices, triangles, vertexBase) && complete;
  return complete;
}
