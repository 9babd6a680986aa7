#pragma once
// A game object for the main loop: counts its frames, answers the close question as told,
// and can end the program from a given frame on.
#include "shell/core/ShellGame.h"

#include <cstdint>

namespace testsupport {

class CFakeShellGame final : public IShellGame {
 public:
  bool Update() override {
    ++frames;
    return quitAtFrame == 0 || frames < quitAtFrame;
  }
  bool MayClose() override {
    ++closeQuestions;
    return allowClose;
  }

  uint32_t frames = 0;
  uint32_t quitAtFrame = 0;  // 0: never
  uint32_t closeQuestions = 0;
  bool allowClose = true;
};

}  // namespace testsupport
