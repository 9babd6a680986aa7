#pragma once
// The editor's lighting panel "ScenEdLighting": the lighting sets of day, twilight and night
// (0 the standard lighting, n the n-th set of the battle's lighting list), the weather, the
// start time and the minutes that pass per turn.
#include "editor/panels/EditorPanelContext.h"

#include <cstdint>
#include <string>

struct CUIEvent;
class CUIObject;

// The weathers the editor offers: 0 to 2.
inline constexpr std::int32_t EDITOR_WEATHERS = 3;
inline constexpr std::int32_t MINUTES_PER_DAY = 1440;

class CLightingPanel {
 public:
  explicit CLightingPanel(TEditorPanelContext& context) : mContext(context) {}

  void Refresh();
  // The chosen sets to the map, its time-of-day lighting recomputed, the panel refreshed.
  void ApplyLighting();
  // A control of the panel: true when it was one of the panel's.
  bool OnCommand(const CUIEvent& event, CUIObject& control);

 private:
  void StepChoice(std::int32_t slot, bool up);
  void TypeStartTime(CUIObject& box);
  void TypeMinutes(CUIObject& box);

  TEditorPanelContext& mContext;
};

// A typed text with a last character that is not a digit taken off; true when one was.
bool DropTrailingNonDigit(std::u16string& text);
// The start time that four typed digits "HHMM" give, in minutes after midnight (0 .. 1439).
std::int32_t StartTimeFromDigits(const std::u16string& digits);
