/*
 * Draws a frame's casters, flattened onto the ground, into a render-target texture and then
 * projects that texture onto the ground. SetupShadowProjection starts the frame with its matrices;
 * squads, quads and objects are then gathered together with the cover cells they reach.
 * SetShadowReceiverStates flushes them: the flush compares a byte record of the inputs with the
 * kept frame's and then draws nothing, only the changed cells, or everything. Objects whose reach
 * is not known are drawn at once instead, and that frame is not kept.
 */
#include "engine/ground/GroundShadows.h"

#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/device/IndexBuffer.h"
#include "engine/models/Mesh.h"
#include "engine/models/Squad.h"
#include "engine/textures/Texture.h"
#include "engine/device/VertexBuffer.h"
#include "engine/ground/GroundStates.h"
#include "engine/ground/TileOverlay.h"
#include "platform/gfx/GfxRecordingDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kPositionBytes = 12;  // a figure's vertex as the shadows take it: x, y, z

// The shadows that installed the squad shadow receiver.
CMGroundShadows* gHookOwner = nullptr;

// The receiver is a plain function pointer with no object of its own, so the batch goes to the
// owner noted in gHookOwner, the last shadows to run SetupShadowProjection.
void SquadShadowHook(CMSquad* squad, CMVertexBuffer* positions, std::uint32_t figures, std::int32_t /*kind*/) {
  if (!gHookOwner || !squad) return;
  CMSquadShadowBatch batch;
  batch.positions = positions;
  batch.indices = squad->GetIndexBuffer();
  batch.figures = figures;
  batch.verticesPerFigure = squad->GetVerticesPerFigure();
  batch.facesPerFigure = squad->GetFaceCount();
  gHookOwner->RenderSquadShadow(batch);
}

// Nulling the pointer makes a second call harmless, and null is accepted because EndPass may have
// no depth surface to let go.
void Release(IDirect3DSurface9*& surface) {
  if (surface) surface->Release();
  surface = nullptr;
}

CMMatrix Widen(const CMTransform& t) {
  CMMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = t.m[r][c];
  return m;
}

}  // namespace

CMGroundShadows::CMGroundShadows(CMDevice& device, std::int32_t shadowType) : mDevice(device), mShadowType(shadowType) {}

CMGroundShadows::~CMGroundShadows() {
  // If other shadows have installed themselves since, the hook is theirs and must stay.
  if (gHookOwner == this) {
    gHookOwner = nullptr;
    gSquadShadowReceiver = nullptr;
  }
  if (mCasterBuffer) mDevice.DeleteVertexBuffer(mCasterBuffer);
  ReleaseTexture(mShadowTexture);
  ReleaseTexture(mSolidTexture);
}

// Frees one of the owned textures; the device's stage cache may still name it.
void CMGroundShadows::ReleaseTexture(CMTexture*& texture) {
  if (!texture) return;
  mDevice.ClearStageTexture();
  texture->Release();
  delete texture;
  texture = nullptr;
}

bool CMGroundShadows::CanCast() const {
  return IsOn() && mShadowTexture && mShadowTexture->mD3DTexture &&
         (mShadowTexture->mFlags & CMTexture::FLAG_RENDERTARGET) != 0;
}

void CMGroundShadows::CreateShadowTexture() {
  if (!IsOn()) return;
  ReleaseTexture(mShadowTexture);
  // The wished size is only a start: type 3 tries 4096, then 2048, then 1024. A failure at 1024
  // halves to 512 and ends the loop, so no smaller target is tried.
  std::uint32_t size = mShadowType == 2 ? 2048 : mShadowType == 3 ? 4096 : 1024;
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  for (;;) {
    IDirect3DTexture9* texture = nullptr;
    if (d3d && GfxSucceeded(d3d->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
                                               &texture))) {
      mShadowTexture = new CMTexture(size, size, texture);
      mShadowTexture->mPixelFormat = 0x5650;
      mShadowTexture->mFlags |= CMTexture::FLAG_RENDERTARGET;
      mDevice.AddTexture(mShadowTexture);
      // The linear filter reads one texel past a lookup; one more covers rounding.
      mCover.SetMargin(2.0f / static_cast<float>(size));
      // A new render target holds undefined texels. These three lines make the next pass clear the
      // whole of it and forbid comparing with a frame drawn into the old texture.
      mDrawnSinceClear = true;
      mKeptValid = false;
      mDirty.MarkAll();
      return;
    }
    size /= 2;
    if (size <= 512) break;
  }
  // No render target: a white stand-in that the receiver pass multiplies by, casting nothing.
  mShadowTexture = new CMTexture(32, 32, 0x5650);
  std::memset(mShadowTexture->GetImage(), 0xFF, 32 * 32 * 2);
  mDevice.CreateTexture(mShadowTexture, false);
}

