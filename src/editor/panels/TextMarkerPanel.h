#pragma once
// The text marker tool's panel "ScenEdText": the scenario's markers (battle texts with ids
// from 1000), the current one's string, font and colour, and its placing on the map.
#include "editor/panels/EditorPanelContext.h"

#include <cstdint>
#include <string>
#include <vector>

struct CUIEvent;
class CUIObject;
struct TBattleText;

// The colours the palette buttons step through.
inline constexpr std::uint32_t MARKER_PALETTE[] = {0xFFFEE37Cu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
inline constexpr std::uint32_t MARKER_NEW_COLOUR = MARKER_PALETTE[0];
// The longest marker text, in UTF-16 units.
inline constexpr std::size_t MARKER_TEXT_MAX = 127;

class CTextMarkerPanel {
 public:
  explicit CTextMarkerPanel(TEditorPanelContext& context) : mContext(context) {}

  // Shows the panel; with lists its two lists are filled again (and a marker made current,
  // a new one when the scenario has none), else only the current row's text is renewed.
  void Refresh(bool withLists);
  // Every event of the panel is its own: true.
  bool OnCommand(const CUIEvent& event, CUIObject& control);
  // A move in progress ends: the marker takes the move position.
  void EndMove();

  // The current marker, null when there is none.
  TBattleText* Current();
  std::int32_t GetCurrentId() const { return mCurrent; }
  // While the marker is placed, the map's clicks move this position.
  bool IsMoving() const { return mMoving != 0; }
  void SetMovePosition(const float (&position)[3]);
  const float (&GetMovePosition() const)[3] { return mMovePosition; }

  // The saved strings of markers deleted since the scenario was last saved: those that the
  // scenario saved as `mapPath` (the file they were deleted from) no longer uses. A string
  // kept in the campaign's table is still that file's until it is saved again.
  std::vector<std::string> TextsToRemoveOnSave(const std::string& mapPath) const;
  // The scenario was saved, or another one is set up: the deleted strings are settled.
  void ForgetRemovedTexts() { mRemovedTexts.clear(); }

 private:
  // The first editor marker becomes current, a new one when there is none.
  void MakeFirstCurrent();
  // A new empty marker, current; nothing when the text manager is full.
  void NewMarker();
  void SetText(TBattleText& marker, CUIObject& box);
  void SetColourText(TBattleText& marker, CUIObject& box);
  void StepPalette(TBattleText& marker, bool back);
  void StepFont(TBattleText& marker, bool back);
  void TakeListedString(TBattleText& marker, CUIObject& control);
  void FillLists(TBattleText& marker);
  void FillMarker(TBattleText& marker);
  // Removes the marker's own string, when its tag is one the editor made.
  void RemoveOwnString(const TBattleText& marker);

  TEditorPanelContext& mContext;
  std::int32_t mCurrent = -1;   // the current marker's id (entries move as others go)
  std::uint8_t mMoving = 0;
  float mMovePosition[3] = {};
  // A deleted marker's string that a saved table holds, and the scenario file it was in.
  struct TRemovedText {
    std::string tag;
    std::string scenarioPath;
  };
  std::vector<TRemovedText> mRemovedTexts;
};
