#pragma once
// CBattleMapMarkerModels: the map markers drawn through the engine: the question mark and the
// AI point (DATA/UI/3D, loaded on first use while a device exists), the effect markers of an
// AI point placed with a marker of the script's own, and the labels written through the
// battle's UI at the screen point of their place.
#include "battleview/hud/BattleMapMarkers.h"
#include "engine/maths/Transform.h"

#include <cstdint>

class CBattleDisplay;
class CBattleUI;
class CBattleEffectMarkers;
class CMCamera;
class CMFrame;

class CBattleMapMarkerModels final : public CMapMarkerSink {
 public:
  CBattleMapMarkerModels() = default;
  ~CBattleMapMarkerModels() override;
  CBattleMapMarkerModels(const CBattleMapMarkerModels&) = delete;
  CBattleMapMarkerModels& operator=(const CBattleMapMarkerModels&) = delete;

  // What one frame draws with.
  void Begin(const CBattleDisplay& battle, CBattleUI& ui, CBattleEffectMarkers& markers, const CMCamera& camera,
             std::int32_t screenWidth, std::int32_t screenHeight);

  void PoseModel(EMapMarkerModel model, const float (&position)[3], float scale, float frame) override;
  void PoseEffectMarkers(std::int32_t loop, const float (&position)[3]) override;
  void DrawLabel(const float (&position)[3], const char16_t* text, std::uint32_t colour) override;

 private:
  CMFrame* Model(EMapMarkerModel model);

  const CBattleDisplay* mBattle = nullptr;
  CBattleUI* mUI = nullptr;
  CBattleEffectMarkers* mMarkers = nullptr;
  const CMCamera* mCamera = nullptr;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  CMFrame* mModels[2] = {};
  bool mTried[2] = {};
  CMTransform mPlacement;
};
