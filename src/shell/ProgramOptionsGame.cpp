/*
 * Counts calls to Update and acts on the chosen frames around the wrapped game's own update, whose
 * answer stands unless the quit count is reached.
 */
#include "shell/ProgramOptionsGame.h"

#include "engine/device/DeviceOwner.h"
#include "platform/win/WinWindow.h"

#include <cstdio>
#include <utility>

CProgramOptionsGame::CProgramOptionsGame(const TProgramOptions& options, std::unique_ptr<IShellGame> game)
    : mOptions(options), mGame(std::move(game)) {}

bool CProgramOptionsGame::Update() {
  // Counting comes first, so the first frame is 1 and 0 can mean off.
  ++mFrames;
  if (mOptions.screenshotAfterFrames != 0 && mFrames == mOptions.screenshotAfterFrames && gDevice) {
    std::snprintf(gDevice->mScreenshotPath, sizeof gDevice->mScreenshotPath, "%s", mOptions.screenshotPath.c_str());
  }
  const bool goOn = mGame->Update();
  if (mOptions.closeAfterFrames != 0 && mFrames == mOptions.closeAfterFrames) WinPushCloseEvent();
  if (mOptions.quitAfterFrames != 0 && mFrames >= mOptions.quitAfterFrames) return false;
  return goOn;
}

bool CProgramOptionsGame::MayClose() { return mGame->MayClose(); }
