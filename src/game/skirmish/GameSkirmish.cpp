// The game object's way into a skirmish: the set-up (ProgramSkirmishInfo) becomes the battle's
// settings, and the battle is set up on the "SKIRMISH" scenario whose script builds the map.
#include "battle/BattleDisplay.h"
#include "game/Game.h"
#include "game/battle/GameBattleSeams.h"
#include "game/GameText.h"
#include "game/campaign/PlayerScenario.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "ui/manager/UIManager.h"
#include "world/units/SideArena.h"

#include <string>

namespace {

constexpr const char* kSkirmishScenario = "SCENARIOS/SKIRMISH";
constexpr const char* kCoreSkirmish = "CORE/SCENARIOS/SKIRMISH";

}  // namespace

std::string CGame::FindSkirmishScenario() const {
  const CSkirmishInfo& info = ProgramSkirmishInfo();
  // The set-up's campaign is the one whose data paths are set; its own scenario wins.
  if (!info.UsesCoreData() && mSaveHeader.campaign[0]) {
    const std::string own = std::string(mSaveHeader.campaign) + "/" + kSkirmishScenario;
    if (KernelFileExists((own + ".RKM").c_str())) return own;
  }
  if (KernelFileExists((std::string(kCoreSkirmish) + ".RKM").c_str())) return kCoreSkirmish;
  return std::string();
}

bool CGame::LoadSkirmishBattle() {
  const std::string scenario = FindSkirmishScenario();
  if (scenario.empty()) return false;
  return LoadBattle(false, -1, scenario.c_str(), false, true, nullptr, true);
}

bool CGame::StartSkirmish() {
  if (!mBattleDisplay || FindSkirmishScenario().empty()) {
    KernelWarning("No SKIRMISH scenario for the skirmish of %s", ProgramSkirmishInfo().mCampaignEntry);
    mUI->ShowError(GameString("IDS_FAILED_GAME_LOAD"));
    return false;
  }
  // A damaged SKIRMISH map of a campaign in the player's folder keeps the player at the set-up.
  if (!AcceptPlayerScenarioMap(mUI.get(), mSaveHeader.campaign, FindSkirmishScenario() + ".RKM")) return false;
  CSkirmishInfo& info = ProgramSkirmishInfo();
  if (info.mSwapSides && gSideArena) gSideArena->SwapSides();
  mGameType = 0;
  mUI->HideScreen("Skirmish");
  return mBattleDisplay->StartSkirmish(info.MakeBattleSettings());
}

void CGame::OpenSkirmishScreen() { ProgramSkirmishInfo().OpenScreen(true); }
