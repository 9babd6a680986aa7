/*
 * Draws a frame's map objects: a shadow pass before the scene, an opaque pass, then a see-through
 * pass, with single-object draws for effects and the editor. The shadow pass makes the choice of
 * objects and sets mChosen, the opaque pass uses that choice up or makes its own, and the
 * see-through pass draws and empties what is left. Flat objects gather into a run of squares sent
 * in one call; models are drawn one at a time through a frame tree lent a placement. The passes
 * share the device's states, so each one that has drawn objects ends by putting the usual states
 * back.
 */
#include "battleview/objects/MapObjectPasses.h"

#include "battle/BattleDisplay.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/maths/Matrix.h"
#include "engine/maths/Transform.h"
#include "engine/ground/GroundShadows.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Vertex colours of a flat square: white leaves the picture's colours as they are, and the top
// byte is the alpha, 255 or 128 of 255.
constexpr std::uint32_t kOpaqueColour = 0xFFFFFFFFu;
constexpr std::uint32_t kTranslucentColour = 0x80FFFFFFu;
// Blend factor and alpha function indices of the device.
constexpr int kZero = 0, kOne = 1, kSourceAlpha = 6, kInverseSourceAlpha = 7;
constexpr int kGreater = 2;
constexpr int kCullNone = 0, kCullClockwise = 1;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
// The square's corners as two triangles, in texture coordinates.
constexpr float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};

// Both arguments are set even where the operation reads only one, so nothing an earlier pass left
// in the stage can come into play.
void SetStage(IDirect3DDevice9* d, std::uint32_t stage, std::uint32_t colourOp, std::uint32_t colour1,
              std::uint32_t colour2, std::uint32_t alphaOp, std::uint32_t alpha1, std::uint32_t alpha2) {
  d->SetTextureStageState(stage, D3DTSS_COLORARG1, colour1);
  d->SetTextureStageState(stage, D3DTSS_COLORARG2, colour2);
  d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alpha1);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alpha2);
  d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
}

// What every object pass leaves behind: no blending, depth writes, stage 0 modulating, stages
// 1 and 2 off, the alpha test off at its usual reference, a white texture factor, lighting on,
// the engine's usual culling.
void RestoreStates(CMDevice& device) {
  device.EnableAlphaBlend(false);
  device.EnableZWrite(true);
  device.SetStageModulate(0);
  device.DisableStage(1);
  device.DisableStage(2);
  device.SetStageTexture(1, nullptr);
  // FlushFlats points stage 1 at texture coordinate set 0 for the mask; this gives the stage its
  // own set back.
  if (IDirect3DDevice9* d = device.GetD3DDevice()) d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device.SetAlphaTest(kGreater, SEE_THROUGH_DEPTH_REFERENCE);
  device.EnableAlphaTest(false);
  device.SetTextureFactor(0xFFFFFFFFu);
  device.LightingOn();
  device.SetTransform(D3DTS_WORLD, CMMatrix{});
  device.SetCullMode(kCullClockwise);
}

// The object's transform is copied as raw bytes, so both sides must keep the same layout of four
// rows of three floats. The assertion catches a change in size, but not a change in the order of
// the rows.
CMTransform PlacementOf(const MapObject& object) {
  CMTransform placement;
  static_assert(sizeof(placement.m) == sizeof(object.transform));
  std::memcpy(placement.m, object.transform, sizeof placement.m);
  return placement;
}

}  // namespace

// The result borrows from the battle: its map and tiles are pointers, and tileHidden keeps a
// reference, so it must not outlive the battle. The side is copied into the test, which goes on
// answering for the side that was viewing when this was called.
TObjectViewInput CMapObjectPasses::ReadView(CBattleDisplay& battle, float eyeX, float eyeZ) const {
  TObjectViewInput input;
  input.map = battle.GetMap();
  input.tiles = &battle.GetVisibleTiles();
  input.viewingSide = battle.State().mViewingSide;
  input.editor = battle.State().mEditorMode != 0;
  input.revealAll = battle.State().mShowAll != 0;
  input.forcePurchase = battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT;
  input.eyeX = eyeX;
  input.eyeZ = eyeZ;
  input.nearFade = mNearFade;
  input.nearFadeDistance = mNearFadeDistance;
  const std::int32_t side = battle.State().mViewingSide;
  input.tileHidden = [&battle, side](std::int32_t x, std::int32_t y) { return battle.IsTileHiddenFrom(x, y, side); };
  return input;
}

