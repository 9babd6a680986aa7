#pragma once
// CCampaign: the loaded campaign. Its scenarios in play order (from CAMPAIGN.TXT, or the
// folder's map files), the named variables and arrays that scripts keep between battles, the
// units carried from one scenario to the next, and the instance of the campaign's script.
// Every save holds it as the [CAMPAIGN] chunk.
//
// One lives at a time behind GetCampaign(); the game makes it when a campaign folder is set
// up. A campaign in the player's own folder (downloaded or home-made) that breaks a limit is
// skipped with a warning: Create gives null. The game's own data stays fatal.
//
// Main thread only.
#include "battle/seams/GameContext.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class CParserFile;
class CScriptFunctionHandler;
class CScriptGlobals;
class CScriptInstance;
class CScriptManager;

inline constexpr uint32_t CAMPAIGN_MAX_SCENARIOS = 32;
inline constexpr uint32_t CAMPAIGN_MAX_VARS = 64;
inline constexpr uint32_t CAMPAIGN_MAX_ARRAYS = 128;
inline constexpr uint32_t CAMPAIGN_NAME_SIZE = 32;          // names of at most 31 characters
inline constexpr uint32_t CAMPAIGN_SCENARIO_NAME_MAX = 31;
// A variable's save key is "V_" (an array's "A_" and "D_") and the name, and a key of a data
// file holds at most 31 characters: a longer name would make saves that cannot be read.
inline constexpr uint32_t CAMPAIGN_VAR_NAME_MAX = 29;
inline constexpr uint32_t CAMPAIGN_VAR_VALUES = 8;
inline constexpr uint32_t CAMPAIGN_ARRAY_BYTES = 1024;
inline constexpr uint32_t CAMPAIGN_ARRAY_VALUES = CAMPAIGN_ARRAY_BYTES / 4;
inline constexpr uint32_t CAMPAIGN_SIDES = 2;
inline constexpr uint32_t CAMPAIGN_CARRIED_COUNTERS = 7;
inline constexpr uint32_t CAMPAIGN_SCRIPT_ID = 0xCA470000;
inline constexpr const char* CAMPAIGN_CORE_SCRIPT = "CORE/CAMPAIGN.BSF";
static_assert(CARRYOVER_SLOT_VALUES == 3 + CAMPAIGN_CARRIED_COUNTERS);

struct TCampaignScenario {
  char name[CAMPAIGN_NAME_SIZE];  // upper-cased
  int32_t tag;                    // the tutorial tag its battle hands the UI manager
};

struct TCampaignVar {
  char name[CAMPAIGN_NAME_SIZE];
  int32_t values[CAMPAIGN_VAR_VALUES];
};

struct TCampaignArray {
  char name[CAMPAIGN_NAME_SIZE];  // begins with "$"
  int32_t data[CAMPAIGN_ARRAY_VALUES];
};

// What the campaign needs of the game to run its script: the script manager and the battle
// screen's built-ins as the script's system handler. Without a manager there is no script.
struct TCampaignHost {
  CScriptManager* scripts = nullptr;
  CScriptFunctionHandler* handler = nullptr;
};

class CCampaign {
 public:
  // Loads the campaign of the folder and publishes it; null (nothing published, a warning
  // logged) for a campaign of the player's folder that breaks a limit. The campaign before it,
  // if any, must be gone first (its strings share the group).
  static std::unique_ptr<CCampaign> Create(const char* folder, const TCampaignHost& host);
  ~CCampaign();
  CCampaign(const CCampaign&) = delete;
  CCampaign& operator=(const CCampaign&) = delete;

  const char* GetFolder() const { return mFolder; }
  uint32_t GetScenarioCount() const { return mScenarioCount; }
  // Null / 0 outside the list.
  const char* GetScenarioName(int32_t index) const;
  int32_t GetScenarioTag(int32_t index) const;
  // The last scenario of that name, compared without case; -1 when none.
  int32_t FindScenario(const char* name) const;
  bool IsLocked() const { return mLocked; }
  bool CarriesOver() const { return mCarryOver; }
  CScriptInstance* GetScript() const { return mScript; }

  // The variable's 8 values, or an array's 256; null when the campaign has none of that name
  // (compared without case).
  int32_t* FindVar(const char* name);
  int32_t* FindArray(const char* name);
  uint32_t GetVarCount() const { return mVarCount; }
  uint32_t GetArrayCount() const { return mArrayCount; }

  // The carried-unit record of a scenario, side and slot; null outside 0..31, 0..1, 0..63.
  int32_t* GetCarriedSlot(int32_t scenario, int32_t side, int32_t slot);
  // The scenario's carried units of one side, CARRYOVER_SLOTS records; null as above.
  int32_t* GetCarriedArea(int32_t scenario, int32_t side) { return GetCarriedSlot(scenario, side, 0); }

  // The [CAMPAIGN] chunk of a save, after a blank line.
  void WriteSave(std::FILE* file) const;
  // Reads the file's CAMPAIGN chunk, when it has one. Names the campaign lacks are warnings.
  void ReadSave(CParserFile& file);

  // Gives way to another campaign while a start that may still be refused replaces it (their
  // scripts share an id and their strings a group): its script instance and strings go, its
  // script's globals are kept. Resume makes it the loaded campaign again, as it was: its
  // script with those globals (INIT_CAMPAIGN does not run again) and its strings.
  void Withdraw();
  void Resume();

 private:
  CCampaign(const char* folder, const TCampaignHost& host);
  // False when a limit is broken in a campaign of the player's folder (a warning is logged).
  bool Load();
  bool LoadCampaignFile(CParserFile& file, const char* path);
  bool LoadMapNames();
  bool AddVar(const char* name, const char* path);
  void StartScript();
  // The instance of the campaign's own script, or the core's; false with neither.
  bool AddScriptInstance();
  void LoadStrings();
  // A broken limit: fatal for the game's data; for the player's content a warning and false.
  bool Limit(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  char mFolder[260] = {};
  TCampaignScenario mScenarios[CAMPAIGN_MAX_SCENARIOS] = {};
  uint32_t mScenarioCount = 0;
  CScriptInstance* mScript = nullptr;
  int32_t mCarried[CAMPAIGN_MAX_SCENARIOS][CAMPAIGN_SIDES][CARRYOVER_SLOTS][CARRYOVER_SLOT_VALUES] = {};
  TCampaignVar mVars[CAMPAIGN_MAX_VARS] = {};
  uint32_t mVarCount = 0;
  TCampaignArray mArrays[CAMPAIGN_MAX_ARRAYS] = {};
  uint32_t mArrayCount = 0;
  bool mLocked = false;
  bool mCarryOver = false;
  bool mUserContent = false;
  bool mPublished = false;
  bool mStringsLoaded = false;
  std::unique_ptr<CScriptGlobals> mWithdrawnGlobals;   // while withdrawn, when it had a script
  TCampaignHost mHost;
};

// The loaded campaign, or null.
CCampaign* GetCampaign();

// Whether a folder lies in the player's own folder (its content is not the game's).
bool IsUserFolderPath(const char* path);
