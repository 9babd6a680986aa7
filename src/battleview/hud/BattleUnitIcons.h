#pragma once
// The icons over the units: one mark in the icon mark store for each flag bit a visible unit
// shows (at most 8), laid out in rows above the unit's men and sized by how many it shows,
// and the back-to-front order the store is drawn in. The icons fade in after they were hidden.
#include <cstdint>

class CBattleDisplay;
class CDamageDecal;
struct TBattleCameraFrame;
class CMCamera;
class CMVector3;
struct CDamageMark;
struct TBattlePassView;

inline constexpr std::uint32_t MAX_UNIT_ICONS = 8;
// Frames of fade-in the icons start with whenever they were hidden.
inline constexpr std::uint32_t UNIT_ICON_FADE_FRAMES = 45;
// The icon sheet of the co-operative partner's units.
inline constexpr std::uint8_t UNIT_ICON_SHEET_PARTNER = 2;

class CBattleUnitIcons {
 public:
  // Queues the icons of every unit of both sides the viewing side sees. While the battle
  // shows a visual step, the close view, the unit camera, or the overlays or icons are hidden,
  // the icons are hidden (and start to fade in again afterwards), or with the
  // KeepUnitIconsVisible setting they show without the unit's own flags.
  void QueueUnitIcons(CBattleDisplay& battle, const TBattlePassView& view, const CMCamera& camera, CDamageDecal& store);

  // The icons' alpha: 0 just after they were hidden, 255 once 30 frames of fade are left.
  std::uint32_t GetAlpha() const;
  // One frame of fade-in gone.
  void StepFade() {
    if (mFadeCounter > 0) --mFadeCounter;
  }

  // The tile of the unit whose icon, as last queued, lies under screen pixel (x, y) of a screen
  // w x h seen through the camera (the nearest icon when several do); false when none does.
  // The icons float above their unit, so the ground behind them is not what the pointer means.
  bool UnitTileAt(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                  std::int32_t& tileX, std::int32_t& tileY) const;

  // The draw order of the store: the truncated distance from the eye of b minus that of a,
  // so that marks farther from the camera come first.
  static std::int32_t CompareMarksByDistance(const CDamageMark& a, const CDamageMark& b, const CMVector3& eye);

  std::uint32_t mFadeCounter = 0;

 private:
  // Each icon queued in the last pass: its centre (world units), half its side, its unit's tile.
  struct TPlacedIcon {
    float position[3];
    float size;
    std::int32_t tileX, tileY;
  };
  static constexpr std::uint32_t MAX_PLACED_ICONS = 1024;
  TPlacedIcon mPlaced[MAX_PLACED_ICONS] = {};
  std::uint32_t mPlacedCount = 0;
};
