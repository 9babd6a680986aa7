#include "game/campaign/PlayerScenario.h"

#include "data/CampaignAccess.h"
#include "game/campaign/Campaign.h"
#include "game/GameText.h"
#include "kernel/diagnostics/KernelReport.h"
#include "ui/manager/UIManager.h"
#include "world/BattleContext.h"
#include "world/map/BattleMap.h"

#include <memory>

bool AcceptPlayerScenarioMap(CUIManager* ui, const char* campaign, const std::string& mapPath) {
  if (!IsUserFolderPath(mapPath.c_str())) return true;
  // Read as no battle's map: the rain, texts and plug-in chunks a map file hands its host stay
  // out of the battle on screen, which a refusal leaves as it was.
  struct TNoBattle {
    BattleContext* previous = InstalledBattleContext();
    BattleContext none;
    TNoBattle() { InstallBattleContext(&none); }
    ~TNoBattle() { InstallBattleContext(previous); }
  } noBattle;
  CCampaignAccess archive(campaign);
  std::string reason;
  if (std::make_unique<CBattleMap>()->LoadUntrustedMapFile(mapPath.c_str(), &archive, reason)) return true;
  KernelWarning("The scenario %s is refused: %s", mapPath.c_str(), reason.c_str());
  // The box names the file as the campaign does, not by the player's whole folder.
  const size_t slash = mapPath.find_last_of('/');
  for (size_t at; slash != std::string::npos && (at = reason.find(mapPath)) != std::string::npos;)
    reason.replace(at, mapPath.size(), mapPath.substr(slash + 1));
  if (ui) ui->ShowError(StringWith("IDS_SCENARIO_REFUSED", ("\n" + reason).c_str()).c_str());
  return false;
}
