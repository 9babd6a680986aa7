#pragma once
// What the editor's panels keep between refreshes, beside the battle screen's editor state.
#include "battle/seams/EditorPanels.h"

#include <cstdint>

struct TEditorPanelState {
  // The co-op team (0 or 1) the co-op panel edits; the same value is the AI team (0 to 7) of
  // the AI data panel.
  std::int32_t team = 0;
  // The team panel open in the side's place, whose team map clicks give (EEditorTeamPanel).
  std::uint8_t sidePanelShown = 0;
  // The AI point (0 to 23) the AI data panel places.
  std::int32_t aiPoint = 0;
  // The terrain style the map-wide panel converts to (an index of the tile sets' styles).
  std::uint32_t chosenStyle = 0;
  // Set while the copy panel may not copy; its exit button clears it.
  std::uint8_t copyBusy = 0;
};
