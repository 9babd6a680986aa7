/*
 * Draws a squad by posing one shared model once per visible figure into a dynamic vertex buffer, a
 * batch at a time. SetModel and BuildIndices prepare what every draw reuses: the per-figure
 * counts, the batch size and an index buffer with the faces repeated for a full batch. Draw then
 * sorts the visible figures, poses each in turn and hands each batch to Flush, which unlocks and
 * draws it. Copies made by CopyFrom hold the same model, so Draw changes the model's root only for
 * its own duration.
 */
#include "engine/models/Squad.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/device/IndexBuffer.h"
#include "engine/models/Mesh.h"
#include "engine/device/VertexBuffer.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/diagnostics/KernelReport.h"

#include <algorithm>
#include <chrono>
#include <cstring>

CMSquadShadowReceiver gSquadShadowReceiver = nullptr;

namespace {

// Position 12 bytes, normal 12 and texture coordinates 8 make SQUAD_VERTEX_BYTES, which puts u and
// v at byte 24.
constexpr std::uint32_t kFigureFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Depth first, the frame before its children: every visible frame's mesh.
template <class Visit>
void VisitMeshes(CMFrame* frame, Visit&& visit) {
  // A hidden frame loses only its own mesh; its children are still visited. Indices are numbered
  // in this order, so posing must write the meshes in the same order.
  if (frame->IsVisible() && frame->mMesh) {
    if (auto* mesh = dynamic_cast<CMMesh*>(frame->mMesh)) visit(*mesh);
  }
  for (CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling()) VisitMeshes(child, visit);
}

}  // namespace

// What copies of a renderer share: the model, its faces and texture coordinates, and the
// index buffer that repeats the faces.
struct CMSquad::Shared {
  // Runs when the last renderer sharing the model lets go. The body comes before the members are
  // destroyed, so the frame tree is freed while the loader record still exists.
  ~Shared() {
    CMDevice* device = CMDevice::GetSystemDevice();
    if (indices && device) device->DeleteIndexBuffer(indices);
    if (root) DeleteFrameTree(&root);
  }
  std::unique_ptr<C3DTxtLoader> model;
  CMFrame* root = nullptr;
  std::vector<std::uint16_t> faces;
  std::vector<float> texCoords;
  CMIndexBuffer* indices = nullptr;
};

CMSquad::CMSquad(std::uint32_t capacity)
    : mPositions(std::size_t{capacity} * 3, 0.0f),
      mFrames(capacity, 0),
      mHeadings(capacity, 0.0f),
      mAnims(capacity, 0),
      mCapacity(capacity),
      mShared(std::make_shared<Shared>()) {
  for (auto& spare : mSpare) spare.assign(capacity, 0);
}

CMSquad::~CMSquad() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (device) {
    if (mOwnVertices) device->DeleteVertexBuffer(mOwnVertices);
    if (mOwnPositions) device->DeleteVertexBuffer(mOwnPositions);
  }
}

CMIndexBuffer* CMSquad::GetIndexBuffer() const { return mShared ? mShared->indices : nullptr; }

CMFrame* CMSquad::GetModel() const { return mShared->root; }

void CMSquad::SetModel(std::unique_ptr<C3DTxtLoader> model) {
  // A fresh Shared leaves renderers that copied the old model untouched. The root must be taken
  // before the loader is moved away. A null model gives a null root, which BuildIndices reports as
  // fatal.
  mShared = std::make_shared<Shared>();
  mShared->root = model ? model->TakeRoot() : nullptr;
  mShared->model = std::move(model);
  BuildIndices(mShared->root);
}

