#pragma once
// A battle of two sides on a 64 x 64 map of open ground (the playable area is 16..47), with the
// visual queues made and the log captured: units are placed by hand, each side's sight set or
// read directly, and scripts log through Log("name", v...).
#include "battle/BattleFixture.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battletest {

// The log lines (debug prints and warnings) while it lives.
class CLogLines {
 public:
  CLogLines() {
    sCurrent = this;
    KernelSetLogHook(&Record);
  }
  ~CLogLines() {
    KernelSetLogHook(nullptr);
    sCurrent = nullptr;
  }
  CLogLines(const CLogLines&) = delete;
  CLogLines& operator=(const CLogLines&) = delete;
  // The lines that begin with the prefix, emptied by reading.
  std::vector<std::string> Take(const std::string& prefix) {
    std::vector<std::string> out, rest;
    for (const std::string& line : lines) (line.rfind(prefix, 0) == 0 ? out : rest).push_back(line);
    lines = rest;
    return out;
  }
  std::vector<std::string> lines;

 private:
  static void Record(const char* text) { sCurrent->lines.emplace_back(text); }
  static inline CLogLines* sCurrent = nullptr;
};

class FlowFixture : public BattleFixture {
 protected:
  void SetUp() override {
    BuildArena();
    BuildBattle(64, 64);
    battle->Viz().CreateVizQueues();
    battle->GetCombat()->mLosRequest = 0;
  }

  // Unit `index` of the side on (x, y) (the fixture puts it on the map), seeing `los` tenths of a tile.
  CUnit& Place(std::uint32_t side, std::uint32_t index, std::int32_t x, std::int32_t y, std::int32_t los = 300) {
    CUnit& unit = Unit(side, index, 0, x, y);
    unit.SetSquadDef(esaLOS, los);
    return unit;
  }
  // A unit script from text, an instance of its own per unit.
  CScriptInstance* UnitScript(CUnit& unit, const std::string& text) {
    unit.mScript = Script("UNIT" + std::to_string(unit.GetId()) + ".BSF", text, 0x5000 + static_cast<std::uint32_t>(unit.GetId()));
    return unit.mScript;
  }
  std::uint32_t Sight(std::int32_t side, std::int32_t x, std::int32_t y) {
    return (battle->GetMap()->GetTile(x, y).sight >> (8 * side)) & 0xFF;
  }
  void SetSight(std::int32_t side, std::int32_t x, std::int32_t y, std::uint32_t value) {
    MapTile& tile = battle->GetMap()->GetTile(x, y);
    tile.sight = (tile.sight & ~(0xFFu << (8 * side))) | (value << (8 * side));
  }
  // Gives the unit a route of `steps` tiles along +x.
  void GiveRoute(CUnit& unit, std::int32_t steps) {
    std::vector<TRouteStep> route;
    for (std::int32_t i = 0; i < steps; ++i) route.push_back({unit.mTileX + 1 + i, unit.mTileY, 5, static_cast<std::uint32_t>(5 * (i + 1))});
    unit.SetRoute(route.data(), static_cast<std::uint32_t>(route.size()));
  }
  // A step that holds queue 0 until it is finished.
  void HoldQueue0() { battle->Viz().GetVizQueue(0)->AddDelay(1000); }
  std::vector<std::string>& Log() { return handler->log; }

  CLogLines logLines;
};

}  // namespace battletest
