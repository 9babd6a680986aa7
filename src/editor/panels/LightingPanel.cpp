/*
 * Shows and edits the map's lighting sets, weather, start time and minutes per turn. OnCommand
 * finds the control and passes it to a stepping or typing method, which changes the battle or the
 * map and then calls Refresh to write the values back into the panel. The lighting choices live in
 * the battle's slots, and ApplyLighting turns them into set names for the map.
 */
#include "editor/panels/LightingPanel.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "data/StringStore.h"
#include "editor/panels/EditorPanelText.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "world/map/BattleMap.h"

#include <string>
#include <vector>

namespace {

struct TLightingSlot {
  const char* label;
  const char* down;
  const char* up;
};
// The order is that of the battle's lighting slots and of the arguments of SetLighting: a row's
// index is used for both.
constexpr TLightingSlot kSlots[3] = {
    {"ScenEdLightingLighting", "ScenEdLightingLightingDown", "ScenEdLightingLightingUp"},
    {"ScenEdLightingTwilight", "ScenEdLightingTwilightDown", "ScenEdLightingTwilightUp"},
    {"ScenEdLightingNight", "ScenEdLightingNightDown", "ScenEdLightingNightUp"},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number of a text of digits (leading zeros and blanks read as nothing); 0 for none.
std::int32_t ReadNumber(const std::u16string& text) {
  std::int64_t value = 0;
  for (char16_t c : text) {
    // Characters that are not digits are skipped, not treated as the end: "1a2" reads as 12.
    if (!IsDigit(c)) continue;
    value = value * 10 + (c - u'0');
    // Capped after each digit, so a text of any length cannot overflow and the result fits the
    // map's 16-bit fields: "70000" gives 65535.
    if (value > 0xFFFF) value = 0xFFFF;
  }
  return static_cast<std::int32_t>(value);
}

std::u16string BoxText(CUIObject& box) {
  CKString text;
  box.GetText(text);
  return text.GetText() ? text.GetText() : u"";
}

}  // namespace

// Takes off one character at most: "12ab" becomes "12a".
bool DropTrailingNonDigit(std::u16string& text) {
  if (text.empty() || IsDigit(text.back())) return false;
  text.pop_back();
  return true;
}

// "0730" is read as 730 and gives 7 * 60 + 30 = 450. Times past the day wrap round: "2575" gives
// 1575 - 1440 = 135.
std::int32_t StartTimeFromDigits(const std::u16string& digits) {
  const std::int32_t number = ReadNumber(digits);
  return (number / 100 * 60 + number % 100) % MINUTES_PER_DAY;
}

void CLightingPanel::Refresh() {
  CUIManager& ui = mContext.ui;
  CBattleDisplay& battle = mContext.battle;
  const std::vector<std::string>& sets = battle.GetLightingList();
  for (std::int32_t s = 0; s < 3; ++s) {
    const std::int32_t choice = battle.State().mLightingSlots[s];
    // Choices count from 1, so set n is at index n - 1. A choice beyond the list shows as the
    // standard lighting, matching what ApplyLighting does with it.
    CKString text = choice >= 1 && choice <= static_cast<std::int32_t>(sets.size())
                        ? EditorStringOrName("IDS_LIGHTING_%s", sets[static_cast<std::size_t>(choice - 1)].c_str())
                        : CKString(EditorString("IDS_SCEN_ED_LIGHTING_STANDARD"));
    SetPanelText(ui, kSlots[s].label, text);
  }
  SetPanelText(ui, "ScenEdLightingWeather", CKString(gStringStore ? gStringStore->GetStringIndexed("IDS_WEATHER_", battle.State().mWeather) : u""));
  CBattleMap* map = battle.GetMap();
  if (!map) return;
  CKString start;
  // The reverse of StartTimeFromDigits: 450 minutes become "0730".
  start.Format("%02d%02d", map->mStartTime / 60, map->mStartTime % 60);
  SetPanelText(ui, "ScenEdLightingStart", start);
  CKString minutes;
  minutes.Format("%d", map->mMinPerTurn);
  // An emptied box stays empty while it stands for 0.
  if (map->mMinPerTurn != 0 || PanelObjectText(ui, "ScenEdLightingMinutes").GetLength() != 0)
    SetPanelText(ui, "ScenEdLightingMinutes", minutes, true);
  if (battle.State().mHelpersScript) {
    CSyncSeedGuard guard("HELPER_SHOW_TIME");
    // The helper is called before BattleTimeInfo is read, so the panel copies the text that object
    // has after the call.
    battle.CallScriptFunction("HELPER_SHOW_TIME", battle.State().mHelpersScript, nullptr);
    SetPanelText(ui, "ScenEdLightingCurrent", PanelObjectText(ui, "BattleTimeInfo"));
  }
}

void CLightingPanel::ApplyLighting() {
  CBattleDisplay& battle = mContext.battle;
  if (CBattleMap* map = battle.GetMap()) {
    const std::vector<std::string>& sets = battle.GetLightingList();
    // The pointers lead into the lighting list's own strings, so the list must not be rebuilt
    // before SetLighting is called.
    const char* names[3] = {};
    for (std::int32_t s = 0; s < 3; ++s) {
      const std::int32_t choice = battle.State().mLightingSlots[s];
      names[s] = choice >= 1 && choice <= static_cast<std::int32_t>(sets.size())
                     ? sets[static_cast<std::size_t>(choice - 1)].c_str()
                     : "";
    }
    map->SetLighting(names[0], names[1], names[2]);
  }
  Refresh();
}

void CLightingPanel::StepChoice(std::int32_t slot, bool up) {
  CBattleDisplay& battle = mContext.battle;
  const std::int32_t count = static_cast<std::int32_t>(battle.GetLightingList().size());
  const std::int32_t choice = battle.State().mLightingSlots[slot];
  // There is one choice more than there are sets, as 0 is the standard lighting. With three sets,
  // up from 3 gives 4 % 4 = 0 and down from 0 gives 3.
  battle.SetLightingSlot(slot, up ? (choice + 1) % (count + 1) : choice <= 0 ? count : choice - 1);
  ApplyLighting();
}

void CLightingPanel::TypeStartTime(CUIObject& box) {
  std::u16string text = BoxText(box);
  if (DropTrailingNonDigit(text)) {
    box.SetText(text.c_str());
    Refresh();
  }
  CBattleMap* map = mContext.battle.GetMap();
  // Tests what was typed, not the time Refresh may just have put in the box. Only four digits
  // reach the map; "0730x" also counts, as its last character has been taken off.
  if (text.size() != 4 || !map) return;
  map->mStartTime = static_cast<std::uint16_t>(StartTimeFromDigits(text));
  // In the editor or a preview the light is worked out for turn 0, otherwise for the current turn.
  map->UpdateTimeOfDayLighting(mContext.battle.IsPreviewOrEditor() ? 0 : mContext.battle.GetCurrentTurn());
  Refresh();
}

// Each change is stored at once, without waiting for a full entry; an emptied box stores 0.
void CLightingPanel::TypeMinutes(CUIObject& box) {
  std::u16string text = BoxText(box);
  if (DropTrailingNonDigit(text)) box.SetText(text.c_str());
  if (CBattleMap* map = mContext.battle.GetMap()) map->mMinPerTurn = static_cast<std::uint16_t>(ReadNumber(text));
  Refresh();
}

bool CLightingPanel::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  CBattleDisplay& battle = mContext.battle;
  if (is("ScenEdLightingExitButton")) {
    mContext.ui.HideScreen("ScenEdLighting");
    return true;
  }
  for (std::int32_t s = 0; s < 3; ++s) {
    if (is(kSlots[s].down) || is(kSlots[s].up)) {
      StepChoice(s, is(kSlots[s].up));
      battle.EditMode().SetEditorUnsaved(true);
      return true;
    }
  }
  if (is("ScenEdLightingWeatherDown") || is("ScenEdLightingWeatherUp")) {
    // Down is a step of EDITOR_WEATHERS - 1 = 2, so weather 0 goes to 2 without a negative
    // remainder.
    const std::int32_t step = is("ScenEdLightingWeatherUp") ? 1 : EDITOR_WEATHERS - 1;
    // A weather outside the editor's range counts as 0, so stepping starts from a valid one.
    const std::int32_t weather = battle.State().mWeather >= 0 && battle.State().mWeather < EDITOR_WEATHERS ? battle.State().mWeather : 0;
    battle.SetWeather((weather + step) % EDITOR_WEATHERS);
    Refresh();
  } else if (is("ScenEdLightingStart")) {
    TypeStartTime(control);
  } else if (is("ScenEdLightingMinutes")) {
    TypeMinutes(control);
  } else {
    return false;
  }
  battle.EditMode().SetEditorUnsaved(true);
  return true;
}