void CMSquad::BuildIndices(CMFrame* tree) {
  Shared& shared = *mShared;
  std::uint32_t vertices = 0, faces = 0;
  if (tree) {
    VisitMeshes(tree, [&](CMMesh& mesh) {
      vertices += mesh.mVertexCount;
      faces += mesh.mFaceCount;
    });
  }
  // A figure of no vertices would make every batch endless.
  if (vertices == 0) {
    const char* name = shared.model && !shared.model->mPath.empty() ? shared.model->mPath.c_str() : "(no file)";
    KernelFatalErrorF("Squad model %s has no vertices", name);
  }
  shared.faces.assign(std::size_t{faces} * 3, 0);
  shared.texCoords.assign(std::size_t{vertices} * 2, 0.0f);
  std::uint32_t vertexBase = 0, faceBase = 0;
  VisitMeshes(tree, [&](CMMesh& mesh) {
    for (std::size_t i = 0; i < std::size_t{mesh.mFaceCount} * 3; ++i) {
      // Mesh indices start at 0 in each mesh, so they are shifted by the vertices before it: after
      // a mesh of 100 vertices, index 7 becomes 107.
      shared.faces[std::size_t{faceBase} * 3 + i] = static_cast<std::uint16_t>(mesh.mFaces[i] + vertexBase);
    }
    // A mesh without texture coordinates keeps the zeros set above, and vertexBase still moves
    // past it.
    if (mesh.HasTexCoords()) {
      std::memcpy(&shared.texCoords[std::size_t{vertexBase} * 2], mesh.mTexCoords.data(),
                  std::size_t{mesh.mVertexCount} * 2 * sizeof(float));
    }
    vertexBase += mesh.mVertexCount;
    faceBase += mesh.mFaceCount;
  });
  mVertexCount = vertices;
  mFaceCount = faces;
  // Whole figures only: 300 vertices each give 16384 / 300 = 54 per batch. A model of more than
  // 16384 vertices would give 0, which the assertion rejects.
  mBatchSize = SQUAD_ZORVIK_BUFFER_VERTICES / vertices;
  KASSERT(mBatchSize > 0 && "batch > 0");
  for (std::size_t i = 0; i < shared.faces.size(); ++i) {
    if (shared.faces[i] >= mVertexCount) KernelFatalError("mIndices[i] < mVertexCount", __FILE__, __LINE__);
  }

  CMDevice* device = CMDevice::GetSystemDevice();
  // Building again on the same Shared replaces the buffer for every copy. Without a device or
  // faces it stays null, and Draw then does nothing.
  if (shared.indices && device) device->DeleteIndexBuffer(shared.indices);
  shared.indices = nullptr;
  if (!device || !device->HasDevice() || faces == 0) return;
  const std::uint32_t count = mBatchSize * faces * 3;
  shared.indices = device->CreateIndexBuffer(count, CMIndexBuffer::FLAG_16BIT);
  if (GfxSucceeded(shared.indices->Lock())) {
    std::uint32_t at = 0;
    for (std::uint32_t copy = 0; copy < mBatchSize; ++copy) {
      // Copy 2 of a 300-vertex figure turns index 5 into 605. A batch has at most 16384 vertices,
      // so the largest index fits in 16 bits.
      for (std::uint16_t index : shared.faces) shared.indices->SetIndex(at++, index + copy * vertices);
    }
    shared.indices->Unlock();
  }
}

void CMSquad::CreateBuffers() {
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!device) return;
  if (mOwnVertices) device->DeleteVertexBuffer(mOwnVertices);
  if (mOwnPositions) device->DeleteVertexBuffer(mOwnPositions);
  // The size depends on the vertex count from BuildIndices, so the model has to be set first.
  const std::uint32_t vertices = mCapacity * mVertexCount;
  mOwnVertices = device->CreateVertexBuffer(vertices * 56, CMVertexBuffer::FLAG_DYNAMIC);
  mOwnPositions = device->CreateVertexBuffer(vertices * 12, CMVertexBuffer::FLAG_DYNAMIC);
}

