#pragma once
// The program's own options (--quit-after-frames, --close-after-frames,
// --screenshot-after-frames) around whatever game object start-up made: it counts the game's
// frames, asks the device for the screenshot on its frame before the game draws it, presses
// the window's close button through the window system's own event, and ends the loop after
// the frames asked for. Everything else is the game's.
#include "shell/core/ProgramOptions.h"
#include "shell/core/ShellGame.h"

#include <memory>

class CProgramOptionsGame final : public IShellGame {
 public:
  CProgramOptionsGame(const TProgramOptions& options, std::unique_ptr<IShellGame> game);

  bool Update() override;
  bool MayClose() override;

  uint32_t Frames() const { return mFrames; }
  IShellGame& Game() const { return *mGame; }

 private:
  TProgramOptions mOptions;
  std::unique_ptr<IShellGame> mGame;
  uint32_t mFrames = 0;
};
