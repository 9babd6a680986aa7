#include "game/battle/CommandLineBattle.h"

#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "game/battle/BattleInputDriver.h"
#include "kernel/diagnostics/KernelReport.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"

#include <cstdint>
#include <cstdio>
#include <utility>

CCommandLineBattle::CCommandLineBattle(CBattleDisplay& battle, const TBattleOptions& start,
                                       std::function<bool()> answerYes)
    : mBattle(battle),
      mDigestFile(start.digestFile),
      mInputFile(start.inputFile),
      mForceFile(start.forceFile),
      mAISides(start.aiSides),
      mSides(battle, start.aiSides, std::move(answerYes)),
      mCameraPlaced(start.cameraPlaced),
      mCameraTile{start.cameraTile[0], start.cameraTile[1]},
      mCameraZoom(start.cameraZoom) {
  if (!mDigestFile.empty()) mDigest = std::make_unique<CBattleDigest>(battle, mText);
}

CCommandLineBattle::~CCommandLineBattle() = default;

bool CCommandLineBattle::SplitBattle(const std::string& battle, std::string& folder, std::string& scenario) {
  const size_t slash = battle.find('/');
  if (slash == std::string::npos) return false;
  const std::string campaign = battle.substr(0, slash);
  scenario = battle.substr(slash + 1);
  // Both become parts of paths: one plain name each.
  if (!IsSafeFolderName(campaign.c_str()) || !IsSafeFolderName(scenario.c_str())) return false;
  folder = "CAMPAIGNS/" + campaign;
  return true;
}

bool CCommandLineBattle::ReadInput(void (*post)(const TWinMessage& message), std::string& error) {
  if (mInputFile.empty() && mForceFile.empty()) return true;
  std::vector<TControllerLine> lines;
  if (!mInputFile.empty() && !ReadControllerLines(mInputFile, lines, error)) return false;
  std::vector<TForceLine> force;
  if (!mForceFile.empty() && !ReadForceLines(mForceFile, force, error)) return false;
  // Posted behind whatever the window has queued: the game reads them before its next frame.
  mDriver = std::make_unique<CBattleInputDriver>(std::move(lines), std::move(force), post);
  return true;
}

void CCommandLineBattle::Begun() {
  if (!mCameraPlaced) return;
  const CBattleMap* map = mBattle.GetMap();
  if (!map || mCameraTile[0] >= static_cast<std::uint32_t>(map->GetWidth()) ||
      mCameraTile[1] >= static_cast<std::uint32_t>(map->GetHeight())) {
    KernelWarning("The camera's tile %u,%u is not on the map", mCameraTile[0], mCameraTile[1]);
    mCameraPlaced = false;
  }
}

void CCommandLineBattle::HoldCamera() {
  if (!mCameraPlaced) return;
  // Held for a picture: the selection does not draw the camera away.
  mBattle.CameraMoves().SelectionSeen();
  mBattle.CameraMoves().SetCameraTarget(static_cast<float>(mCameraTile[0]) + 0.5f,
                                        static_cast<float>(mCameraTile[1]) + 0.5f);
  if (mCameraZoom == 0) return;
  mBattle.CameraMoves().SetCameraZoom(static_cast<float>(mCameraZoom));
  mBattle.CameraMoves().ApplyCameraLimits();
}

void CCommandLineBattle::BeforeFrame() {
  // The battle's first half-turn has begun (the force screen's Done, a click away, or at once
  // for a computer): where every unit starts follows its line, before any tick.
  if (mDigest && !mStartListed && mDigest->HalfTurns() > 0) {
    mDigest->AddStartLines();
    mStartListed = true;
  }
  if (!mOver && mBattle.HasBattle()) mSides.BeforeInput();
}

void CCommandLineBattle::EndFrame() {
  if (!mDriver || mOver || !mBattle.HasBattle()) return;
  const bool computer = ((mAISides >> (mBattle.State().mSideToMove & 1)) & 1u) != 0;
  mDriver->AfterFrame(mBattle, computer, mText);
}

bool CCommandLineBattle::AfterFrame(const std::vector<std::int32_t>& requests, bool& written) {
  written = true;
  HoldCamera();
  if (mOver) return true;
  const bool noPlayer = (mAISides & 3u) == 3u;
  if (!mStopped) {
    if (mDigest) mDigest->AddNewOrders();
    if (mSides.GoesOn()) return false;
    // Where the runner stops: the digest's end is taken now, while the battle screen ticks on
    // under the screens of the battle's end.
    mStopped = true;
    if (mDigest) mOutOfStep = mDigest->Close();
    // With nobody at the window a run for its digest ends the battle as the runner does;
    // otherwise the end-of-battle screen and the results wait for a click.
    if (noPlayer && mDigest) mSides.EndAtWinner();
  }
  // The battle's end reaches the game as its request (the results' OK, or the ending above):
  // the digest's request lines.
  if (requests.empty()) return false;
  if (mDigest) {
    mDigest->Finish(requests);
    mDigest.reset();
    if (mOutOfStep) KernelWarning("The battle went out of step: see the digest %s", mDigestFile.c_str());
    std::FILE* file = std::fopen(mDigestFile.c_str(), "wb");
    written = file && std::fwrite(mText.data(), 1, mText.size(), file) == mText.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) KernelWarning("Failed to write the digest %s", mDigestFile.c_str());
  }
  // A computer-only run for its digest is over at once; else once the game has left the
  // battle for the main menu.
  CUIManager* ui = GetUIManager();
  mOver = (noPlayer && !mDigestFile.empty()) || (ui && ui->IsScreenActive("MainMenu"));
  return mOver;
}
