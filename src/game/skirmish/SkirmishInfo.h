#pragma once
// CSkirmishInfo: everything that describes the next skirmish before it is built: the map the
// random-map builder makes (size, type, style, terrain sliders), the two forces' points, the
// date, the turn limit, the options and the two armies chosen from the army lists. It owns the
// merged army list (the core's "CORE/ARMYLIST.TXT" followed by the campaign's own) with its
// checksum, and the instance of the random-map tool script whose FUNCTIONs turn presets into
// map sizes and point totals.
//
// The program's one set-up (ProgramSkirmishInfo) registers itself as the global one, which the
// skirmish built-ins reach through the CSkirmishSetup seam. Other instances are temporaries
// (the lobby reads a challenge into one); the first made while none is registered registers
// itself, and unregisters when it goes.
//
// A date is year * 12 + month, month 0..11; years are plain numbers as the data gives them.
#include "battle/seams/SkirmishSettings.h"
#include "battle/seams/SkirmishSetup.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CParserFile;
class CScriptFunctionHandler;
class CScriptInstance;
class CScriptManager;

inline constexpr std::uint32_t SKIRMISH_ARMY_NAME_SIZE = 28;  // at most 27 characters
inline constexpr std::uint32_t SKIRMISH_ARMY_TAG_SIZE = 64;   // at most 63 characters
inline constexpr std::uint32_t SKIRMISH_STYLE_NAME_SIZE = 16;
inline constexpr std::uint32_t SKIRMISH_CAMPAIGN_SIZE = 260;
inline constexpr const char* SKIRMISH_CORE_CAMPAIGN = "||SKIRMISH";
inline constexpr const char* SKIRMISH_CORE_ARMY_LIST = "CORE/ARMYLIST.TXT";
inline constexpr const char* SKIRMISH_RANDOM_MAP_SCRIPT = "TOOLS/QUARV_RANDOMMAP/UI/QUARV_RANDOMMAP.BSF";
// The preset value of a map or force size set by hand.
inline constexpr std::int32_t SKIRMISH_CUSTOM_SIZE = 99;
inline constexpr std::int32_t SKIRMISH_MIN_MAP_SIZE = 16;
inline constexpr std::int32_t SKIRMISH_MAX_MAP_SIZE = 64;

// One army of the army lists.
struct TArmyEntry {
  std::uint32_t side = 0;  // 1: the army belongs to the side store's second side
  std::int32_t firstYear = 0;
  std::int32_t lastYear = 0;
  char name[SKIRMISH_ARMY_NAME_SIZE] = {};
  char textTag[SKIRMISH_ARMY_TAG_SIZE] = {};
};

// A campaign the chooser offers: its folder's name, where it lies (1 the program's folder, 2 the
// player's) and what its CAMPAIGN.TXT says of skirmishes.
inline constexpr std::uint32_t SKIRMISH_CHOICE_NO_SKIRMISH = 1;
inline constexpr std::uint32_t SKIRMISH_CHOICE_COOP = 2;
struct TCampaignChoice {
  char folder[SKIRMISH_CAMPAIGN_SIZE] = {};
  std::int32_t origin = 0;
  std::uint32_t flags = 0;
};

// What the lobby keeps of a skirmish challenge, for its lists (filled by ReadGameSummary).
struct TSkirmishSummary {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t mapType = 0;
  std::string styleName;
  std::int32_t scenarioType = 0;
  std::int32_t date = 0;
  std::int32_t turnLimit = 0;
  std::int32_t forceSizePreset = 0;
  std::uint8_t reinforcements = 0;
  std::int32_t openness = 0;
  std::uint8_t forceSelection = 0;
  std::uint8_t swapSides = 0;
  std::int32_t army[2] = {-1, -1};
  std::int32_t points[2] = {0, 0};
};

// One of a campaign's own armies as the lobby's catalogue keeps it: its name in the army
// list and its display text.
struct TSkirmishRecordArmy {
  std::string name;
  std::u16string text;
};
// What the set-up reads of a campaign-level record of the lobby's new-game catalogue: the
// campaign's own armies in list order. In a challenge they are numbered after the core armies.
struct TSkirmishCampaignRecord {
  std::vector<TSkirmishRecordArmy> armies;
  // The position of the first army with this name (without regard to case), or -1.
  std::int32_t FindArmy(const char* name) const;
};

// The lobby as the set-up asks it (the lobby implements it; tests/support has a fake).
class CSkirmishLobbyRecords {
 public:
  virtual ~CSkirmishLobbyRecords() = default;
  // The catalogue's campaign-level record for a campaign entry text ("<prefix><campaign>*
  // SKIRMISH"), looked up as a skirmish entry; null when the catalogue has none.
  virtual const TSkirmishCampaignRecord* FindSkirmishRecord(const char* entryText) = 0;
  // Whether the lobby is active with a game against another player (not co-operative), or
  // with a co-operative one.
  virtual bool IsVersusGame() = 0;
  virtual bool IsCoopGame() { return false; }
  // The skirmish screen's Create while the lobby is open: the set-up becomes the skirmish of
  // the lobby's next challenge (no battle starts).
  virtual void TakeSkirmishChoice() {}
};

