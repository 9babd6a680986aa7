/*
 * Writes a save or turn body section by section, and reads back the values that decide whether one
 * may be started. Reading fills only this object's own fields and checks them there, so a caller
 * can turn a file down before it touches the running game. The campaign's and the battle's
 * contents stay in the parsed file for their own readers, which work on the same parser object
 * afterwards.
 */
#include "game/saves/SavedGame.h"

#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "game/campaign/Campaign.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/OsFolders.h"

#include <cstring>

namespace {

// "CAMPAIGNS/<name>" or "MULTIPLAYER/<name>" with one plain name.
bool IsPlainCampaignFolder(const char* path) {
  for (const char* root : {"CAMPAIGNS/", "MULTIPLAYER/"}) {
    if (!KernelHasPrefix(path, root)) continue;
    // The rest after the root must be a single name: "CAMPAIGNS/A" passes this test,
    // "CAMPAIGNS/A/B" fails on its second slash.
    const char* name = path + std::strlen(root);
    return std::strchr(name, '/') == nullptr && IsSafeFolderName(name);
  }
  return false;
}

}  // namespace

bool IsSavedCampaignPathSafe(const char* path) {
  if (!path || !*path) return false;
  if (std::strcmp(path, SAVE_SKIRMISH_CAMPAIGN) == 0) return true;
  if (IsPlainCampaignFolder(path)) return true;
  // The header's reader has already turned "::" into the full Documents path, so a campaign in the
  // user folder arrives here absolute. The closing slash keeps a sibling folder whose name merely
  // begins the same from matching.
  const std::string userFiles = OsDocumentsFolder() + "/" + UserFilesFolder() + "/";
  return KernelHasPrefix(path, userFiles.c_str()) && IsPlainCampaignFolder(path + userFiles.size());
}

bool CSavedGame::Write(std::FILE* file, int32_t type, const CCampaign* campaign, int32_t progress,
                       const TSaveHeader& header, CBattleDisplay* battle, bool skirmish) {
  WriteTagInt(file, "TYPE", type);
  const char* carried = campaign && campaign->CarriesOver() ? campaign->GetScenarioName(progress) : nullptr;
  if (carried && carried[0]) WriteTagString(file, "CARRYMISSION", carried);
  header.Write(file);
  if (campaign) {
    campaign->WriteSave(file);
  } else {
    std::fprintf(file, "\n[CAMPAIGN]\n");
  }
  const bool battleWritten = !battle || battle->SaveGame().SaveBattle(file, skirmish) != 0;
  // The stream's error flag stays set once a write fails, so this one test also covers the earlier
  // tags, whose results are not looked at.
  return battleWritten && std::ferror(file) == 0;
}

bool CSavedGame::Read(CParserFile& file) {
  CParserChunk* global = file.GetDefaultChunk();
  type = 0;
  if (global) global->GetValue("TYPE", type);
  if (type < 0 || type > SAVE_GAME_TYPE_MAX) {
    KernelWarning("The saved game has an unknown game type %d", type);
    return false;
  }
  if (!header.Read(file)) {
    KernelWarning("Missing Campaign String...");
    return false;
  }
  skirmish = file.FindChunk("SKIRMISH") != nullptr;
  // A skirmish needs no campaign folder; anything named must still be one of ours.
  if ((header.campaign[0] || !skirmish) && !IsSavedCampaignPathSafe(header.campaign)) {
    KernelWarning("The saved game names a campaign folder it may not use: %s", header.campaign);
    return false;
  }
  const char* text = nullptr;
  hasCarryMission = global && global->GetString("CARRYMISSION", text);
  carryMission = hasCarryMission ? text : "";
  CParserChunk* battle = file.FindChunk("BATTLE");
  hasBattle = battle != nullptr;
  // Cleared first, so an object read twice does not keep the earlier file's scenario when this one
  // has no battle.
  scenario.clear();
  if (battle && battle->GetString("SCE", text)) scenario = text;
  // The battle's reader takes the chunk whole.
  if (battle) battle->ClearReadFlags();
  if ((hasCarryMission && !IsSafeFolderName(carryMission.c_str())) ||
      (hasBattle && !IsSafeFolderName(scenario.c_str()))) {
    KernelWarning("The saved game names a scenario it may not use");
    return false;
  }
  return !file.HasError();
}