void CMGroundShadows::CreateSolidTexture(D3DCOLOR colour) {
  if (!IsOn()) return;
  ReleaseTexture(mSolidTexture);
  mSolidTexture = new CMTexture(4, 4, 0x8888);
  std::uint8_t* texel = mSolidTexture->GetImage();
  for (int i = 0; i < 16; ++i, texel += 4) {
    // D3DCOLOR holds alpha in its top byte and blue in its lowest, and the image takes blue first:
    // 0xFF102030 is stored as 30, 20, 10, FF.
    texel[0] = static_cast<std::uint8_t>(colour);
    texel[1] = static_cast<std::uint8_t>(colour >> 8);
    texel[2] = static_cast<std::uint8_t>(colour >> 16);
    texel[3] = static_cast<std::uint8_t>(colour >> 24);
  }
  mDevice.CreateTexture(mSolidTexture, false);
}

// Must run before the frame's casters are gathered, since they are marked in the cover with the
// matrices built here.
void CMGroundShadows::SetupShadowProjection(const CMCamera& camera) {
  if (!IsOn()) return;
  gHookOwner = this;
  gSquadShadowReceiver = &SquadShadowHook;
  // Kept by address: EndPass reads the view and projection from it again, so the camera must
  // outlive the frame's passes.
  mCamera = &camera;
  // Planar projection onto the plane P = (0, 1, 0, 0) from the light L = -direction (w 0):
  // [i][j] = P.L - P[i] L[j] on the diagonal, -P[i] L[j] elsewhere.
  const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  // With a light direction of (1, -1, 0), L is (-1, 1, 0, 0) and d is 1. The point (2, 3, 0) then
  // lands at x = 2 + 3 = 5, y = 0: shifted along the light by its height.
  const float light[4] = {-mLightDirection.x, -mLightDirection.y, -mLightDirection.z, 0.0f};
  const float d = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) mPlanar.m[i][j] = (i == j ? d : 0.0f) - plane[i] * light[j];

  CMVector3 at = camera.mEye;
  at += camera.mForward;
  CMMatrix::LookAtLH(mView, camera.mEye, at, camera.mUp);
  mProjection = camera.mProjection;
  // Shrinking the picture to nine tenths leaves a border in the texture for ground just outside
  // the screen: a point at the screen's edge, 1.0, lands at 0.9. Drawing and lookup share this
  // matrix, so they still agree.
  mProjection.m[0][0] *= 0.9f;
  mProjection.m[1][1] *= 0.9f;
  // Takes clip space, -1 to 1 with y up, to texture space, 0 to 1 with v down: the top left corner
  // (-1, 1) becomes (0, 0).
  CMMatrix bias;
  bias.m[0][0] = 0.5f;
  bias.m[1][1] = -0.5f;
  bias.m[3][0] = 0.5f;
  bias.m[3][1] = 0.5f;
  CMMatrix viewProjection;
  viewProjection.Multiply(mView, mProjection);
  mTextureMatrix.Multiply(viewProjection, bias);
  mCasterToTexture.Multiply(mPlanar, mTextureMatrix);
  // What the last frame's casters covered is what has to be cleared before new ones are drawn. The
  // cells pile up in mDirty over frames that clear nothing, and mCover starts empty for this
  // frame.
  mDirty.Add(mCover);
  mCover.Clear();
  // A device made again made the texture again, with nothing known of what it holds.
  if (mDevice.WasRebuilt()) {
    mDirty.MarkAll();
    mDrawnSinceClear = true;
    mKeptValid = false;
  }
  mQuads.clear();
  mQuadTextures.clear();
  mSquadPositions.clear();
  mSquads.clear();
  mObjectDraws.clear();
  mSquadsBeforeObjects = mQuadsBeforeObjects = 0;
  mDrawnAtOnce = false;
  mFlushed = false;
  // Set before it is known whether casters will come: in a frame without them FlushCasters still
  // has to wipe the old shadows.
  mClearPending = CanCast() && mDrawnSinceClear;
}