// Positions, headings, frames, animations, seed and capacity stay this renderer's own. The counts
// are copied before CreateBuffers, which sizes the new buffers from them.
void CMSquad::CopyFrom(const CMSquad& other) {
  mShared = other.mShared;
  mTexture = other.mTexture;
  mVariationFlags = other.mVariationFlags;
  std::memcpy(mAnimTables, other.mAnimTables, sizeof(mAnimTables));
  mVertexCount = other.mVertexCount;
  mFaceCount = other.mFaceCount;
  mBatchSize = other.mBatchSize;
  if (other.mOwnVertices) CreateBuffers();
}

void CMSquad::GetQuadrant(std::uint32_t figure, float& u, float& v) const {
  // Depends only on the seed and the index, so a figure keeps its quarter from frame to frame.
  // Seed 18 and figure 0 give w = 9: bit 0 sets u to 0.5 and, with no flags, bit 3 sets v to 0.5.
  // Any flag at all fixes v at 0.
  std::uint32_t w = mSeed >> ((figure & 3) + 1);
  w ^= figure * 713911651u;
  u = (mVariationFlags & VARY_NO_HORIZONTAL) ? 0.0f : 0.5f * static_cast<float>(w & 1);
  v = mVariationFlags == 0 ? 0.5f * static_cast<float>((w >> 3) & 1) : 0.0f;
}

void CMSquad::Flush(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions, std::uint32_t figures) {
  // The buffer must be unlocked before it is drawn, so the caller has to lock it again before
  // writing another batch. The shadow receiver is called before the figures are drawn.
  vertices->Unlock();
  if (gSquadShadowReceiver && positions) {
    positions->Unlock();
    gSquadShadowReceiver(this, positions, figures, -1);
  }
  device->SetTexture(mTexture, true);
  device->DrawIndexed(vertices, kFigureFVF, 0, figures * mVertexCount, 0, figures * mFaceCount, SQUAD_VERTEX_BYTES);
}

