/*
 * Turns calls on a skirmish set-up into lines of text in `calls`, in the order they came, so a
 * test can compare them with plain strings. Values are kept as handed over, with no range checks.
 * Instances share the global `gSkirmishSetup`, so nested ones must end in reverse order of
 * creation.
 */
#pragma once
// A skirmish set-up that records what the built-ins hand it, one line a call, installed as
// the registered set-up while it lives (the one before comes back afterwards).
#include "battle/seams/SkirmishSetup.h"

#include <cstdint>
#include <string>
#include <vector>

class CRecordingSkirmishSetup final : public CSkirmishSetup {
 public:
  // The initializer saves the old pointer before the body overwrites it.
  CRecordingSkirmishSetup() : mPrevious(gSkirmishSetup) { gSkirmishSetup = this; }
  ~CRecordingSkirmishSetup() override { gSkirmishSetup = mPrevious; }
  // A copy's destructor would also write `gSkirmishSetup`, perhaps while the original is still in
  // use.
  CRecordingSkirmishSetup(const CRecordingSkirmishSetup&) = delete;
  CRecordingSkirmishSetup& operator=(const CRecordingSkirmishSetup&) = delete;

  void ResetSettings() override { calls.push_back("reset"); }
  void SetMapType(std::int32_t type) override { Record("type", type); }
  void SetMapSize(std::int32_t preset, std::int32_t width, std::int32_t height) override {
    // Preset 2 at 40 by 30 gives "map size 2 40 30".
    Record("map size", preset, width, height);
  }
  // Answers from `styleCount` and leaves no line in `calls`.
  std::int32_t GetStyleCount() override { return styleCount; }
  void SetStyle(std::int32_t style) override { Record("style", style); }
  void SetFortifications(std::int32_t value) override { Record("fortifications", value); }
  void SetOpenness(std::int32_t value) override { Record("open", value); }
  void SetDamage(std::int32_t value) override { Record("damage", value); }
  void SetScenarioType(std::int32_t type) override { Record("scenario", type); }
  void SetForceSize(std::int32_t preset, std::int32_t points0, std::int32_t points1) override {
    Record("force size", preset, points0, points1);
  }
  void SetForceSelection(std::int32_t selection) override { Record("force selection", selection); }
  void SetTurnLimit(std::int32_t limit) override { Record("turns", limit); }
  void SetReinforcements(bool on) override { Record("reinforcements", on ? 1 : 0); }
  void SetDate(std::int32_t date) override { Record("date", date); }
  void SelectArmiesByName(const char* army0, const char* army1) override {
    // Both names must be non-null, since they are appended as C strings.
    calls.push_back(std::string("armies ") + army0 + " " + army1);
  }

  std::vector<std::string> calls;
  std::int32_t styleCount = 5;

 private:
  void Record(const char* what, std::int32_t a) { calls.push_back(std::string(what) + " " + std::to_string(a)); }
  void Record(const char* what, std::int32_t a, std::int32_t b, std::int32_t c) {
    calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  // Not owned; the destructor just puts it back.
  CSkirmishSetup* mPrevious;
};
