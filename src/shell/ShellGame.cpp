/*
 * Holds the current game object and input hook as plain pointers for other code to fetch; setting
 * one neither takes ownership nor deletes the last.
 */
#include "shell/ShellGame.h"

#include "shell/SoundSystem.h"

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
