#pragma once
// The icons over the units: one mark in the icon mark store for each flag bit a visible unit
// shows (at most 8), laid out in rows above the unit's men and sized by how many it shows,
// and the back-to-front order the store is drawn in. The icons fade in after they were hidden.
#include <cstdint>

class CBattleDisplay;
class CDamageDecal;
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

  // The draw order of the store: the truncated distance from the eye of b minus that of a,
  // so that marks farther from the camera come first.
  static std::int32_t CompareMarksByDistance(const CDamageMark& a, const CDamageMark& b, const CMVector3& eye);

  std::uint32_t mFadeCounter = 0;
};
