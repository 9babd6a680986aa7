#pragma once
// CUITutorial: the popups that explain a screen or a button the first time the player meets
// it. The table is "DATA/TUT.TXT", one chunk an entry, keyed by the name of the object whose
// screen showing or press fires it; which popups the player has seen is kept in "TUT.INF" in
// the user folder, one byte an entry.
//
// An entry is marked seen before its popup shows, so that the check the popup's own showing
// runs cannot fire it again.
#include "ui/seams/UITextures.h"
#include "ui/UITypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CUIManager;

inline constexpr int32_t UI_TUTORIAL_MAX_ENTRIES = 64;
inline constexpr const char* UI_TUTORIAL_PROGRESS_FILE = "TUT.INF";
inline constexpr const char* UI_TUTORIAL_DEFAULT_POPUP = "TUTORIAL";

struct TUITutorialEntry {
  std::string object;     // the chunk name
  std::string popup;      // POPUP, or "TUTORIAL"
  std::string stringTag;  // STRING; empty for no text
  TUITexture texture;     // TEX
  int32_t tag = 0;        // TAG: 0 always, otherwise only under that tutorial tag
  bool shown = false;
};

class CUITutorial {
 public:
  // The table (limits are fatal: the table is the game's data; a missing table means no
  // tutorial), then the progress file.
  void Load(const char* file);
  bool Check(CUIManager& manager, UIObjectId id, int32_t pressed);
  // Writes "TUT.INF" through a temporary file; nothing when no table was loaded, so that the
  // progress on disk is never overwritten with nothing; a file that cannot be written is
  // skipped.
  void SaveProgress() const;

  const std::vector<TUITutorialEntry>& GetEntries() const { return mEntries; }
  UIObjectId GetQuitId() const { return mQuitId; }

  // Set by the game when a battle loads; 0 otherwise.
  int32_t mCurrentTag = 0;

 private:
  void ReadProgress();

  std::vector<TUITutorialEntry> mEntries;
  UIObjectId mQuitId;
  UIObjectId mPopupId;
  bool mLoaded = false;
};
