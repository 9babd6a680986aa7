#pragma once
// The battle presenter seam: everything the battle screen shows. The presenter watches the
// battle and draws it; it never decides anything, and how long a shown step lasts is fixed by
// the battle, not by the drawing.
#include <cstdint>

// A spot animation to show: an animation file played at a map point.
struct TSpotAnimation {
  float x = 0.0f;            // map point in tiles
  float y = 0.0f;
  const char* name = "";     // the animation file's name
  std::int32_t effect = -1;  // effect number, -1 none
  std::int32_t ticks = 0;    // how long the battle shows it
  std::uint32_t sequenceId = 0;
  std::int32_t showSide = -1;  // the side that may see it, -1 both
  std::int32_t facing = 0;     // degrees
};

class CBattlePresenter {
 public:
  virtual ~CBattlePresenter() = default;
  // The battle screen's drawing of one frame.
  virtual void Render(float value) = 0;
  virtual void StartSpotAnimation(const TSpotAnimation& animation) = 0;
  // Plays the named effect on man `man` of the unit (side * 1000 + index).
  virtual void PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) = 0;
  // The unit icon sheets: 0 and 1 of the two sides, 2 of the co-operative partner; 0 when a
  // sheet is missing. They follow the sides' ids: a changed id asks for them again.
  virtual std::uint32_t GetUnitIconSheet(std::int32_t sheet) = 0;
  virtual void RefreshUnitIconSheets() = 0;
};
