#pragma once
// Shared set-up of the world tests: a terrain table parsed from text, a folder of data files
// to run in, the real data folder, and a small battle for route and unit tests.
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "support/ScopedBattleContext.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "world/map/BattleMap.h"
#include "world/combat/Combat.h"
#include "data/LightingSettings.h"
#include "world/map/MapHost.h"
#include "world/units/Side.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace worldtest {

// A small terrain table: squad types FOOT and WHEELS; OPEN, WOODS (seasonal), WATER and WRECK.
inline const char* kSmallTerrain =
    "TYPE FOOT\nTYPE WHEELS\n"
    "[OPEN]\nFOOT 4\nWHEELS 2\nCOVERVALUE0 100\n"
    "[WOODS]\nFOOT 6\nWHEELS 20\nSEASONAL TRUE\nCOVERFLAGS 1\n"
    "[WATER]\nFOOT 9998\nWHEELS 9998\n"
    "[WRECK]\nFOOT 8\nWHEELS 10\n";

inline void LoadTerrainText(const std::string& text) {
  CParserFile file(text.data(), text.size(), true, nullptr);
  LoadTerrainTypes(file);
}

// Runs the test in a folder (the data root) and goes back afterwards.
using ScopedFolder = testsupport::ScopedWorkingFolder;

// A setting changed for one test.
class ScopedTweak {
 public:
  ScopedTweak(ETweakKey key, std::int32_t value) : mKey(key), mOld(gTweak[key]) { gTweak.Set(key, value); }
  ~ScopedTweak() { gTweak.Set(mKey, mOld); }

 private:
  ETweakKey mKey;
  std::int32_t mOld;
};

// A battle as the map sees it, with every answer settable; installed for its lifetime.
class FakeMapHost : public CMapHost {
 public:
  FakeMapHost() { mContext.context.mapHost = this; }
  FakeMapHost(const FakeMapHost&) = delete;
  FakeMapHost& operator=(const FakeMapHost&) = delete;

  bool IsPreviewOrEditor() const override { return previewOrEditor; }
  std::int32_t GetCurrentTurn() const override { return turn; }
  float GetLightRotation() const override { return lightRotation; }
  const char* GetCampaignFolder() const override { return campaign.c_str(); }
  const char* GetScenarioName() const override { return scenario.c_str(); }
  bool IsSkirmishMap() const override { return skirmish; }
  void ApplySceneLights(const CLightingSettings& lighting) override {
    ++sceneLights;
    sceneLightsLoaded = lighting.loaded != 0;
  }
  void SetFillColour(std::uint32_t rgb) override { fillColour = rgb; }
  std::int32_t GetRain() const override { return rain; }
  void SetRain(std::int32_t value) override { rain = value; }
  CBattleTextManager* GetTextManager() override { return texts; }
  std::int32_t GetEditorRotation() const override { return editorRotation; }
  void RefreshMapDisplay() override { ++displayRefreshes; }

  bool previewOrEditor = false;
  std::int32_t turn = 0;
  float lightRotation = 0.0f;
  std::string campaign;
  std::string scenario;
  bool skirmish = false;
  std::int32_t sceneLights = 0;
  bool sceneLightsLoaded = false;
  std::uint32_t fillColour = 0;
  std::int32_t rain = 0;
  CBattleTextManager* texts = nullptr;
  std::int32_t editorRotation = 0;
  std::int32_t displayRefreshes = 0;

 private:
  ScopedBattleContext mContext;
};

// The synchronised generator's first seed in tests that need a combat object.
inline constexpr std::uint32_t kTestSeed = 12345;

inline std::string RealDataFolder() { return testsupport::SourceDir() + "/data"; }

// Columns every squad file must have, and a line of values for them.
inline const char* kRequiredColumns =
    "Speed,LOS,CoverLOS,AP,ViewFlags,MoveCost,IconSize,IconHeight,ManCount,Blocking,FireDirectionOffset,TurnRate,"
    "SeasonalMultiplier";
inline const char* kRequiredValues = "400,300,50,20,1,1,100,100,8,0,0,200,150";

// A data root with SIDES.TXT (ALPHA, BRAVO) and the given squad file, for the small terrain.
inline std::string MakeSquadFolder(const std::string& name, const std::string& squads) {
  std::string root = testsupport::MakeTempDir(name);
  testsupport::WriteFileBytes(root + "/DATA/SIDES.TXT", "[alpha]\nUICOLOUR FF4060A0\nNATION 0\n[BRAVO]\nNATION 1\n");
  testsupport::WriteFileBytes(root + "/DATA/SQUADS.CSV", squads);
  return root;
}

// The objects of a battle for route and unit tests: the small terrain, a side arena read from
// the given squad file, a 40 x 40 map of open ground, and the combat object over it, installed
// in a battle context of their own.
struct TBattleWorld {
  void BuildBattle(const std::string& folderName, const std::string& squads) {
    LoadTerrainText(kSmallTerrain);
    {
      ScopedFolder folder(MakeSquadFolder(folderName, squads));
      arena = std::make_unique<CSideArena>(nullptr);
    }
    ASSERT_TRUE(map.ResizeMap(40, 40, 0, 0, nullptr, false, 0));
    combat = std::make_unique<CCombat>(kTestSeed);
    context.context.map = &map;
    context.context.combat = combat.get();
    combat->InitRouteGrid(&map);
  }

  std::unique_ptr<CSideArena> arena;
  CBattleMap map;
  std::unique_ptr<CCombat> combat;
  CSide sides[2];
  ScopedBattleContext context;
};

}  // namespace worldtest
