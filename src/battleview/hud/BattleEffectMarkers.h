#pragma once
// CBattleEffectMarkers: the models of the battle's running animations and effect markers,
// posed from the battle's slots each frame and drawn with the scene. The slots are battle
// state; this only reads them: a slot's side filter hides it from the other side, its heading
// turns it, a billboard faces the camera (lies flat under the map view's straight-down one),
// and its model shows the frame of its time (30 frames a second).
#include "engine/maths/Transform.h"

#include <cstdint>
#include <functional>

class CBattleDisplay;
class CMFrame;
class CMVector3;
struct TBattleAnimSlot;

// Draws the model now at `frame`, hung under `placement`; the model's own attachment is put back.
void DrawModelUnder(CMFrame& model, const CMTransform& placement, float frame);

class CBattleEffectMarkers {
 public:
  // The model of a registry entry, loaded on first use; null when it has none.
  using TMeshSource = std::function<CMFrame*(std::uint32_t anim)>;

  void SetMeshes(TMeshSource meshes) { mMeshes = std::move(meshes); }

  // The transform a slot is drawn with, from the viewing side and the camera's forward vector;
  // false when the slot is free or the viewing side does not see it.
  static bool PlaceSlot(const TBattleAnimSlot& slot, std::int32_t viewingSide, bool mapView,
                        const CMVector3& cameraForward, CMTransform& out);

  // Every slot the viewing side sees whose animation has a model: the model at the slot's
  // frame, under the slot's transform, drawn now; the model is left as it was found.
  void Draw(const CBattleDisplay& battle, const CMVector3& cameraForward);
  // The same for the slots the viewing side sees whose loop value is `loop` (the effect
  // markers of one id), drawn at `position` instead of their own place.
  void DrawAt(const CBattleDisplay& battle, std::int32_t loop, const float (&position)[3],
              const CMVector3& cameraForward);

 private:
  // Every slot `pick` takes, at its place or at `position` when one is given.
  template <typename Pick>
  void DrawSlots(const CBattleDisplay& battle, const CMVector3& cameraForward, const float* position, Pick pick);

  TMeshSource mMeshes;
  // The transform the model hangs under while it is drawn.
  CMTransform mPlacement;
};