// The lobby's records while a lobby exists, else null.
extern CSkirmishLobbyRecords* gSkirmishLobby;

class CSkirmishInfo final : public CSkirmishSetup {
 public:
  CSkirmishInfo();
  ~CSkirmishInfo() override;
  CSkirmishInfo(const CSkirmishInfo&) = delete;
  CSkirmishInfo& operator=(const CSkirmishInfo&) = delete;

  // The defaults of every value from the campaign entry to the army filter (the army list,
  // the years, the advanced and replace flags stay); the style name follows the style index
  // and the random-map script is released.
  void SetDefaults();
  // The style name of the style index, from the tile sets (unchanged without them).
  void SetStyleName();
  // Campaign entry "||SKIRMISH", no armies, and a style the tile sets lack becomes style 2.
  void ResetCampaignForLobby();
  // A map or force size preset: 0..4, or 99 for sizes set by hand.
  static bool IsSizePreset(std::int32_t preset) { return (preset >= 0 && preset <= 4) || preset == SKIRMISH_CUSTOM_SIZE; }
  // A side's points and extra points as one amount.
  std::int32_t WholePoints(int side) const;
  // Whether the set-up uses the core data rather than a campaign's.
  bool UsesCoreData() const { return mCampaignEntry[0] == '|'; }

  // Army lists ----------------------------------------------------------------------------
  // Empties the list, then reads the core file (unless campaignOnly: then only the campaign's
  // armies are listed and the years and turn limit stay) and the campaign folder's
  // "ARMYLIST.TXT" when there is one. The number of armies.
  std::int32_t LoadArmyList(const char* campaignFolder, bool campaignOnly);
  void FreeArmyList();
  bool HasArmyList() const { return mArmyListLoaded; }
  std::int32_t GetArmyCount() const { return static_cast<std::int32_t>(mArmies.size()); }
  const TArmyEntry& GetArmy(std::int32_t index) const { return mArmies[static_cast<std::size_t>(index)]; }
  // The checksum of the files read; with no list loaded it warns and loads the current
  // campaign's list first.
  std::uint32_t GetArmyListCRC();
  // The chunk name of an army, or null outside the list.
  const char* GetArmyEntryName(std::int32_t index) const;
  // The display text of an army. With a lobby record, whose campaign armies follow the core
  // armies in numbering, an index past the core armies is one of the record's.
  std::u16string GetArmyName(std::int32_t index, const TSkirmishCampaignRecord* record) const;
  // The chosen armies' names, "" for none; loads the current campaign's list when none is.
  void GetSelectedArmyNames(std::string& army0, std::string& army1);
  // An army of side 1 that suits side 0's army, searched from `selection` downwards
  // (direction <= 0) or upwards; `selection` itself when none does.
  std::int32_t ValidateArmyOne(std::int32_t selection, std::int32_t direction) const;
  // The first index the screen offers: past the core armies when the campaign replaces them.
  std::int32_t FirstOfferedArmy() const { return mReplace ? mCoreArmyCount : 0; }

  // Random-map hooks ----------------------------------------------------------------------
  // Where the random-map script is made: the script manager and the system handler of every
  // script (the battle's built-ins). A manager that goes takes the script with it: the old
  // host's script is released here first. Null: no script can be had.
  void SetScriptHost(CScriptManager* scripts, CScriptFunctionHandler* handler);
  // The random-map script, made when none is held; null without a host or without the file.
  CScriptInstance* GetRandomMapScript();
  void ReleaseRandomMapScript();
  // RandomMap_MapSize turns the preset into width, height, preset and turn limit; taken only
  // when the sizes lie in 16..64 and the preset in 0..4 or 99. True when taken.
  bool GetRandomMapSize(CScriptInstance* script = nullptr);
  // RandomMap_ForcePoints gives both sides' points and extra points; the map size follows.
  void GetRandomMapForcePoints(CScriptInstance* script = nullptr);
  // What the battle builds the skirmish from: the force-points hook run, the script released.
  TSkirmishSettings MakeBattleSettings();

  // Settings keys (the JSON object a skirmish challenge carries) ---------------------------
  // The keys of the set-up; the full form adds the campaign, the points and the sliders.
  bool WriteSettings(Json::Value& object, bool full);
  // The set-up from the keys, each value clamped to its range; false without an integer
  // "skType" (the set-up then holds its defaults with map type -1).
  bool ReadSettings(const Json::Value& object);
  // The same from a challenge's text: it ends at its first line feed. False also when the
  // text is no JSON object.
  bool ReadSettingsText(const char* text, std::size_t length);
  // What the lobby lists of a challenge's keys, read through a temporary set-up.
  static void ReadGameSummary(TSkirmishSummary& summary, const Json::Value& object);
  // What the lobby lists of this set-up.
  void FillSummary(TSkirmishSummary& summary) const;

