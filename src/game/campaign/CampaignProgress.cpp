/*
 * Keeps a player's progress through a campaign as a small text file named after its folder, and
 * plans the autosave that follows a win. RecordWin raises the progress and the mask of won
 * scenarios and writes them; its result goes to PlanAutosave, which only describes the save to
 * make. Campaigns that carry units over store no progress here.
 */
#include "game/campaign/CampaignProgress.h"

#include "data/ParserFile.h"
#include "game/files/GameUserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "shell/core/ShellServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kNameTail = 64;

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string SavesFile(const std::string& name) { return "SAVES/" + name + ".DAT"; }

std::u16string DecimalText(int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return std::u16string(digits, digits + std::strlen(digits));
}

}  // namespace

// Keeps the last 64 bytes and turns the rest of the punctuation into "_": "CAMPAIGNS/ISLE" becomes
// "CAMPAIGNS_ISLE".
std::string CCampaignProgress::FormerFileName(const char* folder) {
  std::string name = folder ? folder : "";
  if (name.size() >= kNameTail) name.erase(0, name.size() - kNameTail);
  for (char& c : name) {
    if (!IsAsciiAlnum(c)) c = '_';
  }
  return name;
}

std::string CCampaignProgress::FileName(const char* folder) {
  const std::string path = folder ? folder : "";
  // Room for the whole path: its tail names the file, so nothing may be cut from its end.
  std::vector<char> shortened(path.size() + 3);
  ShortenDocumentsPath(path.c_str(), shortened.data(), static_cast<uint32_t>(shortened.size()));
  return FormerFileName(shortened.data());
}

std::string CCampaignProgress::UserFileName(const char* folder) { return SavesFile(FileName(folder)); }

void CCampaignProgress::Read(const char* folder, bool carryOver) {
  mProgress = 0;
  mMask = 0;
  std::vector<char> bytes;
  const std::string former = FormerFileName(folder);
  // The file under the unshortened path's name is tried only when the current one cannot be read
  // and the two names differ. Write uses the current name alone.
  const bool read = GameReadUserFile(UserFileName(folder).c_str(), bytes) ||
                    (former != FileName(folder) && GameReadUserFile(SavesFile(former).c_str(), bytes));
  if (!read || carryOver) return;
  // The player can edit the file; a damaged one counts as no progress, never as a stop.
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = file.GetDefaultChunk();
  if (file.HasError() || !chunk) {
    KernelDebugPrint("Progress of %s not read: %s", folder, file.GetError());
    return;
  }
  int32_t progress = 0;
  uint32_t mask = 0;
  if (chunk->GetValue("PROG", progress)) mProgress = progress;
  if (chunk->GetUnsigned("PROGMASK", mask)) mMask = mask;
}

bool CCampaignProgress::Write(const char* folder, bool carryOver) const {
  std::string text;
  if (!carryOver) {
    char lines[64];
    std::snprintf(lines, sizeof lines, "%s %d\n%s %u\n", "PROG", mProgress, "PROGMASK", mMask);
    text = lines;
  }
  return GameWriteUserFile(UserFileName(folder).c_str(), text);
}

// Returns true when this win goes past the last scenario. With five scenarios, winning index 2
// raises the progress to 3; winning index 4 gives 5, which is held at 4 and reported as finished.
bool CCampaignProgress::RecordWin(const TCampaignWinFacts& facts) {
  // Such a campaign tracks the player through its own display file.
  if (facts.ownDisplayFile) return false;
  int32_t index = -1;
  for (size_t i = 0; i < facts.scenarios.size(); ++i) {
    if (KernelStricmp(facts.scenarios[i].c_str(), facts.playedScenario.c_str()) == 0) index = static_cast<int32_t>(i);
  }
  if (index >= 0) {
    // The mask has 32 bits, so index 33 shares bit 1.
    mMask |= 1u << (static_cast<uint32_t>(index) % 32u);
  } else {
    KernelDebugPrint("Failed to find scenario in campaign... %s", facts.playedScenario.c_str());
    index = facts.selectedScenario;
  }
  // Worked in 64 bits, so that adding one to the largest selected index cannot overflow.
  const int64_t next = int64_t{index} + 1;
  const int64_t last = std::max<int64_t>(int64_t(facts.scenarios.size()) - 1, 0);
  bool finished = false;
  // Progress only rises here, so replaying an early scenario loses nothing.
  if (next > mProgress) mProgress = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
  if (mProgress > last) {
    mProgress = static_cast<int32_t>(last);
    finished = true;
  }
  Write(facts.folder.c_str(), facts.carryOver);
  return finished;
}

TCampaignAutosave CCampaignProgress::PlanAutosave(const TCampaignWinFacts& facts, bool finished,
                                                  const char16_t* autosaveText, const char16_t* campaignText) {
  TCampaignAutosave plan;
  if (!facts.carryOver || finished) return plan;
  plan.write = true;
  // A slot of 0 means none is assigned yet, so the one after the highest is taken: 7 gives
  // "SAVES/8.LSF".
  plan.slot = facts.autosaveSlot != 0 ? facts.autosaveSlot
                                     : static_cast<int32_t>(static_cast<uint32_t>(facts.highestSaveSlot) + 1u);
  plan.file = "SAVES/" + std::to_string(plan.slot) + ".LSF";
  plan.name = std::u16string(autosaveText ? autosaveText : u"") + u" " + DecimalText(facts.autoValue) + u" " +
              (campaignText ? campaignText : u"");
  if (plan.name.size() > CAMPAIGN_AUTOSAVE_NAME_MAX) plan.name.resize(CAMPAIGN_AUTOSAVE_NAME_MAX);
  return plan;
}
