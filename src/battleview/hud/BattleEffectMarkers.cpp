/*
 * Draws the model of each battle animation slot that the viewing side can see, once per slot. Draw
 * and DrawAt both run DrawSlots and differ in the test a slot must pass and in whether a given
 * point replaces the slot's own. For each slot PlaceSlot decides visibility and fills the shared
 * mPlacement, then DrawModelUnder poses the model and draws it there. Without a mesh source from
 * SetMeshes nothing is drawn.
 */
#include "battleview/hud/BattleEffectMarkers.h"

#include "battle/BattleDisplay.h"
#include "battle/effects/BattleAnimSlot.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/maths/Matrix.h"
#include "engine/maths/Vector3.h"
#include "kernel/maths/KernelFastMath.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kFramesPerSecond = 30.0f;

void SetRows(CMTransform& out, const float (&rows)[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = rows[r][c];
}

}  // namespace

bool CBattleEffectMarkers::PlaceSlot(const TBattleAnimSlot& slot, std::int32_t viewingSide, bool mapView,
                                     const CMVector3& cameraForward, CMTransform& out) {
  if (!slot.IsUsed() || !slot.IsSeenBy(viewingSide)) return false;
  // The caller reuses one transform for slot after slot, so it starts afresh here; otherwise an
  // unturned slot would keep the rotation of the one before.
  out = CMTransform();
  if (slot.heading != 0) {
    // A turn about the vertical axis, as the map's objects turn.
    const float angle = static_cast<float>(slot.heading) * kPi / 180.0f;
    // A heading of 90 gives s = 1 and c = 0, so the model's x axis points along (0, 0, -1).
    const float s = FastSin(angle), c = FastCos(angle);
    SetRows(out, {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}});
  }
  // A billboard overwrites the heading's rows, so a slot with both faces the camera.
  if (slot.billboard) {
    if (mapView) {
      // The model's front (its x axis) looks up at the camera above, its up along the map's x,
      // which is up on the map view's screen.
      SetRows(out, {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}});
    } else {
      // The camera's y is left out, which keeps the model upright however far the camera tilts.
      const float x = cameraForward.x, z = cameraForward.z;
      out.m[0][0] = x;
      out.m[0][1] = 0.0f;
      out.m[0][2] = z;
      out.m[2][0] = -z;
      out.m[2][1] = 0.0f;
      out.m[2][2] = x;
    }
  }
  for (int i = 0; i < 3; ++i) out.m[3][i] = slot.position[i];
  return true;
}

void DrawModelUnder(CMFrame& model, const CMTransform& placement, float frame) {
  const CMTransform* attached = model.mAttached;
  const std::uint32_t mode = model.mAttachMode;
  model.SetAnimFrame(frame, true);
  // The placement is borrowed for this one update; the old attachment must return afterwards, as
  // the model is shared between slots.
  model.mAttached = &placement;
  model.mAttachMode = 0;
  model.UpdateTree(nullptr);
  model.mAttached = attached;
  model.mAttachMode = mode;
  if (CMDevice* device = CMDevice::GetSystemDevice(); device && device->HasDevice())
    device->SetTransform(D3DTS_WORLD, CMMatrix{});
}

template <typename Pick>
void CBattleEffectMarkers::DrawSlots(const CBattleDisplay& battle, const CMVector3& cameraForward,
                                     const float* position, Pick pick) {
  if (!mMeshes) return;
  const bool mapView = battle.State().mMapView != 0;
  for (std::uint32_t index = 0; index < BATTLE_ANIM_SLOTS; ++index) {
    const TBattleAnimSlot& slot = battle.Effects().GetAnimSlot(index);
    // The sign test comes first because anim is cast to unsigned for the mesh lookup below.
    if (slot.anim < 0 || !pick(slot) ||
        !PlaceSlot(slot, battle.State().mViewingSide, mapView, cameraForward, mPlacement))
      continue;
    // Row 3 is the translation, so the slot's rotation survives the move.
    if (position) {
      for (int i = 0; i < 3; ++i) mPlacement.m[3][i] = position[i];
    }
    // One model serves every slot of its animation: it is posed and drawn for each in turn.
    if (CMFrame* model = mMeshes(static_cast<std::uint32_t>(slot.anim)))
      DrawModelUnder(*model, mPlacement, slot.time * kFramesPerSecond);
  }
}

void CBattleEffectMarkers::Draw(const CBattleDisplay& battle, const CMVector3& cameraForward) {
  DrawSlots(battle, cameraForward, nullptr, [](const TBattleAnimSlot&) { return true; });
}

void CBattleEffectMarkers::DrawAt(const CBattleDisplay& battle, std::int32_t loop, const float (&position)[3],
                                  const CMVector3& cameraForward) {
  DrawSlots(battle, cameraForward, position, [loop](const TBattleAnimSlot& slot) { return slot.loop == loop; });
}
