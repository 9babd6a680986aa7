/*
 * Keeps the values of the next skirmish and lets the random-map script work out map size, turn
 * limit and points from the presets. A hook is called with the current values and leaves its
 * answers in the work array, from which they are read back. Changing the force size runs the
 * force-points hook and then the map-size hook; changing the map size runs only the latter.
 * MakeBattleSettings runs both a last time, releases the script and copies the result out. The
 * registered set-up is held in two globals, gSkirmishInfo and gSkirmishSetup, which are set and
 * cleared together.
 */
#include "game/skirmish/SkirmishInfo.h"

#include "data/Tweak.h"
#include "game/campaign/Campaign.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "script/ScriptStrings.h"
#include "world/content/TileSets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CSkirmishInfo* gSkirmishInfo = nullptr;
CSkirmishLobbyRecords* gSkirmishLobby = nullptr;

namespace {

constexpr std::int32_t kDefaultStyle = 2;
// Serves both as the length of the argument array and as the most parameters the hook may declare;
// the same goes for the force-points number below.
constexpr std::int32_t kMapSizeParams = 6;
constexpr std::int32_t kForcePointsParams = 9;

template <std::size_t N>
void CopyText(char (&out)[N], const char* text) {
  // Null becomes empty text, and a longer text is cut to N - 1 characters.
  std::snprintf(out, N, "%s", text ? text : "");
}

bool IsMapSize(std::int32_t size) { return size >= SKIRMISH_MIN_MAP_SIZE && size <= SKIRMISH_MAX_MAP_SIZE; }

}  // namespace

// The set-up is made at the first call, and its constructor reads the tweak values then, so these
// must be in place before anyone asks for it.
CSkirmishInfo& ProgramSkirmishInfo() {
  static CSkirmishInfo info;
  // A temporary that was registered while this one was not has gone: this one takes over.
  if (!gSkirmishInfo) {
    gSkirmishInfo = &info;
    gSkirmishSetup = &info;
  }
  return info;
}

CSkirmishInfo::CSkirmishInfo() {
  mFirstYear = gTweak[TWEAK_SKIRMISH_MIN_YEAR];
  mLastYear = gTweak[TWEAK_SKIRMISH_MAX_YEAR];
  mArmyListTurnLimit = gTweak[TWEAK_SKIRMISH_DEFAULT_TURNS];
  SetDefaults();
  // A set-up already registered keeps its place; this one then stays a temporary that the
  // built-ins do not reach.
  if (!gSkirmishInfo) {
    gSkirmishInfo = this;
    gSkirmishSetup = this;
  }
}

CSkirmishInfo::~CSkirmishInfo() {
  ReleaseRandomMapScript();
  // An unregistered temporary must leave the other's registration alone.
  if (gSkirmishInfo == this) {
    gSkirmishInfo = nullptr;
    gSkirmishSetup = nullptr;
  }
}

void CSkirmishInfo::SetDefaults() {
  CopyText(mCampaignEntry, SKIRMISH_CORE_CAMPAIGN);
  mCampaignKind = 0;
  mMapSizePreset = 2;
  mWidth = 24;
  mHeight = 32;
  mMapType = 0;
  mStyleIndex = kDefaultStyle;
  mFortification = 50;
  mOpenness = 50;
  mDamage = 20;
  mCustomOption = 0;
  mScenarioType = 0;
  mForceSizePreset = 2;
  for (int s = 0; s < 2; ++s) {
    // -1 marks values not yet set; for an army it means none chosen. Until a hook or the player
    // fills the points, WholePoints gives -2.
    mPoints[s] = -1;
    mExtraPoints[s] = -1;
    mArmy[s] = -1;
  }
  // Months since year 0, wrapped in 32 bits: a hand-edited year setting must not overflow.
  mDate = static_cast<std::int32_t>(static_cast<std::uint32_t>(gTweak[TWEAK_SKIRMISH_DEFAULT_YEAR]) * 12u + 5u);
  mTurnLimit = gTweak[TWEAK_SKIRMISH_DEFAULT_TURNS];
  mArmyListTurnLimit = gTweak[TWEAK_SKIRMISH_DEFAULT_TURNS];
  mReinforcements = 0;
  mForceSelection = 2;
  mSwapSides = 0;
  mArmyFilter = 1;
  // Has to follow the new style index, from which the name is taken.
  SetStyleName();
  ReleaseRandomMapScript();
}

std::int32_t CSkirmishInfo::WholePoints(int side) const {
  // Wrapping, as script arithmetic does.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(mPoints[side]) + static_cast<std::uint32_t>(mExtraPoints[side]));
}

