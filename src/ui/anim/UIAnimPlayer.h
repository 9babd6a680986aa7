#pragma once
// CUIAnimPlayer: the UI animations that run, at most six at a time, advanced once per UI
// tick. Each running animation has its own copy of the entries and a frame counter per entry;
// the same definition may run more than once at a time.
#include "ui/anim/UIAnimDef.h"
#include "ui/UITypes.h"

#include <cstdint>
#include <vector>

class CUILoadErrors;
class CUIManager;

class CUIAnimPlayer {
 public:
  explicit CUIAnimPlayer(CUIManager& manager) : mManager(manager) {}

  // One ANIM line of a UI file: type word, object name, start frame, parameters, separated by
  // blanks or commas. False (nothing reported) when the line has fewer than three words, names
  // no existing object, or its type word or word count does not match. OFF on an object that
  // has a parent is an error: fatal, unless `errors` keeps it.
  bool ParseEntry(const char* line, TUIAnimEntry& out, CUILoadErrors* errors = nullptr);

  // Starts a copy of the entries and applies those that begin at frame 0; a seventh running
  // animation is discarded with a warning.
  void Play(const TUIAnimDef* definition, const TUIAnimEntry* entries, int32_t count);
  bool IsPlaying(const TUIAnimDef* definition) const;
  // Removes every running copy of the definition.
  void Stop(const TUIAnimDef* definition);
  void StopAll() { mRunning.clear(); }
  // One frame of every running animation; screens put on the close list are closed after it.
  void Update();

  int32_t GetRunningCount() const { return static_cast<int32_t>(mRunning.size()); }

 private:
  enum EStep { STEP_GOING, STEP_DONE, STEP_JUMP };
  struct TRunning {
    const TUIAnimDef* definition;
    TUIAnimEntry entries[UI_ANIM_MAX_ENTRIES];
    int32_t counters[UI_ANIM_MAX_ENTRIES];
    int32_t count;
  };

  EStep Step(TUIAnimEntry& entry, int32_t t);

  CUIManager& mManager;
  std::vector<TRunning> mRunning;
  std::vector<UIObjectId> mCloseList;
};