void CMapObjectPasses::BuildFlatSquare(const float (&transform)[4][3], std::uint32_t colour,
                                       TFlatObjectVertex (&out)[6]) {
  for (int i = 0; i < 6; ++i) {
    const float u = kCorners[i][0], v = kCorners[i][1];
    // The square's local offset at angle 0: (sin 0 lx + cos 0 lz, lift, -(cos 0 lx - sin 0 lz)).
    const float lx = (u - 0.5f) * FLAT_OBJECT_SIDE, lz = -(v - 0.5f) * FLAT_OBJECT_SIDE;
    // Picture corner (0, 0) gives lx = -half a side and lz = +half a side, so the point is (+half,
    // height, +half) before the transform. Going along u lowers z, and going along v lowers x.
    const float p[3] = {lz, FLAT_OBJECT_HEIGHT, -lx};
    float w[3];
    for (int k = 0; k < 3; ++k)
      w[k] = p[0] * transform[0][k] + p[1] * transform[1][k] + p[2] * transform[2][k] + transform[3][k];
    out[i] = {w[0], w[1], w[2], colour, u, v};
  }
}

// Queues and flushes at once, for callers that draw a single object and change or restore device
// states straight afterwards.
void CMapObjectPasses::DrawFlat(CMDevice& device, const float (&transform)[4][3], const CObjectDef& def, bool damaged,
                                bool translucent) {
  QueueFlat(device, transform, def, damaged, translucent);
  FlushFlats(device);
}

// Adds one square to the current run. A run has one picture, one mask and one translucency, so a
// square that differs in any of them first sends the waiting ones. Without a picture nothing is
// queued; a missing mask is allowed, and the picture's own alpha then counts. Whoever queues must
// flush before other drawing, or the squares come out late.
void CMapObjectPasses::QueueFlat(CMDevice& device, const float (&transform)[4][3], const CObjectDef& def,
                                 bool damaged, bool translucent) {
  CMTexture* picture = mTextureOf ? mTextureOf(def.textures[damaged ? OBJTEX_DAMAGED : OBJTEX_IMAGE]) : nullptr;
  CMTexture* mask = mTextureOf ? mTextureOf(def.textures[damaged ? OBJTEX_DAMAGED_MASK : OBJTEX_MASK]) : nullptr;
  if (!picture) return;
  if (!mFlats.vertices.empty() &&
      (picture != mFlats.picture || mask != mFlats.mask || translucent != mFlats.translucent))
    FlushFlats(device);
  mFlats.picture = picture;
  mFlats.mask = mask;
  mFlats.translucent = translucent;
  TFlatObjectVertex square[6];
  BuildFlatSquare(transform, translucent ? kTranslucentColour : kOpaqueColour, square);
  mFlats.vertices.insert(mFlats.vertices.end(), std::begin(square), std::end(square));
}

