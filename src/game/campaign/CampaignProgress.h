#pragma once
// How far the player has come in each campaign. Every campaign keeps a small text data file
// in the user folder's SAVES folder, named after the campaign's folder path:
//
//   PROG 3          the furthest scenario open to the player
//   PROGMASK 5      bit i set once scenario i has been won
//
// A campaign that carries units over keeps its place in its saved games instead, so its file
// stays empty; a campaign with its own display file keeps no progress at all.
#include <cstdint>
#include <string>
#include <vector>

// What a won campaign battle needs to know of the campaign, the battle and the saves.
struct TCampaignWinFacts {
  std::string folder;                  // the campaign's folder path
  std::vector<std::string> scenarios;  // the campaign's scenario list, in order
  std::string playedScenario;          // the scenario name of the battle just won
  int32_t selectedScenario = 0;        // the campaign view's current scenario
  bool carryOver = false;
  bool ownDisplayFile = false;
  // For the carry-over autosave: the slot kept for it (0: none yet), the highest saved-game
  // number in use and the save header's AUTO value.
  int32_t autosaveSlot = 0;
  int32_t highestSaveSlot = 0;
  int32_t autoValue = 0;
};

// The saved game that carries a campaign's units on to its next scenario.
struct TCampaignAutosave {
  bool write = false;
  int32_t slot = 0;
  std::string file;     // "SAVES/<slot>.LSF" of the user folder
  std::u16string name;  // the name the load list shows, at most 31 characters
};

inline constexpr uint32_t CAMPAIGN_AUTOSAVE_NAME_MAX = 31;

// A view of the game's two progress values while a campaign is loaded.
class CCampaignProgress {
 public:
  CCampaignProgress(int32_t& progress, uint32_t& completedMask) : mProgress(progress), mMask(completedMask) {}

  // The file's base name: the folder path with the Documents folder written "::", as a saved
  // game keeps it, cut to its last 64 characters, every character that is not an ASCII letter
  // or digit made "_". A campaign of the user folder keeps its name when that folder moves.
  static std::string FileName(const char* folder);
  // The name from the whole folder path, which named the file of a campaign of the user folder
  // before: still read when the file of FileName is not there, so no progress kept is lost.
  static std::string FormerFileName(const char* folder);
  // "SAVES/<base name>.DAT", relative to the user folder.
  static std::string UserFileName(const char* folder);

  // Both values 0, then the file's when it reads (a carry-over campaign reads nothing).
  void Read(const char* folder, bool carryOver);
  // Replaces the file; false (and a log line) when it could not be written.
  bool Write(const char* folder, bool carryOver) const;
  // Records a won battle and writes the file; true when the campaign is finished.
  bool RecordWin(const TCampaignWinFacts& facts);

  // Whether a won battle leaves an autosave behind, and under which number and name. The
  // texts are the "IDS_AUTOSAVE" and "IDS_CAMPAIGN_NAME" strings.
  static TCampaignAutosave PlanAutosave(const TCampaignWinFacts& facts, bool finished, const char16_t* autosaveText,
                                        const char16_t* campaignText);

 private:
  int32_t& mProgress;
  uint32_t& mMask;
};
