#pragma once
// CUIScript: the loader of UI text files. Each file describes one screen: its first chunk is
// the screen's root (with a LEVEL), every later chunk an object below the root or below an
// object named before it (PARENT), and chunks whose name begins with "#" the screen's
// animations.
//
// The core UI folder ("CORE/UI") holds what is shown before a campaign is chosen and is
// loaded whole at start-up by LoadAll; an error in it stops the program. Every other UI
// file (the battle screens of "DATA/UI", which a campaign may replace file by file, and the
// files of campaigns, scenarios, plug-ins and downloaded content) is loaded on its own: one
// that fails is reported and skipped, and everything it made is removed. A file whose name
// (without folder and extension) a loaded screen already carries is skipped quietly, so the
// first of two files of one name wins.
//
// Object ids come from the UI manager's one counter, in loading order; folder listings are
// sorted before anything is numbered.
#include "ui/UITypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIManager;
struct TUIScreenRecord;

inline constexpr const char* UI_CORE_FOLDER = "CORE/UI";
inline constexpr int32_t UI_FILE_NAME_MAX = 63;
inline constexpr int32_t UI_FILE_MAX_ANIMS = 16;
inline constexpr int32_t UI_ANIM_CHUNK_NAME_MAX = 16;  // with the "#"
// The most levels an object may stand below its screen's root: what walks the tree (drawing,
// input, checks) goes down it one call per level.
inline constexpr int32_t UI_FILE_MAX_DEPTH = 64;

class CUIScript {
 public:
  explicit CUIScript(CUIManager& manager) : mManager(manager) {}

  // Start-up: every file of the folder, kept for the whole run; then every command list is
  // checked, the dialogs' objects must exist, and the STARTSCREEN screen is shown. Any error
  // is fatal.
  void LoadAll(const char* folder);
  // Every "*.TXT" of the folder, in listing order, then each file's command lists. False
  // when a file was skipped for an error.
  bool LoadFolder(const char* folder);
  // One file and its command lists. False when it was skipped for an error.
  bool LoadFile(const char* path);

  // The id of the STARTSCREEN root; UI_ID_NONE while none was found.
  UIObjectId GetStartScreen() const { return mStartScreen; }
  // The message of the last file skipped for an error.
  const std::string& GetLastError() const { return mLastError; }

 private:
  class CFileLoad;

  // Loads one file; the record of its screen (null when it had none or was already loaded)
  // goes to `loaded`.
  bool LoadOne(const char* path, bool fatal, TUIScreenRecord** loaded);
  // Checks the command lists of a loaded screen; one that fails is removed.
  bool CheckScreen(TUIScreenRecord* record, const char* path, bool fatal);
  void Skip(const char* path, const std::string& message);

  CUIManager& mManager;
  bool mKeep = false;  // while LoadAll runs: its screens are kept
  UIObjectId mStartScreen;
  std::string mLastError;
};

// True for a file of the core UI folder, whose errors are fatal.
bool IsCoreUIFile(const char* path);