// Sends the waiting squares in one call and empties the run; with nothing waiting, no state is
// touched. Afterwards blending is off, and lighting and depth writes are on, whatever they were
// before, so a caller that needs other states must set them again.
void CMapObjectPasses::FlushFlats(CMDevice& device) {
  if (mFlats.vertices.empty()) return;
  CMTexture* mask = mFlats.mask;
  device.SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
  device.EnableAlphaBlend(true);
  device.SetTransform(D3DTS_WORLD, CMMatrix{});
  device.EnableZWrite(false);
  device.SetTexture(mFlats.picture, true);
  device.LightingOff();
  // The see-through pass tests for alpha above 48. At half vertex alpha that would cut every mask
  // value below about 96 of 255 and eat the soft edges.
  if (mFlats.translucent) device.EnableAlphaTest(false);
  device.SetStageModulate(0);
  IDirect3DDevice9* d = device.GetD3DDevice();
  if (mask && d) {
    // The mask's alpha is the picture's: the colour passes through.
    device.SetStageTexture(1, mask);
    // The final alpha is mask times picture times vertex alpha: a mask of 128 over an opaque texel
    // in a translucent square gives about 64.
    SetStage(d, 1, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    // The vertices carry a single set of texture coordinates, so the mask has to read set 0 like
    // the picture.
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    device.DisableStage(2);
  } else {
    device.DisableStage(1);
  }
  // The squares are seen from either side, whatever culling the passes before left.
  device.SetCullMode(kCullNone);
  // Three vertices make a triangle and six a square: a run of three squares is 18 vertices, or 6
  // triangles.
  device.DrawPrimitiveUP(mFlats.vertices.data(), 0, FLAT_OBJECT_FVF,
                         static_cast<std::uint32_t>(mFlats.vertices.size() / 3), sizeof(TFlatObjectVertex));
  device.SetCullMode(kCullClockwise);
  if (mask && d) {
    device.DisableStage(1);
    device.SetStageTexture(1, nullptr);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  }
  device.EnableAlphaBlend(false);
  device.LightingOn();
  device.EnableZWrite(true);
  mFlats.vertices.clear();
}

CMFrame* CMapObjectPasses::FrameOf(const CObjectDef& def) {
  if (def.is2D) return nullptr;
  if (!def.assetsLoaded && gObjectManager) gObjectManager->LoadObjectAssets(&def);
  return mFrameOf ? mFrameOf(def) : nullptr;
}

// The frame tree belongs to the definition, not to the object, so placement and animation frame
// are lent to it for this one draw. An animMode of 255 means that the object sets no animation
// frame.
void CMapObjectPasses::DrawModel(CMDevice& device, CMFrame& frame, const MapObject& object, CMTexture* variant) {
  CMTransform placement = PlacementOf(object);
  frame.mAttached = &placement;
  frame.mAttachMode = 0;
  if (object.animMode != 255) frame.SetAnimFrame(static_cast<float>(object.animFrame), true);
  // Models face the way the engine draws them by default, whatever the passes before left.
  device.SetCullMode(kCullClockwise);
  frame.UpdateTree(variant);
  // The placement is a local of this call; the tree must not keep pointing at it.
  frame.mAttached = nullptr;
}

// Translucency is passed on for flat objects only. A model gets its half alpha from the stage and
// blend states the caller has set before the call.
void CMapObjectPasses::DrawOne(CMDevice& device, const MapObject& object, std::uint8_t variant, bool translucent) {
  const CObjectDef& def = *object.def;
  const bool damaged = IsDamagedVariant(variant);
  if (def.is2D) {
    DrawFlat(device, object.transform, def, damaged, translucent);
    return;
  }
  if (CMFrame* frame = FrameOf(def)) DrawModel(device, *frame, object, damaged && mDamagedOf ? mDamagedOf(def) : nullptr);
}

// The models among the objects a frame draws, for the shadows' object pass: each with its
// placement, its damaged texture when it shows damage, and its animation frame.
class CMapObjectPasses::CModelShadows final : public CMObjectShadowSource {
 public:
  CModelShadows(CMapObjectPasses& passes, CBattleMap& map) : mPasses(passes), mMap(map) {}

  // Flat objects are left out here, as DrawMapObjects flattens them itself.
  void Add(std::uint32_t index, std::uint8_t variant) {
    if (index < mMap.GetObjectCount() && mMap.GetObject(index).def && !mMap.GetObject(index).def->is2D)
      mTaken.push_back({index, variant});
  }

  void CollectObjectShadows(CMObjectShadowList& list) override {
    // The list points at the placements: they are all made before the first is listed.
    mPlacements.clear();
    mPlacements.reserve(mTaken.size());
    for (const auto& [index, variant] : mTaken) mPlacements.push_back(PlacementOf(mMap.GetObject(index)));
    for (std::size_t i = 0; i < mTaken.size(); ++i) {
      const MapObject& object = mMap.GetObject(mTaken[i].first);
      CMObjectShadow entry;
      entry.model = mPasses.FrameOf(*object.def);
      // The skipped model still has its placement, so index i means the same object in both
      // vectors.
      if (!entry.model) continue;
      if (IsDamagedVariant(mTaken[i].second) && mPasses.mDamagedOf) entry.overrideTexture = mPasses.mDamagedOf(*object.def);
      // The address lies inside mPlacements: it holds while this source lives and until the next
      // collection refills the vector.
      entry.placement = &mPlacements[i];
      entry.hasAnimFrame = object.animMode != 255;
      entry.animFrame = static_cast<float>(object.animFrame);
      list.Add(entry);
    }
  }

 private:
  CMapObjectPasses& mPasses;
  CBattleMap& mMap;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> mTaken;
  std::vector<CMTransform> mPlacements;
};

// The choice made here is reused by the next DrawTileObjects, which must therefore be given the
// same map: the lists hold object indices. Returning early chooses nothing and leaves that to the
// opaque pass.
void CMapObjectPasses::DrawMapObjects(CMDevice& device, const TObjectViewInput& input, CMGroundShadows* shadows) {
  if (!shadows || !shadows->CanCast() || !input.map) return;
  mChoice.Choose(input);
  mChosen = true;
  CBattleFlatArt flat(device, shadows);
  for (const TOpaqueObject& entry : mChoice.Opaque()) {
    const MapObject& object = input.map->GetObject(entry.index);
    if (!object.def->is2D || !mTextureOf) continue;
    const bool damaged = IsDamagedVariant(entry.variant);
    CMTexture* shape = mTextureOf(object.def->textures[damaged ? OBJTEX_DAMAGED_MASK : OBJTEX_MASK]);
    // Without a mask the picture's own alpha gives the shadow's shape.
    if (!shape) shape = mTextureOf(object.def->textures[damaged ? OBJTEX_DAMAGED : OBJTEX_IMAGE]);
    if (!shape) continue;
    flat.DrawModel(PlacementOf(object), shape, true, false);
  }
  RestoreStates(device);
  CModelShadows models(*this, *input.map);
  for (const TOpaqueObject& entry : mChoice.Opaque()) models.Add(entry.index, entry.variant);
  // See-through models cast shadows too, while see-through flat objects do not: the loop above
  // runs over the opaque list alone.
  for (const TSeeThroughObject& entry : mChoice.SeeThrough()) models.Add(entry.index, entry.variant);
  shadows->RenderObjectShadows(models);
  RestoreStates(device);
}

// When a choice is waiting, only the map of this input is read; its eye, side and switches had
// their effect when the choice was made.
void CMapObjectPasses::DrawTileObjects(CMDevice& device, const TObjectViewInput& input) {
  if (!mChosen) mChoice.Choose(input);
  mChosen = false;
  // The see-through list may still hold objects here and stays for its own pass.
  if (mChoice.Opaque().empty()) return;
  device.SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
  device.SetStageModulate(0);
  device.DisableStage(1);
  device.LightingOn();
  for (const TOpaqueObject& entry : mChoice.Opaque()) {
    const MapObject& object = input.map->GetObject(entry.index);
    if (object.def->is2D) {
      QueueFlat(device, object.transform, *object.def, IsDamagedVariant(entry.variant), false);
      continue;
    }
    // Waiting squares go out before the model, to keep the sorted order. Two flat objects of one
    // definition, a model, then another flat object make two flushes, the first with 12 vertices.
    FlushFlats(device);
    DrawOne(device, object, entry.variant, false);
  }
  FlushFlats(device);
  RestoreStates(device);
}

void CMapObjectPasses::DrawSeeThroughObjects(CMDevice& device, CBattleMap& map) {
  std::vector<TSeeThroughObject>& list = mChoice.SeeThrough();
  if (list.empty()) return;
  IDirect3DDevice9* d = device.GetD3DDevice();
  // Depth first, colour left alone: each model then hides only its own far side.
  for (const TSeeThroughObject& entry : list) {
    if (entry.index >= map.GetObjectCount() || !map.GetObject(entry.index).def) continue;
    const MapObject& object = map.GetObject(entry.index);
    CMFrame* frame = FrameOf(*object.def);
    // Flat objects have no frame tree and so lay down no depth; they appear in the second loop
    // only.
    if (!frame) continue;
    device.SetStageModulate(0);
    device.DisableStage(1);
    // Source times zero plus target times one leaves the picture on screen unchanged while depth
    // is written.
    device.SetBlendFunc(kZero, kOne);
    device.EnableAlphaBlend(true);
    device.EnableZWrite(true);
    device.EnableAlphaTest(true);
    // Texels with an alpha of 128 or less write no depth, so the holes in a texture do not hide
    // what lies behind them.
    device.SetAlphaTest(kGreater, SEE_THROUGH_DEPTH_REFERENCE);
    DrawModel(device, *frame, object, IsDamagedVariant(entry.variant) && mDamagedOf ? mDamagedOf(*object.def) : nullptr);
  }
  for (const TSeeThroughObject& entry : list) {
    if (entry.index >= map.GetObjectCount() || !map.GetObject(entry.index).def) continue;
    const MapObject& object = map.GetObject(entry.index);
    // The states are set anew for each object because a flat one goes through FlushFlats, which
    // switches blending and stage 1 off and depth writes on.
    device.SetTextureFactor(SEE_THROUGH_FACTOR);
    // The factor is white at alpha 128, so colours stay and alpha halves: a texel of 255 comes out
    // at 128, and one below about 96 fails the test against 48.
    if (d) SetStage(d, 1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR);
    device.DisableStage(2);
    device.SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
    device.EnableAlphaBlend(true);
    device.EnableZWrite(false);
    device.SetAlphaTest(kGreater, SEE_THROUGH_COLOUR_REFERENCE);
    DrawOne(device, object, entry.variant, true);
  }
  RestoreStates(device);
  list.clear();
}

// The object passes the same visibility test as in Choose, but its see-through answer is dropped:
// one inside the near fade is drawn opaque here. The lists of the frame's choice are not touched.
void CMapObjectPasses::DrawIteratorObject(CMDevice& device, const TObjectViewInput& input, std::uint32_t index) {
  std::uint8_t variant = 0;
  bool seeThrough = false;
  float distance2 = 0.0f;
  if (!input.map || !CMapObjectChoice::ChooseOne(input, index, variant, seeThrough, distance2)) return;
  DrawOne(device, input.map->GetObject(index), variant, false);
  RestoreStates(device);
}

// Builds a temporary object that never enters the map and draws it like any other. The negative
// index is refused before the cast, which would turn it into a large unsigned number.
void CMapObjectPasses::DrawObjectPreview(CMDevice& device, CBattleMap& map, const TObjectPreviewInput& input) {
  if (!gObjectManager || input.definition < 0 ||
      static_cast<std::uint32_t>(input.definition) >= gObjectManager->mDefCount)
    return;
  const CObjectDef& def = gObjectManager->mDefs[input.definition];
  MapObject preview{};
  preview.def = &def;
  // No animation frame is set for the preview.
  preview.animMode = 255;
  preview.drawFlag = input.showDamage ? 1 : 0;
  float point[3];
  float rotation = 0.0f;
  PlaceObjectPreview(map, def, input, point, rotation);
  // The preview's angle comes in degrees and the object keeps radians: 90 becomes about 1.571.
  preview.rotation = rotation * kDegreesToRadians;
  preview.scale = input.scale;
  CBattleMap::BuildObjectTransform(preview);
  // The position row is written after the transform is built, since building it later would
  // overwrite the preview's point.
  for (int k = 0; k < 3; ++k) preview.transform[3][k] = point[k];
  DrawOne(device, preview, input.showDamage ? OBJECT_VARIANT_DAMAGED : OBJECT_VARIANT_SEEN, false);
  RestoreStates(device);
}
