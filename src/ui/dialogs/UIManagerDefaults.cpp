/*
 * Fills the manager's message colours and briefing layout from the defaults file. Every value is
 * first reset to its built-in one, so a second load does not keep what an earlier one had set.
 */
#include "ui/dialogs/UIDefaults.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "ui/manager/UIManager.h"

void CUIManager::LoadUIDefaults() {
  mDefaultTextColour = UI_DEFAULT_TOOLTIP_COLOUR;
  mDefaults = TUIDefaults{};
  CParserFile file(UI_DEFAULTS_FILE, false);
  // The keys stand in the first chunk, or before any chunk in a file that has none.
  CParserChunk* chunk = file.GetChunkCount() > 0 ? file.GetChunk(0) : file.GetDefaultChunk();
  // The tooltip colour lives outside TUIDefaults, which is why it has its own reset above. Colours
  // are read as hexadecimal, positions as plain values.
  chunk->GetHex("TOOLTIPCOLOUR", mDefaultTextColour);
  chunk->GetHex("BATTLEMESSAGECOLOUR", mDefaults.battleMessageColour);
  chunk->GetHex("DEPLOYMESSAGECOLOUR", mDefaults.deployMessageColour);
  chunk->GetHex("UIMESSAGECOLOUR", mDefaults.uiMessageColour);
  chunk->GetValue("SCENTITLEX", mDefaults.scenarioTitleX);
  chunk->GetValue("SCENTITLEY", mDefaults.scenarioTitleY);
  chunk->GetValue("SCENSTARTX", mDefaults.scenarioStartX);
  chunk->GetValue("SCENENDX", mDefaults.scenarioEndX);
  chunk->GetValue("SCENSTARTY", mDefaults.scenarioStartY);
  chunk->GetValue("SCENENDY", mDefaults.scenarioEndY);
  chunk->GetHex("SCENCOLOUR", mDefaults.scenarioColour);
}
