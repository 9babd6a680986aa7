#pragma once
// The interface-wide values of "SYSTEM/UIDEFAULTS.TXT": message colours (ARGB) and where the
// scenario briefing stands, in 1024 x 768 units.
#include <cstdint>

inline constexpr const char* UI_DEFAULTS_FILE = "SYSTEM/UIDEFAULTS.TXT";
inline constexpr uint32_t UI_DEFAULT_TOOLTIP_COLOUR = 0xFFDDEE99;

struct TUIDefaults {
  uint32_t battleMessageColour = 0xFFFFFFFF;  // BATTLEMESSAGECOLOUR
  uint32_t deployMessageColour = 0xFFFFFFFF;  // DEPLOYMESSAGECOLOUR
  uint32_t uiMessageColour = 0xFFFFFFFF;      // UIMESSAGECOLOUR
  int32_t scenarioTitleX = 400;               // SCENTITLEX
  int32_t scenarioTitleY = 70;                // SCENTITLEY
  int32_t scenarioStartX = 70;                // SCENSTARTX: the description's left edge
  int32_t scenarioEndX = 650;                 // SCENENDX
  int32_t scenarioStartY = 140;               // SCENSTARTY
  int32_t scenarioEndY = 575;                 // SCENENDY
  uint32_t scenarioColour = 0xFF000000;       // SCENCOLOUR
};