  // The skirmish screen "Skirmish" (SkirmishScreen.cpp) --------------------------------------
  // Refreshes its controls; opening, it first loads the current campaign's army lists when none
  // are, and shows the screen.
  void OpenScreen(bool opening);
  void RefreshScreen();
  // A control of the screen was pressed (Shift makes the sliders' and points' steps larger):
  // the set-up changes and, but for Exit and Create, the screen is refreshed. False for no
  // control.
  bool HandleScreenEvent(class CUIObject* control);
  // The campaign chooser "SkirmishCampaign": the campaigns of the program's folder, then of the
  // player's, in "SkirmishCampaign_List" (a first row for the core data), and the screen shown.
  void OpenCampaignChooser();
  // Its OK: the chosen campaign's data becomes the skirmish's (the game's data paths are set
  // again only when the campaign changes); the choices go.
  void TakeCampaignChoice();
  const std::vector<TCampaignChoice>* GetCampaignChoices() const { return mCampaignChoices.get(); }

  // CSkirmishSetup: what the built-ins write.
  void ResetSettings() override { SetDefaults(); }
  void SetMapType(std::int32_t type) override { mMapType = type; }
  void SetMapSize(std::int32_t preset, std::int32_t width, std::int32_t height) override;
  std::int32_t GetStyleCount() override;
  void SetStyle(std::int32_t style) override;
  void SetFortifications(std::int32_t value) override { mFortification = value; }
  void SetOpenness(std::int32_t value) override { mOpenness = value; }
  void SetDamage(std::int32_t value) override { mDamage = value; }
  void SetScenarioType(std::int32_t type) override { mScenarioType = type; }
  void SetForceSize(std::int32_t preset, std::int32_t points0, std::int32_t points1) override;
  void SetForceSelection(std::int32_t selection) override { mForceSelection = static_cast<std::uint8_t>(selection); }
  void SetTurnLimit(std::int32_t limit) override { mTurnLimit = limit; }
  void SetReinforcements(bool on) override { mReinforcements = on ? 1 : 0; }
  void SetDate(std::int32_t date) override { mDate = date; }
  void SelectArmiesByName(const char* army0, const char* army1) override;

  char mStyleName[SKIRMISH_STYLE_NAME_SIZE] = {};
  char mCampaignEntry[SKIRMISH_CAMPAIGN_SIZE] = {};
  std::int32_t mCampaignKind = 0;  // bit 0: the campaign lies in the user folder; bit 1: co-op
  std::int32_t mMapSizePreset = 2;
  std::int32_t mWidth = 24;
  std::int32_t mHeight = 32;
  std::int32_t mMapType = 0;
  std::int32_t mStyleIndex = 2;
  std::int32_t mFortification = 50;
  std::int32_t mOpenness = 50;
  std::int32_t mDamage = 20;
  std::int32_t mCustomOption = 0;
  std::int32_t mScenarioType = 0;
  std::int32_t mForceSizePreset = 2;
  std::int32_t mPoints[2] = {-1, -1};
  std::int32_t mExtraPoints[2] = {-1, -1};
  std::int32_t mArmy[2] = {-1, -1};
  std::int32_t mDate = 0;
  std::int32_t mTurnLimit = 0;
  std::int32_t mArmyListTurnLimit = 0;
  std::int32_t mFirstYear = 0;
  std::int32_t mLastYear = 0;
  std::uint8_t mReinforcements = 0;
  std::uint8_t mForceSelection = 2;  // 0 none, 1 all, 2 mixed
  std::uint8_t mSwapSides = 0;
  std::uint8_t mArmyFilter = 1;
  std::uint32_t mArmyListCRC = 0;
  std::int32_t mCoreArmyCount = 0;
  std::uint8_t mAdvanced = 0;
  std::uint8_t mReplace = 0;

 private:
  // Reads one army list file into the list; trusted files stop the program when broken,
  // others are refused or skipped with a warning. False when nothing could be read.
  bool ReadArmyListFile(CParserFile& file, bool trusted);
  void ReadArmy(class CParserChunk& chunk, bool trusted);
  // A FUNCTION of the random-map script with at most `maxParams` parameters: its index, -1.
  std::int32_t FindHook(CScriptInstance* script, const char* name, std::int32_t maxParams, std::int32_t& params);
  // The next army of side 0 (a ring with "no army" in it) or of side 1, downwards (< 0) or up.
  void NextArmyZero(std::int32_t direction);
  void NextArmyOne(std::int32_t direction);
  // Entry i of work array 0, through the built-in GetArray.
  std::int32_t WorkArrayValue(std::int32_t index);

  std::unique_ptr<std::vector<TCampaignChoice>> mCampaignChoices;  // while the chooser is open
  std::vector<TArmyEntry> mArmies;
  std::set<std::string> mArmyKeys;  // the armies' names as they are compared (ArmyKey)
  bool mArmyListLoaded = false;
  CScriptManager* mScripts = nullptr;
  CScriptFunctionHandler* mHandler = nullptr;
  CScriptInstance* mRandomMapScript = nullptr;
};

// The registered set-up, or null.
extern CSkirmishInfo* gSkirmishInfo;
// The program's own set-up, made on first use (registered unless another is).
CSkirmishInfo& ProgramSkirmishInfo();