// Every call needs its EndPass: the surfaces fetched here carry references that are released
// there, and the frame's target, depth surface and transforms stay replaced until then.
void CMGroundShadows::BeginPass() {
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  d3d->GetRenderTarget(0, &mKeptTarget);
  if (GfxFailed(d3d->GetDepthStencilSurface(&mKeptDepth))) mKeptDepth = nullptr;
  // Direct3D 9 wants a depth surface no smaller than the target, which the frame's own may well be
  // beside the shadow texture. The pass draws without depth, so it binds none.
  d3d->SetDepthStencilSurface(nullptr);
  mShadowTexture->mD3DTexture->GetSurfaceLevel(0, &mShadowSurface);
  d3d->SetRenderTarget(0, mShadowSurface);
  mDevice.SetTransform(D3DTS_VIEW, mView);
  mDevice.SetTransform(D3DTS_PROJECTION, mProjection);
  mDevice.EnableZ(false);
  // A clear of the bound target: no copy of the texture is filled texel by texel, and only
  // where casters were drawn since the last one.
  if (mClearPending) ClearDirty();
  mClearPending = false;
  mDrawnSinceClear = false;
}

// The box counts its last cell in, while a D3DRECT ends before its right and bottom edge, hence
// the + 1. With cells of 16 texels, cells 2 to 3 give texels 32 to 64.
D3DRECT CMGroundShadows::TexelRect(const CMShadowCover::TCellBox& box) const {
  const auto cell = static_cast<std::int32_t>(mShadowTexture->mWidth / CMShadowCover::CELLS);
  return D3DRECT{box.u0 * cell, box.v0 * cell, (box.u1 + 1) * cell, (box.v1 + 1) * cell};
}

