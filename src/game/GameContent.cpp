// The game object's two small persistent records of the front end: the downloadable content
// list with its new-content announcement, and the loaded campaign's progress.
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "game/CampaignProgress.h"
#include "game/Game.h"
#include "kernel/HTTPQueue.h"
#include "kernel/KernelReport.h"
#include "ui/UIManager.h"
#include "ui/widgets/UIButton.h"

namespace {

const char16_t* GameString(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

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

void CGame::OnExtraCatalogueReceived(const HTTPResult& result) {
  if (!result.Succeeded() || result.body.empty()) return;
  mCatalogue.ReadExtra(result.body, DebugModeOn());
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
  const TCampaignAutosave autosave =
      CCampaignProgress::PlanAutosave(facts, finished, GameString("IDS_AUTOSAVE"), GameString("IDS_CAMPAIGN_NAME"));
  if (autosave.write) WriteCampaignAutosave(autosave);
  return finished;
}

bool CGame::WriteCampaignAutosave(const TCampaignAutosave& autosave) {
  // To come with the saved-game writer: the load/save screen in save mode 2, the header's
  // ISAUTO set for the save and cleared after it, the game saved to autosave.file.
  KernelDebugPrint("Autosave %s not written: no saved-game writer", autosave.file.c_str());
  return false;
}
