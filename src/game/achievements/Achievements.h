#pragma once
// The player's record of the achievements met in one campaign: one key per achievement
// FUNCTION that returned success in a battle, "<scenario path>#<FUNCTION>", kept in the user
// folder as SAVES/<record name>.ach, where the record name is the campaign's progress name
// (CCampaignProgress::FileName). The file is a text data file of one line per key:
//
//   ACH CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE.RKM#ACHIEVEMENT_AUTO_0
//
// The scenario path of a key is written as a saved game writes its campaign: a path inside
// the Documents folder begins with "::" in its place, so a record moves to another machine
// with the player's folder. Keys are compared without regard to case.
//
// The file is the player's and may have been edited: it is read line by line, never stops
// the game, and a line it cannot hold is skipped. Main thread only.
#include "battle/seams/AchievementSlot.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A key is shorter than this; a longer line of the file is skipped.
inline constexpr std::size_t ACHIEVEMENT_KEY_SIZE = 520;
// A record name is shorter than this; a longer one is refused.
inline constexpr std::size_t ACHIEVEMENT_RECORD_NAME_SIZE = 260;

class CAchievements final : public CAchievementRecord {
 public:
  // Tells where a scenario's stars are shown that one of them is met: the scenario's name
  // (its map file's name without the extension) and the star.
  using MarkHook = std::function<void(const char* scenario, std::uint32_t slot)>;

  // Empties the list and reads SAVES/<name>.ach; a missing or unreadable file leaves it empty.
  // A name that is empty, not one plain file name, or of ACHIEVEMENT_RECORD_NAME_SIZE
  // characters or more is refused with a warning: the record then has no name, and Save
  // writes nothing. False when the name was refused. When the file of the name is not there,
  // that of a former name (a plain file name too) is read: the record keeps the new name, so
  // the next save writes its own file and the former one stays as it was.
  bool Load(const char* name, const char* formerName = nullptr);
  // Whether the key of the scenario's FUNCTION is in the list.
  bool Has(const char* scenarioPath, const char* function) const;
  // Appends the key (callers ask Has first). A key that the file could not give back whole
  // (too long, a line break, "//", which starts a comment) is not kept: false, with a warning.
  bool Add(const char* scenarioPath, const char* function);
  // Replaces the file of the record name with the list (an empty list, an empty file). False,
  // with a warning, when it could not be written, or when keys were added but no record is
  // loaded to keep them.
  bool Save() override;

  // The record seam: Has, and Add with the star marked where it is shown.
  bool HasMet(const char* scenarioPath, const char* function) const override { return Has(scenarioPath, function); }
  void AddMet(const char* scenarioPath, const char* function, std::uint32_t slot) override;
  void SetMarkHook(MarkHook hook) { mMark = std::move(hook); }

  const std::vector<std::string>& Keys() const { return mKeys; }
  const std::string& Name() const { return mName; }

  // "<scenario path>#<FUNCTION>", the path with "/" separators and "::" for the Documents
  // folder.
  static std::string MakeKey(const char* scenarioPath, const char* function);
  // The keys of a record file's text, in file order: the text of every "ACH" line, lines of
  // ACHIEVEMENT_KEY_SIZE characters or more skipped, and any other that a save would not write
  // back the same.
  static std::vector<std::string> ReadKeys(const char* text, std::size_t length);
  // The file's text of a list of keys.
  static std::string WriteKeys(const std::vector<std::string>& keys);
  // "SAVES/<name>.ach", relative to the user folder.
  static std::string FileName(const std::string& name);

 private:
  std::vector<std::string> mKeys;
  std::string mName;
  MarkHook mMark;
};