void CMGroundShadows::ClearDirty() {
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  if (mDirty.All()) {
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  } else {
    std::vector<D3DRECT> rects;
    mDirty.ForEachRect([&](const CMShadowCover::TCellBox& box) { rects.push_back(TexelRect(box)); });
    // Clear with a count of 0 and a null list fills the whole target, so an empty list must make
    // no call.
    if (!rects.empty())
      d3d->Clear(static_cast<std::uint32_t>(rects.size()), rects.data(), D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  }
  // The casters this pass is about to draw are not lost by this: they are in mCover, which the
  // next SetupShadowProjection adds.
  mDirty.Clear();
}

void CMGroundShadows::EndPass() {
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  mDevice.EnableZ(true);
  Release(mShadowSurface);
  d3d->SetRenderTarget(0, mKeptTarget);
  d3d->SetDepthStencilSurface(mKeptDepth);
  Release(mKeptTarget);
  Release(mKeptDepth);
  // A new target resets the viewport and the scissor to the whole of it: the frame's own come
  // back.
  mDevice.SetViewport(mDevice.GetViewport());
  mDevice.RestoreScissor();
  mDevice.SetTransform(D3DTS_WORLD, CMMatrix());
  if (mCamera) {
    mDevice.SetTransform(D3DTS_VIEW, mCamera->mView);
    mDevice.SetTransform(D3DTS_PROJECTION, mCamera->mProjection);
  }
}

// The quad is only copied here and drawn at the flush, so the texture in use now is noted with it
// and must live until then. The three lists run in step: quad n owns mQuadCells[n],
// mQuadTextures[n] and the six vertices from mQuads[6 * n].
void CMGroundShadows::RenderToTexturePass(const COverlayVertex (&quad)[6]) {
  if (!CanCast()) return;
  mQuadCells.push_back(mCover.Mark(mCasterToTexture, quad, sizeof(COverlayVertex), 6));
  mQuads.insert(mQuads.end(), quad, quad + 6);
  mQuadTextures.push_back(mDevice.GetLastTexture());
}

void CMGroundShadows::RenderSquadShadow(const CMSquadShadowBatch& batch) {
  if (!CanCast() || !batch.positions || !batch.indices || batch.figures == 0) return;
  // The positions buffer is filled again for the next batch: its figures are copied now.
  const std::size_t bytes = std::size_t{batch.figures} * batch.verticesPerFigure * kPositionBytes;
  // A batch that claims more figures than its buffer can hold is dropped whole, before the lock.
  if (bytes > batch.positions->GetSize()) return;
  void* data = nullptr;
  if (GfxFailed(batch.positions->Lock(&data, D3DLOCK_READONLY)) || !data) return;
  TSquadCaster caster;
  caster.indices = batch.indices;
  // Counted in vertices, not bytes: the draw adds it to the squad's indices, which start from 0
  // for every batch. After 2400 gathered bytes it is 200.
  caster.firstVertex = static_cast<std::uint32_t>(mSquadPositions.size() / kPositionBytes);
  caster.vertices = batch.figures * batch.verticesPerFigure;
  caster.faces = batch.figures * batch.facesPerFigure;
  const auto* from = static_cast<const std::uint8_t*>(data);
  const std::size_t figureBytes = std::size_t{batch.verticesPerFigure} * kPositionBytes;
  // Each figure is marked by itself, so ground between figures far apart need not count as
  // covered; caster.cells grows to take in all of them for the later tests.
  for (std::uint32_t figure = 0; figure < batch.figures; ++figure)
    caster.cells.Add(mCover.Mark(mCasterToTexture, from + figure * figureBytes, kPositionBytes, batch.verticesPerFigure));
  mSquadPositions.insert(mSquadPositions.end(), from, from + bytes);
  // The marking and the copy both read the locked memory, so the lock ends only after them.
  batch.positions->Unlock();
  mSquads.push_back(caster);
}

// May be called again in one frame: with nothing gathered since and no clear pending it returns at
// once.
void CMGroundShadows::FlushCasters() {
  const bool gathered = !mQuads.empty() || !mSquads.empty() || !mObjectDraws.empty();
  if (!CanCast() || (!gathered && !mClearPending)) return;
  // Casters gathered after a flush are drawn over what it left, and the frame is not one to
  // keep.
  const bool keepable = !mDrawnAtOnce && !mFlushed;
  mFlushed = true;
  if (keepable) {
    NoteInputs();
    // The texture already holds this very picture if every noted byte is the same and the device
    // has left out no further draws since it was kept.
    mKeptLastFrame = mKeptValid && mInputs == mKeptInputs && DrawsLeftOut() == mKeptLeftOut;
    if (mKeptLastFrame) {
      // Without this a later flush in the same frame would clear the picture that was just kept.
      mClearPending = false;
      mObjectDraws.clear();
      ForgetGathered();
      return;
    }
  } else {
    mKeptLastFrame = false;
  }
  // If this count grows while the casters are drawn, the texture lacks some of them, and the frame
  // is not kept for the next one to build on.
  const std::uint64_t leftOutBefore = DrawsLeftOut();
  if (!keepable || !DrawChangedOnly()) {
    BeginPass();
    UploadSquadPositions();
    DrawAllGathered(nullptr);
    EndPass();
  }
  mObjectDraws.clear();
  ForgetGathered();
  mKeptLeftOut = DrawsLeftOut();
  mKeptValid = keepable && mKeptLeftOut == leftOutBefore;
  if (mKeptValid) {
    // Swapped rather than copied: NoteInputs empties the old lists before it fills them, and their
    // memory is used again.
    mKeptInputs.swap(mInputs);
    mKeptInputEnds.swap(mInputEnds);
    mKeptInputCells.swap(mInputCells);
  }
}

// The order follows the gathering: what came before the objects, the objects, then what came
// after, with squads ahead of quads in each part. With `within` set, only casters whose cells meet
// that box are drawn.
void CMGroundShadows::DrawAllGathered(const CMShadowCover::TCellBox* within) {
  DrawGatheredSquads(0, mSquadsBeforeObjects, within);
  DrawGatheredQuads(0, mQuadsBeforeObjects, within);
  DrawObjectDraws(within);
  DrawGatheredSquads(mSquadsBeforeObjects, mSquads.size(), within);
  DrawGatheredQuads(mQuadsBeforeObjects, mQuadTextures.size(), within);
}

// Redraws just the cells that differ from the kept frame and returns true, or returns false with
// nothing drawn, so that the caller makes a whole pass. The first part of the record, matrices and
// counts, must be equal: only then does item n mean the same kind of caster in both frames.
bool CMGroundShadows::DrawChangedOnly() {
  if (!mKeptValid || DrawsLeftOut() != mKeptLeftOut || mInputEnds.size() != mKeptInputEnds.size() ||
      mInputEnds.empty() || mInputEnds[0] != mKeptInputEnds[0] ||
      !std::equal(mInputs.begin(), mInputs.begin() + static_cast<std::ptrdiff_t>(mInputEnds[0]), mKeptInputs.begin()))
    return false;
  // Outside the cells a changed caster left or reaches, every texel has the same casters in
  // the same order as in the kept frame, so it holds what a whole pass would draw there.
  CMShadowCover changed;
  for (std::size_t item = 1; item < mInputEnds.size(); ++item) {
    const std::size_t begin = mInputEnds[item - 1], end = mInputEnds[item];
    const std::size_t keptBegin = mKeptInputEnds[item - 1], keptEnd = mKeptInputEnds[item];
    if (end - begin == keptEnd - keptBegin &&
        std::equal(mInputs.begin() + static_cast<std::ptrdiff_t>(begin), mInputs.begin() + static_cast<std::ptrdiff_t>(end),
                   mKeptInputs.begin() + static_cast<std::ptrdiff_t>(keptBegin)))
      continue;
    const CMShadowCover::TCellBox& now = mInputCells[item - 1];
    const CMShadowCover::TCellBox& before = mKeptInputCells[item - 1];
    if (now.all || before.all) return false;
    // Both places count: the new one gets the shadow, and the old one must lose it and show again
    // what lay under it.
    changed.Mark(now);
    changed.Mark(before);
  }
  // A change over half of what the casters cover saves little over a whole pass.
  if (changed.Empty() || 2 * changed.Count() > mCover.Count()) return false;

  // Otherwise BeginPass would clear all of the last frame's cells, the unchanged ones too. mDirty
  // keeps them for the next whole pass.
  mClearPending = false;
  BeginPass();
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  std::vector<CMShadowCover::TCellBox> boxes;
  std::vector<D3DRECT> rects;
  changed.ForEachRect([&](const CMShadowCover::TCellBox& box) {
    boxes.push_back(box);
    rects.push_back(TexelRect(box));
  });
  d3d->Clear(static_cast<std::uint32_t>(rects.size()), rects.data(), D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  UploadSquadPositions();
  // Each part drawn again from every caster that reaches it, in the whole pass's order, the
  // scissor keeping the rest of the texture as it is.
  d3d->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  // A caster that meets two boxes is drawn in both rounds, each time cut to that round's box.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    d3d->SetScissorRect(&rects[i]);
    DrawAllGathered(&boxes[i]);
  }
  EndPass();
  return true;
}

void CMGroundShadows::NoteBytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  mInputs.insert(mInputs.end(), bytes, bytes + size);
}