void CSkirmishInfo::SetStyleName() {
  // Without tile sets, or with an index outside them, the name already held stays.
  if (!gTileSets || mStyleIndex < 0 || static_cast<std::uint32_t>(mStyleIndex) >= gTileSets->GetStyleCount()) {
    if (!mStyleName[0]) CopyText(mStyleName, "");
    return;
  }
  CopyText(mStyleName, gTileSets->GetStyleName(static_cast<std::uint32_t>(mStyleIndex)));
}

void CSkirmishInfo::ResetCampaignForLobby() {
  CopyText(mCampaignEntry, SKIRMISH_CORE_CAMPAIGN);
  mArmy[0] = mArmy[1] = -1;
  // Without tile sets the count is 0, so an index of 0 or more also goes back to the default
  // style, while its name stays as it was.
  if (mStyleIndex >= GetStyleCount()) {
    mStyleIndex = kDefaultStyle;
    SetStyleName();
  }
}

std::int32_t CSkirmishInfo::GetStyleCount() {
  return gTileSets ? static_cast<std::int32_t>(gTileSets->GetStyleCount()) : 0;
}

void CSkirmishInfo::SetStyle(std::int32_t style) {
  mStyleIndex = style;
  SetStyleName();
}

void CSkirmishInfo::SetMapSize(std::int32_t preset, std::int32_t width, std::int32_t height) {
  mMapSizePreset = preset;
  // Only the custom preset takes the given sizes. For the others the hook below supplies them, and
  // if it gives no valid answer the old sizes stay.
  if (preset == SKIRMISH_CUSTOM_SIZE) {
    mWidth = width;
    mHeight = height;
  }
  GetRandomMapSize();
}

void CSkirmishInfo::SetForceSize(std::int32_t preset, std::int32_t points0, std::int32_t points1) {
  mForceSizePreset = preset;
  if (preset == SKIRMISH_CUSTOM_SIZE) {
    mPoints[0] = points0;
    mPoints[1] = points1;
  }
  GetRandomMapForcePoints();
}

// The random-map script ---------------------------------------------------------------------

void CSkirmishInfo::SetScriptHost(CScriptManager* scripts, CScriptFunctionHandler* handler) {
  // Must come before the new host is stored, since the script has to be removed from the manager
  // that made it.
  ReleaseRandomMapScript();
  mScripts = scripts;
  mHandler = handler;
}

CScriptInstance* CSkirmishInfo::GetRandomMapScript() {
  // Returns the script already held, or null while the host is incomplete. A failed AddScript
  // leaves null, so the next call tries again.
  if (mRandomMapScript || !mScripts || !mHandler) return mRandomMapScript;
  const CCampaign* campaign = GetCampaign();
  // The campaign's folder is handed over only when the script is made. After a change of campaign
  // the script must be released for the new folder to count.
  mRandomMapScript = mScripts->AddScript(SCRIPT_ID_RANDOM_MAP, SKIRMISH_RANDOM_MAP_SCRIPT, mHandler, nullptr, nullptr,
                                         campaign ? campaign->GetFolder() : nullptr);
  return mRandomMapScript;
}

void CSkirmishInfo::ReleaseRandomMapScript() {
  if (mRandomMapScript && mScripts) mScripts->RemoveInstance(mRandomMapScript);
  // Cleared even without a manager, so the next request makes a new script.
  mRandomMapScript = nullptr;
}

std::int32_t CSkirmishInfo::FindHook(CScriptInstance* script, const char* name, std::int32_t maxParams,
                                     std::int32_t& params) {
  if (!script) script = GetRandomMapScript();
  if (!script) return -1;
  params = 0;
  const std::int32_t index = script->FindFunction(name, params);
  // A hook that declares more parameters than the caller has values for counts as missing; one
  // that declares fewer is accepted.
  return index >= 0 && params <= maxParams ? index : -1;
}

std::int32_t CSkirmishInfo::WorkArrayValue(std::int32_t index) {
  std::int32_t low = 0, high = 0;
  // Looked up by name at each call. Without a handler or the built-in the value is 0, which as a
  // width or height fails the size check.
  const std::int32_t getArray = mHandler ? mHandler->FindFunction("GetArray", low, high) : -1;
  if (getArray < 0) return 0;
  const std::int32_t args[2] = {index, 0};
  return mHandler->CallFunction(getArray, args, 2, nullptr);
}

