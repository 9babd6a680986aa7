/*
 * Guards the generated script against overwriting hand edits by comparing the file's checksum with
 * the one the map stores. ConfirmOverwrite may set mForce through the player's answer, and Write
 * then skips that comparison until Reset.
 */
#include "editor/achievements/AchievementScript.h"

#include "battle/seams/BattleUI.h"
#include "data/FileBytes.h"
#include "editor/achievements/AchievementScriptText.h"
#include "editor/scenario/EditorExportFile.h"
#include "editor/EditorStrings.h"

#include <vector>

namespace {

// The script whose overwrite question is open (a confirmation answers through a plain function).
CAchievementScript* gAskingScript = nullptr;

}  // namespace

// An answer arriving after destruction then finds no script to change.
CAchievementScript::~CAchievementScript() {
  if (gAskingScript == this) gAskingScript = nullptr;
}

std::uint32_t CAchievementScript::Write(const std::string& mapPath, const TAutoAchievementGoal* goals,
                                        std::uint32_t count, std::uint32_t stored) {
  const std::string path = AchievementScriptPath(mapPath);
  const std::uint32_t existing = FileChecksum(path);
  // With `stored` 0, a readable file whose checksum is not 0 also counts as edited by hand.
  if (!mForce && existing != 0 && existing != stored) return 0;
  // With no goals a file written before keeps its header alone, so the battle finds no goal.
  if (count == 0 && stored == 0) return 0;
  const std::string text = AchievementScriptText(goals, count);
  if (!WriteEditorExport(path, text)) return 0;
  // Computed from the text in memory, not read back from the file.
  return AchievementScriptChecksum(text);
}

std::uint32_t CAchievementScript::FileChecksum(const std::string& path) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) return 0;
  return AchievementScriptChecksum(std::string(bytes.begin(), bytes.end()));
}

void CAchievementScript::ConfirmOverwrite(CBattleUI& ui, const std::string& mapPath, std::uint32_t stored) {
  if (mForce) return;
  const std::uint32_t existing = FileChecksum(AchievementScriptPath(mapPath));
  if (existing == 0 || existing == stored) return;
  // Set before the question opens, so the answer finds its script.
  gAskingScript = this;
  ui.ShowConfirm(EditorString("IDS_SCEN_ED_CONFIRM_OVERWRITE_AUTOACH").c_str(), &OnOverwriteAnswer);
}

void CAchievementScript::OnOverwriteAnswer(std::int32_t answer) {
  // Only an answer of 1 agrees; any other leaves the file protected.
  if (gAskingScript) gAskingScript->mForce = answer == 1;
  gAskingScript = nullptr;
}