// Writes the frame as one run of bytes. mInputEnds[0] closes the part common to all casters, and
// item n lies between ends n - 1 and n, with its cells in mInputCells[n - 1]. Three objects and
// two squads make six ends and five boxes.
void CMGroundShadows::NoteInputs() {
  mInputs.clear();
  mInputEnds.clear();
  mInputCells.clear();
  Note(mShadowTexture);
  Note(mSolidTexture);
  Note(mShadowColour);
  Note(mPlanar);
  Note(mView);
  Note(mProjection);
  Note(mSquadsBeforeObjects);
  Note(mQuadsBeforeObjects);
  // The counts belong to the common part: one squad fewer and one quad more would otherwise leave
  // the number of items the same and pair casters of different kinds.
  Note(mObjectDraws.size());
  Note(mSquads.size());
  Note(mQuads.size());
  mInputEnds.push_back(mInputs.size());
  for (const TObjectDraw& draw : mObjectDraws) {
    Note(draw.frame);
    Note(draw.frame->mMesh);
    Note(draw.overrideTexture);
    Note(draw.world);
    mInputEnds.push_back(mInputs.size());
    mInputCells.push_back(draw.cells);
  }
  // A squad's place in the frame's buffer is not its own: its figures' positions are.
  for (const TSquadCaster& caster : mSquads) {
    Note(caster.indices);
    Note(caster.vertices);
    Note(caster.faces);
    NoteBytes(mSquadPositions.data() + std::size_t{caster.firstVertex} * kPositionBytes,
              std::size_t{caster.vertices} * kPositionBytes);
    mInputEnds.push_back(mInputs.size());
    mInputCells.push_back(caster.cells);
  }
  for (std::size_t quad = 0; quad < mQuadTextures.size(); ++quad) {
    NoteBytes(&mQuads[quad * 6], 6 * sizeof(COverlayVertex));
    Note(mQuadTextures[quad]);
    mInputEnds.push_back(mInputs.size());
    mInputCells.push_back(mQuadCells[quad]);
  }
}

// On a device that does not record, the count stays 0, so the comparisons made with it hold.
std::uint64_t CMGroundShadows::DrawsLeftOut() const {
  const auto* recording = dynamic_cast<const GfxRecordingDevice*>(mDevice.GetD3DDevice());
  return recording ? recording->Counters().targetDrawsLeftOut : 0;
}