bool CSkirmishInfo::GetRandomMapSize(CScriptInstance* script) {
  if (!script) script = GetRandomMapScript();
  std::int32_t params = 0;
  const std::int32_t hook = FindHook(script, "RandomMap_MapSize", kMapSizeParams, params);
  if (hook < 0) return false;
  const std::int32_t args[kMapSizeParams] = {
      mMapSizePreset, mWidth, mHeight, mMapType, WholePoints(0), WholePoints(1),
  };
  // Passes as many values as the hook declares: with 4 parameters it gets the preset, width,
  // height and map type, but no points.
  script->CallFunction(hook, args, params);
  const std::int32_t width = WorkArrayValue(0);
  const std::int32_t height = WorkArrayValue(1);
  const std::int32_t preset = WorkArrayValue(2);
  const std::int32_t turns = WorkArrayValue(3);
  // All three are checked before anything is stored, so an answer of 64 x 65 is refused whole and
  // the set-up keeps its former size, preset and turn limit.
  if (!IsMapSize(width) || !IsMapSize(height) || !IsSizePreset(preset)) return false;
  // A size the player set by hand that the tool will not build says so, in the log and on the
  // screen's own size fields.
  if (mMapSizePreset == SKIRMISH_CUSTOM_SIZE && preset == SKIRMISH_CUSTOM_SIZE && (width != mWidth || height != mHeight))
    KernelDebugPrint("The random-map tool builds the %d x %d map %d x %d", mWidth, mHeight, width, height);
  mWidth = width;
  mHeight = height;
  mMapSizePreset = preset;
  // An answer below 1 leaves the turn limit as it is.
  if (turns >= 1) mTurnLimit = turns;
  return true;
}

void CSkirmishInfo::GetRandomMapForcePoints(CScriptInstance* script) {
  if (!script) script = GetRandomMapScript();
  std::int32_t params = 0;
  const std::int32_t hook = FindHook(script, "RandomMap_ForcePoints", kForcePointsParams, params);
  if (hook >= 0) {
    std::string names[2];
    // Comes before the armies' years are read, because it loads the army list when there is none
    // and the index checks below need its count.
    GetSelectedArmyNames(names[0], names[1]);
    const CScriptCallText army0(names[0]);
    const CScriptCallText army1(names[1]);
    // An army's years date the forces: the earlier of the two armies' first years.
    std::int32_t date = mDate;
    if (mArmy[0] >= 0 && mArmy[0] < GetArmyCount()) {
      std::int32_t year = GetArmy(mArmy[0]).firstYear;
      if (mArmy[1] >= 0 && mArmy[1] < GetArmyCount()) year = std::min(year, GetArmy(mArmy[1]).firstYear);
      // Armies that begin in 1941 and 1943 give 1941 * 12 + 6 = 23298. Side 1's year counts only
      // when side 0 has an army; without one the set-up's own date is passed. mDate itself does
      // not change.
      date = static_cast<std::int32_t>(12u * static_cast<std::uint32_t>(year) + 6u);
    }
    const bool versus = gSkirmishLobby && gSkirmishLobby->IsVersusGame();
    const std::int32_t args[kForcePointsParams] = {
        mScenarioType,
        mForceSizePreset,
        WholePoints(0),
        WholePoints(1),
        mForceSelection,
        versus ? 0 : 1,
        army0.Value(),
        army1.Value(),
        date,
    };
    script->CallFunction(hook, args, params);
    mPoints[0] = WorkArrayValue(0);
    mExtraPoints[0] = WorkArrayValue(1);
    mPoints[1] = WorkArrayValue(2);
    mExtraPoints[1] = WorkArrayValue(3);
  }
  // Runs even when the force-points hook is missing, and after the points are stored, since the
  // map-size hook is given both totals.
  GetRandomMapSize(script);
}

TSkirmishSettings CSkirmishInfo::MakeBattleSettings() {
  // Must precede the copying, as the hooks may still change the points, the size and the turn
  // limit.
  GetRandomMapForcePoints();
  ReleaseRandomMapScript();
  TSkirmishSettings settings;
  settings.skType = mMapType;
  settings.width = mWidth;
  settings.height = mHeight;
  settings.skSt = mStyleName;
  settings.skFort = mFortification;
  settings.skOpen = mOpenness;
  settings.skDmg = mDamage;
  settings.skCust = mCustomOption;
  settings.skScen = mScenarioType;
  settings.skTLim = mTurnLimit;
  settings.skDate = mDate;
  settings.skRein = mReinforcements;
  for (int s = 0; s < 2; ++s) {
    settings.skPoints[s][0] = mPoints[s];
    settings.skPoints[s][1] = mExtraPoints[s];
  }
  // Armies go to the battle by name, not by index; a side without an army gets an empty name.
  GetSelectedArmyNames(settings.armyNames[0], settings.armyNames[1]);
  return settings;
}
