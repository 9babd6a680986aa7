#pragma once
// A data root for the skirmish set-up's tests: the small terrain and a side store of the sides
// ALPHA and BRAVO, the set-up under test registered as the program's, and on demand the
// random-map tool script (its text given by the test) with the real built-ins.
#include "builtins/BattleScriptHandler.h"
#include "game/skirmish/SkirmishInfo.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "support/TestPaths.h"
#include "world/WorldFixtures.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skirmishtest {

class SkirmishFixture : public ::testing::Test {
 protected:
  SkirmishFixture()
      : root(worldtest::MakeSquadFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(), Squads())),
        folder(root) {
    worldtest::LoadTerrainText(worldtest::kSmallTerrain);
    arena = std::make_unique<CSideArena>(nullptr);
    previous = gSkirmishInfo;
    previousSetup = gSkirmishSetup;
    gSkirmishInfo = &info;
    gSkirmishSetup = &info;
  }
  ~SkirmishFixture() override {
    info.SetScriptHost(nullptr, nullptr);
    gSkirmishInfo = previous;
    gSkirmishSetup = previousSetup;
  }

  static std::string Squads() {
    return std::string("squads\nType,Name,ID,MadeBy,Cost,") + worldtest::kRequiredColumns + "\nFOOT,R,1,ALPHA,10," +
           worldtest::kRequiredValues + "\n";
  }

  void Write(const std::string& path, const std::string& text) { testsupport::WriteFileBytes(root + "/" + path, text); }

  // The random-map tool script with this text, reached through the set-up's own hooks.
  void UseRandomMapScript(const std::string& text) {
    info.SetScriptHost(nullptr, nullptr);
    scripts.PurgeUnusedScripts();
    Write(SKIRMISH_RANDOM_MAP_SCRIPT, text);
    if (!handler) handler = std::make_unique<CBattleScriptHandler>((testsupport::SourceDir() + "/data/DATA/BUILTINS.TXT").c_str());
    info.SetScriptHost(&scripts, handler.get());
  }
  std::int32_t ScriptGlobal(const char* name) {
    CScriptInstance* script = info.GetRandomMapScript();
    return script ? script->GetGlobals().GetGlobal(name) : -12345;
  }

  std::string root;
  testsupport::ScopedWorkingFolder folder;
  std::unique_ptr<CSideArena> arena;
  CScriptManager scripts;
  std::unique_ptr<CBattleScriptHandler> handler;
  // The skirmish settings at their defaults, whatever another test left.
  worldtest::ScopedTweak minYear{TWEAK_SKIRMISH_MIN_YEAR, 41};
  worldtest::ScopedTweak maxYear{TWEAK_SKIRMISH_MAX_YEAR, 45};
  worldtest::ScopedTweak defaultYear{TWEAK_SKIRMISH_DEFAULT_YEAR, 44};
  worldtest::ScopedTweak defaultTurns{TWEAK_SKIRMISH_DEFAULT_TURNS, 16};
  CSkirmishInfo info;
  CSkirmishInfo* previous = nullptr;
  CSkirmishSetup* previousSetup = nullptr;
};

}  // namespace skirmishtest