// Draws the squads and quads gathered so far into a pass that is already open, for
// RenderObjectShadows, which must get them down before its objects.
void CMGroundShadows::DrawGathered() {
  UploadSquadPositions();
  DrawGatheredSquads(0, mSquads.size());
  DrawGatheredQuads(0, mQuadTextures.size());
  ForgetGathered();
}

// The object draws are not emptied here; callers that hold some clear them themselves.
void CMGroundShadows::ForgetGathered() {
  mSquads.clear();
  mSquadPositions.clear();
  mQuads.clear();
  mQuadTextures.clear();
  mQuadCells.clear();
  mSquadsBeforeObjects = mQuadsBeforeObjects = 0;
  mSquadsUploaded = false;
}

void CMGroundShadows::UploadSquadPositions() {
  // Stays false if the buffer cannot be made or locked, and DrawGatheredSquads then draws nothing
  // rather than stale positions.
  mSquadsUploaded = false;
  if (mSquads.empty()) return;
  // One buffer for the frame's figures, grown when a frame needs more.
  if (mCasterBuffer && mCasterBuffer->GetSize() < mSquadPositions.size()) {
    mDevice.DeleteVertexBuffer(mCasterBuffer);
    mCasterBuffer = nullptr;
  }
  if (!mCasterBuffer) {
    // Twice the need, so that slightly larger frames fit without a new buffer: 60000 bytes of
    // positions make one of 120000.
    mCasterBuffer = mDevice.CreateVertexBuffer(static_cast<std::uint32_t>(mSquadPositions.size() * 2),
                                               CMVertexBuffer::FLAG_DYNAMIC);
  }
  void* data = nullptr;
  if (!mCasterBuffer || GfxFailed(mCasterBuffer->Lock(&data, D3DLOCK_DISCARD)) || !data) return;
  std::memcpy(data, mSquadPositions.data(), mSquadPositions.size());
  mCasterBuffer->Unlock();
  mSquadsUploaded = true;
}

// Needs UploadSquadPositions first. The squads share one vertex buffer and one world matrix, the
// planar one, so only the index buffer and the first vertex change from draw to draw.
void CMGroundShadows::DrawGatheredSquads(std::size_t first, std::size_t end, const CMShadowCover::TCellBox* within) {
  if (first >= end || !mSquadsUploaded) return;
  mDevice.LightingOff();
  mDevice.SetTexture(mSolidTexture, true);
  mDevice.SetTransform(D3DTS_WORLD, mPlanar);
  IDirect3DDevice9* d3d = mDevice.GetD3DDevice();
  d3d->SetVertexShader(nullptr);
  d3d->SetPixelShader(nullptr);
  ForceVertexFormat(mDevice, D3DFVF_XYZ);
  for (std::size_t i = first; i < end; ++i) {
    const TSquadCaster& caster = mSquads[i];
    if (within && !caster.cells.Meets(*within)) continue;
    caster.indices->Select();
    mDevice.DrawIndexed(mCasterBuffer, D3DFVF_XYZ, static_cast<std::int32_t>(caster.firstVertex), caster.vertices, 0,
                        caster.faces, kPositionBytes);
  }
  mDevice.LightingOn();
  mDrawnSinceClear = true;
}

