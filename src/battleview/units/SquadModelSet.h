#pragma once
// CSquadModelSet: what one unit is drawn with. A 3D unit has its own batch renderer over its
// template's squad mesh, wearing the map's texture variant (or the texture a script gave it),
// and its turret frame; a flat unit (the USE2D setting, with flat art for its template) its
// flat pictures. Only the drawing reads it: the battle's own has-turret byte never comes from
// here.
#include "battleview/units/BattleFlatArt.h"

#include <cstdint>
#include <memory>

class CMFrame;
class CMSquad;
class CMTexture;

class CSquadModelSet {
 public:
  static constexpr std::uint32_t FLAG_FLAT = 1;  // drawn from flat pictures

  CSquadModelSet();
  ~CSquadModelSet();
  CSquadModelSet(const CSquadModelSet&) = delete;
  CSquadModelSet& operator=(const CSquadModelSet&) = delete;

  bool IsFlat() const { return (mFlags & FLAG_FLAT) != 0; }

  std::uint32_t mSquadTemplate = 0;
  std::uint32_t mFlags = 0;
  std::unique_ptr<CMSquad> mRenderer;  // null for a flat unit, or without a device
  // The frame the turret turns on; null without one, or when the model has numbered turrets.
  CMFrame* mTurretFrame = nullptr;
  bool mNumberedTurrets = false;
  CMTexture* mTexture = nullptr;
  CMTexture* mDamagedTexture = nullptr;
  // Flat pictures (the UI's texture handles).
  std::uint32_t mFlatTexture = 0;
  std::uint32_t mFlatTurretTexture = 0;
  // How the flat pictures sit on the men (their engine textures resolved).
  TFlatUnitArt mFlatArt;
};
