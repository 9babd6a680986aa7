#pragma once
// The battle's units as the editor's paste makes them: each pasted unit is made by the
// battle's one creation routine, on a free tile of the map or loaded into the pasted unit that
// carries it, while its side has room.
#include "world/map/Clipboard.h"

class CBattleDisplay;

class CEditorPasteUnits final : public CMapUnitCreator {
 public:
  explicit CEditorPasteUnits(CBattleDisplay& battle) : mBattle(battle) {}

  std::uint32_t GetUnitCount(std::uint32_t side) const override;
  CUnit* CreateUnit(std::uint32_t side, std::uint32_t squadTemplate, std::int32_t x, std::int32_t y,
                    std::int32_t heading, std::int32_t startState, std::int32_t team, CUnit* carrier) override;
  const CSide* GetSides() const override;

 private:
  CBattleDisplay& mBattle;
};
