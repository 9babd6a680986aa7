#pragma once
// A skirmish of data/ set up as the headless runner and the game set it up: the settings keys
// read with the core army lists and the random-map tool at hand, the SKIRMISH scenario's
// builder run on the new map, the cards' values the game's. The working folder comes back when the field goes.
#include "headless/DataRoot.h"
#include "support/WorkingFolder.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessCardValues.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/SkirmishSettings.h"
#include "game/skirmish/SkirmishInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace contenttest {

// The settings keys of a skirmish on the core data; `extra` adds or overrides keys.
inline std::string SkirmishKeys(std::int32_t mapSize, const char* style, std::int32_t mapType, std::int32_t forceSize,
                                std::int32_t forceSelect, const std::string& extra = std::string()) {
  return "{\"skType\":" + std::to_string(mapType) + ",\"skMSz\":" + std::to_string(mapSize) + ",\"skSt\":\"" + style +
         "\",\"skScen\":0,\"skFSz\":" + std::to_string(forceSize) + ",\"skFSel\":" + std::to_string(forceSelect) +
         ",\"skDate\":746,\"skTLim\":12,\"skRein\":false,\"skSwap\":false,\"skCTyp\":0,\"skCamp\":\"||SKIRMISH\"" + extra +
         "}";
}

class CSkirmishField {
 public:
  explicit CSkirmishField(std::uint32_t seed = 7) : mFolder(headlesstest::DataRoot()) {
    UseGameCardValues();
    THeadlessOptions options;
    options.dataFolder = headlesstest::DataRoot();
    options.campaign = "CORE";
    options.scenario = "SKIRMISH";
    options.seed = seed;
    options.aiSides = 3;
    std::string error;
    EXPECT_TRUE(mSession.Set(options, error)) << error;
    Info().SetScriptHost(&mSession.Scripts(), mSession.Battle().GetBuiltinHandler());
    Info().LoadArmyList(nullptr, false);
  }
  ~CSkirmishField() {
    Info().SetScriptHost(nullptr, nullptr);
    Info().SetDefaults();
  }
  CSkirmishField(const CSkirmishField&) = delete;
  CSkirmishField& operator=(const CSkirmishField&) = delete;

  static CSkirmishInfo& Info() { return ProgramSkirmishInfo(); }
  CHeadlessBattle& Session() { return mSession; }
  CBattleDisplay& Battle() { return mSession.Battle(); }

  // The settings the keys give once the tool's hooks have run.
  TSkirmishSettings Settings(const std::string& keys) {
    EXPECT_TRUE(Info().ReadSettingsText(keys.data(), keys.size())) << keys;
    return Info().MakeBattleSettings();
  }
  // The map built, the force selection open.
  bool Build(const std::string& keys) { return mSession.StartSkirmish(Settings(keys)); }
  // The map built and the battle begun with the forces the builder fixed.
  void Begin(const std::string& keys) { mSession.BeginSkirmish(Settings(keys)); }

 private:
  testsupport::ScopedWorkingFolder mFolder;
  CHeadlessBattle mSession;
};

}  // namespace contenttest