void CMGroundShadows::DrawGatheredQuads(std::size_t from, std::size_t to, const CMShadowCover::TCellBox* within) {
  if (from >= to) return;
  const auto drawn = [&](std::size_t quad) { return !within || mQuadCells[quad].Meets(*within); };
  mDevice.SetTextureFactor(mShadowColour);
  // The colour comes from the texture factor alone and the alpha from the quad's own texture, so
  // the alpha test cuts the shadow to the picture's outline.
  SetStageOps(mDevice, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  mDevice.DisableStage(1);
  mDevice.EnableAlphaTest(true);
  mDevice.SetTransform(D3DTS_WORLD, mPlanar);
  // Quads of one texture one after another go in one draw.
  for (std::size_t first = from; first < to;) {
    if (!drawn(first)) {
      ++first;
      continue;
    }
    // A run also ends at a quad outside `within`, as its vertices lie between the others. Textures
    // A, A, B with no box give two draws, of four triangles and of two.
    std::size_t end = first + 1;
    while (end < to && mQuadTextures[end] == mQuadTextures[first] && drawn(end)) ++end;
    mDevice.SetTexture(mQuadTextures[first], true);
    mDevice.DrawPrimitiveUP(&mQuads[first * 6], 0, OVERLAY_VERTEX_FORMAT, static_cast<std::uint32_t>((end - first) * 2),
                            sizeof(COverlayVertex));
    first = end;
  }
  mDevice.SetStageModulateColour(0);
  // The screen's drawing takes the factor as white.
  mDevice.SetTextureFactor(0xFFFFFFFFu);
  mDrawnSinceClear = true;
}

// Lists the objects for the later flush if the reach of every one is known; a single unknown one
// sends them all down the immediate path.
void CMGroundShadows::RenderObjectShadows(CMObjectShadowSource& source) {
  if (!CanCast()) return;
  mObjects.Clear();
  source.CollectObjectShadows(mObjects);
  mDrawnCasters = mObjects.Casters();
  CMObjectShadow* entries = mObjects.Entries();
  // Runs of one texture and one model draw one after another.
  std::stable_sort(entries, entries + mObjects.Count(), [](const CMObjectShadow& a, const CMObjectShadow& b) {
    // Compared as integers because "<" between pointers to unrelated objects has no specified
    // result. The order only has to bring equal ones together.
    const auto at = reinterpret_cast<std::uintptr_t>(a.overrideTexture);
    const auto bt = reinterpret_cast<std::uintptr_t>(b.overrideTexture);
    if (at != bt) return at < bt;
    return reinterpret_cast<std::uintptr_t>(a.model) < reinterpret_cast<std::uintptr_t>(b.model);
  });
  // Casters gathered before the objects are drawn before them.
  mSquadsBeforeObjects = mSquads.size();
  mQuadsBeforeObjects = mQuadTextures.size();
  bool known = true;
  mObjectDraws.clear();
  // The call stands before "&& known" so that it still runs after an unknown object: the others
  // must be listed and marked in the cover as well.
  for (std::uint32_t i = 0; i < mObjects.Count(); ++i) known = ListPosedObject(entries[i], false) && known;
  if (known) return;
  // A model that moves its points holds them only while it is posed as its entry asks: the
  // objects are drawn now, each posed again, and the frame's texture is not kept.
  mObjectDraws.clear();
  BeginPass();
  DrawGathered();
  for (std::uint32_t i = 0; i < mObjects.Count(); ++i) ListPosedObject(entries[i], true);
  EndPass();
  mDrawnAtOnce = true;
}

// Returns whether the reach of all the model's meshes is known. With drawNow a pass must be open,
// and the draws go out before the next entry poses the shared model anew.
bool CMGroundShadows::ListPosedObject(const CMObjectShadow& entry, bool drawNow) {
  CMFrame* root = entry.model;
  if (!root) return true;
  // The model is shared by every entry of it: it is posed for this one and put back after.
  const CMTransform* keptAttached = root->mAttached;
  const std::uint32_t keptMode = root->mAttachMode;
  root->mAttached = entry.placement;
  root->mAttachMode = 0;
  if (entry.hasAnimFrame) root->SetAnimFrame(entry.animFrame, true);
  const bool known = ListFrameShadow(root, entry.overrideTexture);
  if (drawNow) {
    DrawObjectDraws();
    mObjectDraws.clear();
  }
  root->mAttached = keptAttached;
  root->mAttachMode = keptMode;
  return known;
}

void CMGroundShadows::DrawObjectDraws(const CMShadowCover::TCellBox* within) {
  if (mObjectDraws.empty()) return;
  mDevice.LightingOff();
  mDevice.SetTexture(mSolidTexture, true);
  // DrawGatheredQuads leaves the alpha test on and may have run just before.
  mDevice.EnableAlphaTest(false);
  mDevice.SetTextureFactor(mShadowColour);
  SetStageOps(mDevice, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
              D3DTA_CURRENT);
  mDevice.DisableStage(1);
  mDevice.SetCullMode(0);
  for (const TObjectDraw& draw : mObjectDraws) {
    if (within && !draw.cells.Meets(*within)) continue;
    mDevice.SetTransform(D3DTS_WORLD, draw.world);
    if (draw.overrideTexture) {
      mDevice.SetTexture(draw.overrideTexture, true);
      draw.frame->mMesh->DrawBatches(false);
    } else {
      draw.frame->mMesh->DrawBatches(true);
    }
  }
  mDrawnSinceClear = true;
  mDevice.SetStageModulateColour(0);
  mDevice.SetCullMode(1);
  mDevice.LightingOn();
}

bool CMGroundShadows::ListFrameShadow(CMFrame* frame, CMTexture* overrideTexture) {
  if (!frame) return true;
  bool known = true;
  // Every frame's world transform is brought up to date, so that its children's are right.
  frame->UpdateWorldMatrix();
  const char* name = frame->GetName();
  // A frame left out here, hidden or with a name that starts with "?", still has its children
  // visited below.
  if (frame->mMesh && frame->IsVisible() && !(name && name[0] == '?')) {
    TObjectDraw draw;
    draw.frame = frame;
    draw.overrideTexture = overrideTexture;
    // The product is stored in the draw, so posing the shared model for its next entry does not
    // move this one. The model's own transform comes first, the flattening after it.
    draw.world.Multiply(Widen(frame->mWorld), mPlanar);
    known = CoverMesh(*frame, draw.world, draw.cells);
    mObjectDraws.push_back(draw);
  }
  for (CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling())
    known = ListFrameShadow(child, overrideTexture) && known;
  return known;
}

bool CMGroundShadows::CoverMesh(const CMFrame& frame, const CMMatrix& world, CMShadowCover::TCellBox& cells) {
  const CMMesh* mesh = dynamic_cast<const CMMesh*>(frame.mMesh);
  // A mesh whose points are not all kept (or that moves them itself) may reach anywhere.
  if (!mesh || mesh->GetMeshAnimFrames() != 0 || mesh->mPositions.size() < std::size_t{mesh->mVertexCount} * 3) {
    mCover.MarkAll();
    cells.all = true;
    return false;
  }
  // No points cast no shadow: the cells stay as they came in, and the reading of point 0 below is
  // avoided.
  if (mesh->mVertexCount == 0) return true;
  // The box of the mesh's points stands for them: its corners bound their shadow.
  float low[3], high[3];
  for (int axis = 0; axis < 3; ++axis) low[axis] = high[axis] = mesh->mPositions[static_cast<std::size_t>(axis)];
  for (std::size_t i = 0; i < mesh->mVertexCount; ++i) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const float value = mesh->mPositions[i * 3 + axis];
      low[axis] = std::min(low[axis], value);
      high[axis] = std::max(high[axis], value);
    }
  }
  float corners[8][3];
  for (int c = 0; c < 8; ++c) {
    // The bits of c choose low or high for x, y and z: c = 5 is high x, low y, high z.
    corners[c][0] = (c & 1) ? high[0] : low[0];
    corners[c][1] = (c & 2) ? high[1] : low[1];
    corners[c][2] = (c & 4) ? high[2] : low[2];
  }
  CMMatrix toTexture;
  // `world` already ends with the planar projection, so the plain texture matrix follows;
  // mCasterToTexture would flatten a second time.
  toTexture.Multiply(world, mTextureMatrix);
  cells = mCover.Mark(toTexture, corners, sizeof corners[0], 8);
  return true;
}

