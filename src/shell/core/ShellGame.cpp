/*
 * Holds the game object and the input hook as plain pointers, never freed here, and passes the
 * sound update on while a sound system is set.
 */
#include "shell/core/ShellGame.h"

#include "shell/core/GameSound.h"

namespace {

IShellGame* gShellGame = nullptr;
IWindowInputHook* gInputHook = nullptr;

}  // namespace

void SetShellGame(IShellGame* game) { gShellGame = game; }
IShellGame* GetShellGame() { return gShellGame; }

void SetWindowInputHook(IWindowInputHook* hook) { gInputHook = hook; }
IWindowInputHook* GetWindowInputHook() { return gInputHook; }

void UpdateSound() {
  if (gSoundSystem) gSoundSystem->Update();
}
