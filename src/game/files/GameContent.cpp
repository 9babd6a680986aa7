// The game object's two small persistent records of the front end, the downloadable content
// list with its new-content announcement and the loaded campaign's progress, and two small
// operations of the campaign screens: the list of campaign folders and the copy choice's label.
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "game/campaign/CampaignProgress.h"
#include "game/Game.h"
#include "game/GameText.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelWideText.h"
#include "platform/os/OsFiles.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <string>

namespace {

bool DebugModeOn() { return gTweak[TWEAK_DEBUG_MODE] != 0; }

}  // namespace

void CGame::OnMainCatalogueReceived(const HTTPResult& result) {
  // A failed request or a damaged list leaves the catalogue, the announcement and LAST.TXT
  // as they were.
  if (!result.Succeeded() || result.body.empty()) return;
  bool hasNew = false;
  if (!mCatalogue.ReadMain(result.body, DebugModeOn(), hasNew)) return;
  mPulseNewContent = hasNew;
  if (hasNew) AnnounceNewContent();
}

bool CGame::OnExtraCatalogueReceived(const HTTPResult& result) {
  if (!result.Succeeded() || result.body.empty()) return false;
  return mCatalogue.ReadExtra(result.body, DebugModeOn());
}

void CGame::AnnounceNewContent() {
  CUIObject* button = mUI->FindObject("MainCampaign");
  if (!button) return;
  button->SetTooltipText(GameString("IDS_TT_NEW_CONTENT"), 0);
  if (auto* look = dynamic_cast<CUIButton*>(button)) look->mSelected = true;
  // The tooltip stands left of the pointer, clear of the pulsing button.
  button->mTooltipOffsetX = -100 * mUI->GetScreenWidth() / 1024;
  button->mTooltipOffsetY = 6 * mUI->GetScreenHeight() / 768;
}

std::string CGame::GetProgressFileName(const char* folder) { return CCampaignProgress::FileName(folder); }

void CGame::ReadProgress(const char* folder, bool carryOver) {
  CCampaignProgress(mCampaignProgress, mCompletedMask).Read(folder, carryOver);
}

bool CGame::WriteProgress(const char* folder, bool carryOver) {
  return CCampaignProgress(mCampaignProgress, mCompletedMask).Write(folder, carryOver);
}

bool CGame::OnCampaignBattleWon(const TCampaignWinFacts& facts) {
  const bool finished = CCampaignProgress(mCampaignProgress, mCompletedMask).RecordWin(facts);
  TCampaignWinFacts slots = facts;
  if (facts.carryOver && !finished && (mCampaign || mSaveHeader.campaign[0])) {
    // The campaign's saves find the run's own autosave, which is written over. A new one takes
    // the number after the highest of every save, not only the campaign's: it must never
    // replace a save of another campaign.
    const TSaveScan scan = ScanSaves(true);
    slots.autosaveSlot = scan.autosaveSlot;
    slots.highestSaveSlot = std::max(facts.highestSaveSlot, scan.highestSlot);
  }
  const TCampaignAutosave autosave =
      CCampaignProgress::PlanAutosave(slots, finished, GameString("IDS_AUTOSAVE"), GameString("IDS_CAMPAIGN_NAME"));
  if (autosave.write) WriteCampaignAutosave(autosave);
  return finished;
}

bool CGame::WriteCampaignAutosave(const TCampaignAutosave& autosave) {
  // ISAUTO marks the file only while it is written: a game resumed from it is a plain game.
  mSaveHeader.isAuto = 1;
  const bool saved = SaveGameToFile(autosave.file.c_str(), autosave.name.c_str());
  mSaveHeader.isAuto = 0;
  return saved;
}

void CGame::FillCampaignFolderList() {
  auto* list = dynamic_cast<CUIListBox*>(mUI->FindObject("CampSelList"));
  if (!list) return;
  list->Clear();
  for (const char* folder : {"CAMPAIGNS", "MULTIPLAYER"}) {
    const auto found = FindFilesInDir((std::string(folder) + "/*").c_str(), false);
    for (uint32_t i = 0; found && i < found->mArrayCount; ++i) {
      const KernelFindData& entry = (*found)[i];
      if ((entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) == 0 || entry.fileName[0] == '.') continue;
      const std::u16string row = Wide((std::string(folder) + "/" + entry.fileName).c_str());
      list->AddItem(row.c_str(), 0, 0, TUITexture{}, nullptr);
    }
  }
}

void CGame::UpdateNewCampaignCopyLabel(const char* copySourceName) {
  std::u16string label = GameString("IDS_ED_COPY_CAMPAIGN");
  label += u" ";
  const bool chosen = copySourceName && copySourceName[0] != 0;
  label += chosen ? Wide(copySourceName) : std::u16string(GameString("IDS_ED_COPY_NONE"));
  mUI->SetObjectText("NewCampCopy", label.c_str());
  mUI->ShowObject("NewCampCopyLess", chosen, true);
}

void CGame::OpenNewCampaignDialog() {
  mUI->ShowScreen("NEWCAMP");
  mNewCampCarryover = mNewCampMultiplayer = mNewCampCopyLess = 0;
  for (const char* name : {"NewCampCarryover", "NewCampMultiplayer", "NewCampCopyLess"}) SetCheckbox(*mUI, name, false);
  mCopySource.clear();
  UpdateNewCampaignCopyLabel(nullptr);
}
