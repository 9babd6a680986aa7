#pragma once
// The battle screen's tooltip: one text built every frame from the tile under the pointer -
// the unit on it, its terrain, the script's lines, coordinates and the order text - shown
// through the battle screen's tooltip layer 0 next to the pointer. The HELPERS.BSF FUNCTIONs
// write their lines into the built-in handler's first UI string.
#include "battleview/frame/BattleFrame.h"
#include "kernel/text/KernelString.h"

#include <cstdint>
#include <string>

class CBattleDisplay;
class CUnit;
class CUITooltipRegions;
struct TScriptNamedValue;

// What the tooltip reads beside the battle screen's state.
struct TBattleTooltipInput {
  std::int32_t pointerX = 0;        // the mouse pointer in pixels
  std::int32_t pointerY = 0;
  std::int32_t screenWidth = 1024;  // pixels
  std::int32_t screenHeight = 768;
  bool overMinimap = false;
  bool movieCapture = false;        // the game records a movie (the ForceMovie setting)
  bool debugMode = false;
  bool shift = false;
  bool multiplayer = false;
  bool showTileCoordinates = false;
  // The height of the order buttons' bar in 768ths of the screen.
  std::int32_t unitButtonHeight = 0;
};

class CBattleTooltip {
 public:
  explicit CBattleTooltip(CBattleDisplay& battle);
  ~CBattleTooltip();
  CBattleTooltip(const CBattleTooltip&) = delete;
  CBattleTooltip& operator=(const CBattleTooltip&) = delete;

  // The text the tooltip FUNCTIONs write (the built-in handler's first UI string); without one
  // every FUNCTION's text counts as empty.
  void SetScriptString(CKString* text) { mScriptString = text; }
  // The UI's tooltip regions, tested before the map; none when null.
  void SetRegions(const CUITooltipRegions* regions) { mRegions = regions; }
  // The font a tooltip taller than half the screen takes.
  void SetSmallFont(std::int32_t font) { mSmallFont = font; }

  // Builds the frame's tooltip and hands it to the battle screen's layer 0.
  void Compose(const TBattleFrameState& state, const TBattleTooltipInput& input);
  // The text of the last frame, shown or not.
  const std::u16string& GetLastTooltip() const { return mLastTooltip; }

 private:
  void AddUnit(std::u16string& text, const TBattleFrameState& state, const TBattleTooltipInput& input);
  void AddTerrain(std::u16string& text, const TBattleFrameState& state);
  void AddCoordinates(std::u16string& text, const TBattleFrameState& state, const TBattleTooltipInput& input);
  void AddDebugUnit(std::u16string& text, const CUnit& unit);
  void AddOrderText(std::u16string& text);
  void Place(const std::u16string& text, const TBattleFrameState& state, const TBattleTooltipInput& input);
  // Calls a HELPERS.BSF FUNCTION on an emptied script string; its result.
  std::int32_t CallHelper(const char* function, const TScriptNamedValue* values);
  std::u16string ScriptText() const;

  CBattleDisplay& mBattle;
  CKString* mScriptString = nullptr;
  const CUITooltipRegions* mRegions = nullptr;
  std::int32_t mSmallFont = 0;
  std::u16string mLastTooltip;
  // TERRAINSTRING reaches the script as a handle of this buffer.
  char mTerrainTag[64] = {};
  std::uint32_t mTerrainTagHandle = 0;
};