void CMSquad::Draw(CMDevice* device, CMVertexBuffer* vertices, CMVertexBuffer* positions) {
  const auto start = std::chrono::steady_clock::now();
  if (mOwnVertices) {
    vertices = mOwnVertices;
    positions = mOwnPositions;
  }
  CMFrame* model = mShared->root;
  if (!device || !vertices || !model || !mShared->indices || mVertexCount == 0) return;

  // Figures of one animation and frame next to each other, so each pose is taken once.
  mOrder.clear();
  for (std::uint32_t figure = 0; figure < mCapacity; ++figure) {
    if (mAnims[figure] <= 0) continue;
    // Animation 3 at frame 5 gives 0x030005. A frame above 65535 would spill into the animation
    // bits, which affects only the order, since posing reads the figure's own values.
    const std::uint32_t key = (static_cast<std::uint32_t>(mAnims[figure]) << 16 | mFrames[figure]) & 0xFFFFFFu;
    mOrder.push_back(std::uint64_t{key} << 32 | figure);
  }
  if (mOrder.empty()) return;
  std::stable_sort(mOrder.begin(), mOrder.end(), [](std::uint64_t a, std::uint64_t b) { return (a >> 32) < (b >> 32); });

  const bool shadows = gSquadShadowReceiver && positions;
  mShared->indices->Select();
  void* locked = nullptr;
  void* lockedPositions = nullptr;
  // Discarding gives fresh memory, so the lock need not wait for the previous batch to finish
  // drawing.
  if (GfxFailed(vertices->Lock(&locked, D3DLOCK_DISCARD)) || !locked) return;
  if (shadows && GfxFailed(positions->Lock(&lockedPositions, D3DLOCK_DISCARD))) lockedPositions = nullptr;
  auto* out = static_cast<std::uint8_t*>(locked);
  auto* outPositions = static_cast<std::uint8_t*>(lockedPositions);
  const std::uint8_t* end = out + std::min<std::size_t>(vertices->GetSize(), std::size_t{SQUAD_ZORVIK_BUFFER_VERTICES} * 56);

  // Each figure is posed straight into the buffer: its heading and place ride on the model's
  // root as an attached transform, so posing writes turned, placed vertices with their
  // texture coordinates in one pass.
  CMTransform placement;
  // The placement is a local and the model is shared with copies, so the old attachment is saved
  // here and put back after the loop. A failed lock inside the loop therefore breaks out instead
  // of returning.
  const CMTransform* attached = model->mAttached;
  const std::uint32_t attachMode = model->mAttachMode;
  model->mAttached = &placement;
  model->mAttachMode = 0;
  std::uint32_t inBatch = 0;
  for (std::uint64_t entry : mOrder) {
    const auto figure = static_cast<std::uint32_t>(entry);
    // A full batch is flushed only when another figure follows; the last one, full or not, is left
    // to the call after the loop. With 54 per batch, 100 figures draw as 54 and 46.
    if (inBatch == mBatchSize) {
      Flush(device, vertices, shadows ? positions : nullptr, inBatch);
      inBatch = 0;
      if (GfxFailed(vertices->Lock(&locked, D3DLOCK_DISCARD)) || !locked) break;
      out = static_cast<std::uint8_t*>(locked);
      end = out + std::min<std::size_t>(vertices->GetSize(), std::size_t{SQUAD_ZORVIK_BUFFER_VERTICES} * 56);
      if (shadows && GfxSucceeded(positions->Lock(&lockedPositions, D3DLOCK_DISCARD))) {
        outPositions = static_cast<std::uint8_t*>(lockedPositions);
      }
    }
    // x' = x cos h + z sin h + px, y' = y + py, z' = z cos h - x sin h + pz.
    const float heading = mHeadings[figure] * 3.1415927f / 180.0f;
    const float s = FastSin(heading), c = FastCos(heading);
    const float* place = &mPositions[std::size_t{figure} * 3];
    // Rows are the turned x, y and z axes, then the place. At 90 degrees the point (1, 0, 0) turns
    // to (0, 0, -1) before the place is added.
    const float rows[4][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {place[0], place[1], place[2]}};
    std::memcpy(placement.m, rows, sizeof(rows));
    // Checked before posing, because AnimateTree is given the write position but no end.
    if (out + std::size_t{mVertexCount} * SQUAD_VERTEX_BYTES > end) {
      KernelFatalError("((u1*)fp)<=(testPtr + (SQUAD_ZORVIK_BUFFER_VERTICES*56))", __FILE__, __LINE__);
    }
    const std::uint32_t animation = static_cast<std::uint32_t>(mAnims[figure] - 1) % SQUAD_ANIM_TABLE_SIZE;
    // Animation value 3 uses entry 2: if that animation starts at frame 120, frame 5 is posed at
    // time 125. The sum is made in 64 bits so that it cannot wrap.
    const std::int64_t time = std::int64_t{mAnimTables[1][animation]} + mFrames[figure];
    std::uint8_t* first = out;
    model->AnimateTree(static_cast<float>(time), &out, CMMesh::VERTEX_SQUAD);
    float du, dv;
    GetQuadrant(figure, du, dv);
    // AnimateTree has moved `out` past this figure, so first to out is exactly what it wrote.
    // Posing writes the texture coordinates anew each time, so the offsets do not add up over
    // frames.
    for (std::uint8_t* vertex = first; vertex < out; vertex += SQUAD_VERTEX_BYTES) {
      float uv[2];
      std::memcpy(uv, vertex + 24, sizeof(uv));
      uv[0] += du;
      uv[1] += dv;
      std::memcpy(vertex + 24, uv, sizeof(uv));
      if (outPositions) {
        std::memcpy(outPositions, vertex, 12);
        outPositions += 12;
      }
    }
    ++inBatch;
  }
  model->mAttached = attached;
  model->mAttachMode = attachMode;
  // Zero here means that locking for the next batch failed, so nothing is left to unlock or draw.
  if (inBatch == 0) return;
  Flush(device, vertices, shadows ? positions : nullptr, inBatch);
  mDrawMicroseconds += static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}
