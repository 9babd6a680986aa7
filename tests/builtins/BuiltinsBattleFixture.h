#pragma once
// A battle screen over the real built-in handler, with recording seams: the built-ins that
// reach the battle (turns, the synchronised generator, units, sides, drawing) are tested here.
#include "BuiltinsTestSupport.h"

#include "battle/BattleFixture.h"

#include <memory>

namespace builtinstest {

class BuiltinsBattleTest : public battletest::BattleFixture, public CBuiltinCalls {
 protected:
  BuiltinsBattleTest() : BattleFixture(std::make_unique<CBattleScriptHandler>(TableFile().c_str())) {}
  CBattleScriptHandler& Handler() override { return static_cast<CBattleScriptHandler&>(*battle->GetBuiltinHandler()); }
};

}  // namespace builtinstest
