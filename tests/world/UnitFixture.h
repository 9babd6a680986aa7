#pragma once
// A small battle for unit and route tests: the small terrain table, two squad templates
// (WALKER on foot, TANK on wheels, blocking, with a death twist), a 40 x 40 map of open
// ground, the combat object with its route grid, the two sides, a stand-in for the battle
// screen and unit scripts compiled from text whose built-ins record their calls.
#include "world/WorldFixtures.h"

#include "script/CScript.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptInstance.h"
#include "world/units/Unit.h"
#include "world/units/UnitBattle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace worldtest {

// Built-ins of the test scripts: Record(v...) logs its values and returns 0; Answer()
// returns `answer`.
class CRecordingHandler : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t index, const std::int32_t* values, std::int32_t count,
                            CScriptInstance*) override {
    if (index == 0) {
      calls.emplace_back(values, values + count);
      return 0;
    }
    return answer;
  }
  std::int32_t FindFunction(const char* name, std::int32_t& minParams, std::int32_t& maxParams) override {
    if (std::strcmp(name, "Record") == 0) {
      minParams = 0;
      maxParams = 12;
      return 0;
    }
    if (std::strcmp(name, "Answer") == 0) {
      minParams = maxParams = 0;
      return 1;
    }
    return -1;
  }

  std::vector<std::vector<std::int32_t>> calls;
  std::int32_t answer = 0;
};

class CFakeBattle : public CUnitBattle {
 public:
  CScriptTrace* GetSyncTrace() override { return nullptr; }
  std::uint32_t GetTurnTick() const override { return tick; }
  CScriptInstance* GetCampaignScript() override { return campaign; }
  void RemoveUnitReference(CUnit& unit) override { released.push_back(unit.GetId()); }

  std::uint32_t tick = 0;
  CScriptInstance* campaign = nullptr;
  std::vector<std::int32_t> released;
};

// An animation record of a unit file: the situation byte holds TERRAINANIMS in the high
// nibble and USERANIMS in the low one (0x11 when neither is given).
inline TAnimRecord Anim(const char* name, std::uint16_t frames, std::uint8_t situation = 0x11) {
  TAnimRecord anim{};
  std::snprintf(anim.name, sizeof anim.name, "%s", name);
  anim.frameCount = frames;
  anim.situation = situation;
  if (std::strncmp(name, "MOVE", 4) == 0) anim.flags |= ANIM_FLAG_MOVE;
  if (std::strncmp(name, "DIE", 3) == 0) anim.flags |= ANIM_FLAG_DIE;
  return anim;
}

class UnitFixture : public ::testing::Test, protected TBattleWorld {
 protected:
  void SetUp() override {
    BuildBattle("units", std::string("squads\nType,Name,ID,MadeBy,DeathAngle,") + kRequiredColumns + "\n" +
                             // Speed,LOS,CoverLOS,AP,ViewFlags,MoveCost,IconSize,IconHeight,ManCount,
                             // Blocking,FireDirectionOffset,TurnRate,SeasonalMultiplier
                             "FOOT,WALKER,1,ALPHA,0,400,300,50,20,1,1,100,100,4,0,0,200,150\n"
                             "WHEELS,TANK,2,BRAVO,30,400,300,50,20,1,2,100,100,1,1,180,200,100\n");
    context.context.battle = &battle;
  }

  // Gives a template an animation table, with each record's family byte filled in.
  void SetAnims(std::uint32_t squad, std::vector<TAnimRecord> anims) {
    CSquadTemplate& t = arena->GetSquadTemplate(squad);
    for (TAnimRecord& a : anims) {
      std::size_t length = std::strlen(a.name) - 2;
      for (const TAnimRecord& b : anims) {
        if (std::strncmp(a.name, b.name, length) == 0) a.family |= b.situation;
      }
    }
    t.mAnims = std::make_unique<TAnimRecord[]>(anims.size());
    std::copy(anims.begin(), anims.end(), t.mAnims.get());
    t.mAnimCount = static_cast<std::uint8_t>(anims.size());
  }

  // A unit of `men` men standing on (x, y), with its template's attribute values.
  CUnit& Make(int side, int index, int x, int y, std::uint32_t men, std::uint32_t squad = 0) {
    CSide& s = sides[side];
    if (s.mUnitCount <= static_cast<std::uint32_t>(index)) s.mUnitCount = static_cast<std::uint32_t>(index) + 1;
    CUnit& unit = s.mUnits[index];
    unit.mSide = side;
    unit.mIndex = index;
    unit.mSquadTemplate = squad;
    std::memcpy(unit.mAttribs, arena->GetSquadTemplate(squad).mAttribs, sizeof unit.mAttribs);
    unit.mManCount = men;
    unit.SetTile(x, y);
    return unit;
  }

  // A unit script compiled from text.
  CScriptInstance* Script(const std::string& text) {
    scripts.push_back(std::make_unique<CCScript>("UNIT.BSF", text, &handler, nullptr));
    instances.push_back(std::make_unique<CScriptInstance>(scripts.back().get(), 4096 + instances.size()));
    return instances.back().get();
  }

  CFakeBattle battle;
  CRecordingHandler handler;
  std::vector<std::unique_ptr<CCScript>> scripts;
  std::vector<std::unique_ptr<CScriptInstance>> instances;
};

}  // namespace worldtest
