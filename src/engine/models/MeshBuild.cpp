// The mesh's device copy: vertex format, vertex-cache order, buffers and draw batches.
#include "engine/device/Device.h"
#include "engine/device/IndexBuffer.h"
#include "engine/models/Mesh.h"
#include "engine/device/VertexBuffer.h"
#include "engine/device/VertexFormat.h"

#include <meshoptimizer.h>

#include <cstring>

namespace {

template <class T>
void Permute(std::vector<T>& stream, const std::vector<std::uint32_t>& remap, std::size_t width) {
  if (stream.empty()) return;
  std::vector<T> out(stream.size());
  for (std::size_t i = 0; i < remap.size(); ++i) {
    std::memcpy(&out[remap[i] * width], &stream[i * width], width * sizeof(T));
  }
  stream.swap(out);
}

}  // namespace

std::uint32_t CMMesh::GetVertexSize() const { return FVFVertexSize(mVertexFormat); }

void CMMesh::ReleaseBuffers() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (mVertexBuffer && device) device->DeleteVertexBuffer(mVertexBuffer);
  if (mIndexBuffer && device) device->DeleteIndexBuffer(mIndexBuffer);
  mVertexBuffer = nullptr;
  mIndexBuffer = nullptr;
}

// Faces in the order the post-transform cache likes, then vertices in the order the faces
// first use them; every stream follows the vertices. meshoptimizer gives the same answer on
// every machine, so a model cache written after a reorder matches everywhere.
void CMMesh::Reorder() {
  const std::size_t indexCount = std::size_t{mFaceCount} * 3;
  std::vector<std::uint32_t> indices(mFaces.begin(), mFaces.end());
  std::vector<std::uint32_t> ordered(indexCount);
  meshopt_optimizeVertexCache(ordered.data(), indices.data(), indexCount, mVertexCount);
  std::vector<std::uint32_t> remap(mVertexCount);
  const std::size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), ordered.data(), indexCount, mVertexCount);
  // Vertices no face uses keep their relative order after the used ones: nothing is dropped.
  std::uint32_t next = static_cast<std::uint32_t>(used);
  for (std::uint32_t& slot : remap) {
    if (slot == ~0u) slot = next++;
  }
  // Only a mesh of one texture is reordered, so the faces' textures need no reordering.
  for (std::size_t i = 0; i < indexCount; ++i) mFaces[i] = static_cast<std::uint16_t>(remap[ordered[i]]);
  Permute(mPositions, remap, 3);
  Permute(mNormals, remap, 3);
  Permute(mTexCoords, remap, 2);
  Permute(mColours, remap, 1);
  mFlags |= FLAG_REORDERED;
}

void CMMesh::BuildBuffers() {
  ReleaseBuffers();
  if (mVertexCount == 0 || mFaceCount == 0) return;

  mVertexFormat = D3DFVF_XYZ;
  if (HasNormals()) mVertexFormat |= D3DFVF_NORMAL;
  if (HasColours()) mVertexFormat |= D3DFVF_DIFFUSE;
  if (HasTexCoords()) {
    mVertexFormat |= (mFlags & FLAG_TEX2) ? (D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(1)) : D3DFVF_TEX1;
  }

  // Only a mesh of one texture is reordered (the order of faces is the order of batches),
  // and never at its first build.
  if (!(mFlags & (FLAG_NO_REORDER | FLAG_REORDERED)) && mLastBuildBatches == 1) Reorder();

  mBatches.clear();
  for (std::uint32_t face = 0; face < mFaceCount; ++face) {
    if (!mBatches.empty() && mFaceTextures[face] == mFaceTextures[mBatches.back().firstFace]) {
      ++mBatches.back().faceCount;
    } else {
      mBatches.push_back({1, face});
    }
  }
  mLastBuildBatches = static_cast<std::uint32_t>(mBatches.size());
  FillBuffers();
}

void CMMesh::FillBuffers() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device || !device->HasDevice()) return;
  const std::uint32_t stride = GetVertexSize();
  mVertexBuffer = device->CreateVertexBuffer(stride * mVertexCount, 0);
  void* locked = nullptr;
  if (GfxSucceeded(mVertexBuffer->Lock(&locked, 0)) && locked) {
    auto* out = static_cast<std::uint8_t*>(locked);
    auto put = [&out](const void* data, std::size_t bytes) {
      std::memcpy(out, data, bytes);
      out += bytes;
    };
    for (std::uint32_t i = 0; i < mVertexCount; ++i) {
      put(&mPositions[std::size_t{i} * 3], 12);
      if (HasNormals()) put(&mNormals[std::size_t{i} * 3], 12);
      if (HasColours()) put(&mColours[i], 4);
      if (HasTexCoords()) {
        put(&mTexCoords[std::size_t{i} * 2], 8);
        if (mFlags & FLAG_TEX2) {
          float extra[4] = {0.0f, 0.0f, 0.0f, 0.0f};
          if (mReflection) mReflection->FillVertex(extra, *this, i);
          put(extra, sizeof(extra));
        }
      }
    }
    mVertexBuffer->Unlock();
  }
  mVertexBuffer->SetLost(false);
  const std::uint32_t indexCount = mFaceCount * 3;
  mIndexBuffer = device->CreateIndexBuffer(indexCount, CMIndexBuffer::FLAG_16BIT);
  if (GfxSucceeded(mIndexBuffer->Lock())) {
    for (std::uint32_t i = 0; i < indexCount; ++i) mIndexBuffer->SetIndex(i, mFaces[i]);
    mIndexBuffer->Unlock();
  }
}