bool CMGroundShadows::ShadowMayFall(const void* points, std::size_t stride, std::size_t count) const {
  // Without shadows to ask about the answer is yes, so that a caller never leaves ground out by
  // mistake.
  if (!IsOn() || !mShadowTexture) return true;
  // Receiving ground is looked up where it lies, hence the matrix without the planar part. The
  // answer covers the casters gathered so far.
  return mCover.Touches(mTextureMatrix, points, stride, count);
}

void CMGroundShadows::SetShadowReceiverStates() {
  if (!IsOn() || !mShadowTexture) return;
  // Comes before the states below, because drawing the casters changes the target, the transforms
  // and the texture stage.
  FlushCasters();
  mDevice.SetTexture(mShadowTexture, true);
  ForceVertexFormat(mDevice, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0));
  SetTextureTransform(mDevice, 0, mTextureMatrix);
  // The texture matrix contains the camera's perspective, so each lookup has to be divided by its
  // fourth coordinate.
  SetStageState(mDevice, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  mDevice.SetClamp(0);
  mDevice.EnableAlphaBlend(true);
  mDevice.SetBlendFunc(4, 0);
}

// Follows SetShadowReceiverStates: it takes the projected lookup off stage 0, so that the tile
// light texture is read by plain coordinates, and relies on the alpha blending turned on there.
void CMGroundShadows::SetTileLightStates(CMTexture* tileLightTexture) {
  if (!IsOn()) return;
  SetStageState(mDevice, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  SetTextureTransform(mDevice, 0, CMMatrix());
  mDevice.SetWrap(0);
  mDevice.SetTexture(tileLightTexture, true);
  mDevice.SetBlendFunc(1, 1);
}
