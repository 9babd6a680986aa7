// The battle state's settings block (block 11) and lighting names (block 13) read back. The
// block's check values (the checksums of the squad templates, the terrain table, the bonus
// values, the map file and, in multiplayer, the army lists) tell whether this machine's data
// still match those the battle was played with: a difference sets the data-mismatch flag and
// the read goes on. A value out of its range (another player's state) is put back to its
// default and sets the flag too.
#include "battle/state/BattleStateStore.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateLayout.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/content/TerrainTypes.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/units/SideArena.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Lighting names longer than this are cut (the map's fields hold 259 characters).
constexpr std::uint32_t kMaxLightingName = 259;
// A stored lighting name longer than this is not read at all.
constexpr std::uint32_t kMaxStoredLightingName = 4096;

bool Multiplayer(std::int32_t mode) { return mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP; }

}  // namespace

void CBattleStateStore::WriteDataChecks(std::uint8_t* record) {
  auto put = [&](std::uint32_t offset, std::uint32_t value) { KernelWriteLE32(record + offset, value); };
  put(MISC_CHECK_SQUAD_TEMPLATES, gSideArena ? gSideArena->mChecksum : 0);
  put(MISC_CHECK_TERRAIN_FILE, gDataFileChecksums[0]);
  put(MISC_CHECK_TERRAIN_SIZE, gDataFileChecksums[1]);
  put(MISC_CHECK_BONUS_VALUES, mBattle.Game().GetBonusValuesChecksum());
  put(MISC_CHECK_MAP, mBattle.mMap ? mBattle.mMap->mFileChecksum : 0);
  // Only a multiplayer battle's armies come from the lists.
  put(MISC_CHECK_ARMY_LIST, Multiplayer(mBattle.Game().GetGameMode()) ? mBattle.Game().GetArmyListChecksum() : 0);
}

bool CBattleStateStore::DataChecksMatch(const std::uint8_t* record) {
  std::uint8_t here[MISC_CHECKS_SIZE] = {};
  WriteDataChecks(here);
  struct TCheck {
    std::uint32_t offset;
    const char* what;
    bool zeroIsNone;
  };
  static constexpr TCheck kChecks[] = {
      {MISC_CHECK_SQUAD_TEMPLATES, "squad templates", false}, {MISC_CHECK_TERRAIN_FILE, "terrain file", false},
      {MISC_CHECK_TERRAIN_SIZE, "terrain table size", false}, {MISC_CHECK_BONUS_VALUES, "bonus values", false},
      {MISC_CHECK_MAP, "map file", true},                     {MISC_CHECK_ARMY_LIST, "army lists", true},
  };
  bool match = true;
  for (const TCheck& check : kChecks) {
    const std::uint32_t stored = KernelReadLE32(record + check.offset);
    const std::uint32_t current = KernelReadLE32(here + check.offset);
    // A map that came inside the file (a generated one) has no file here to be checked by.
    if (stored == current || (check.zeroIsNone && (stored == 0 || current == 0))) continue;
    // This machine writes no army-list value outside multiplayer, and compares none there.
    if (check.offset == MISC_CHECK_ARMY_LIST && !Multiplayer(mBattle.Game().GetGameMode())) continue;
    KernelWarning("Battle state: the %s differ from this game's (%08X, here %08X)", check.what, stored, current);
    match = false;
  }
  return match;
}

// the settings block with its data checks, and the three lighting names (false when the store
// failed or a name is too long to be one).
void CBattleStateStore::ReadBattleStateMisc(BattleState& store) {
  std::uint8_t values[MISC_VALUES_SIZE] = {};
  std::uint8_t checks[MISC_CHECKS_SIZE] = {};
  std::uint8_t flags[MISC_FLAGS_SIZE] = {};
  store.Read(values, sizeof values);
  store.Read(checks, sizeof checks);
  store.Read(flags, sizeof flags);
  if (store.HasFailed()) return;
  auto get = [&](std::uint32_t offset) { return static_cast<std::int32_t>(KernelReadLE32(values + offset)); };
  auto reset = [&](const char* what, std::int32_t value) {
    KernelWarning("Battle state: %s %d is out of range", what, value);
    mState.mDataMismatch = 1;
  };

  // Counters the battle raises or lowers by one: each within the range a battle reaches.
  auto counter = [&](const char* what, std::uint32_t offset, std::int32_t low, std::int32_t high) {
    const std::int32_t value = get(offset);
    if (value >= low && value <= high) return value;
    reset(what, value);
    return 0;
  };
  mState.mTurnTick = counter("turn tick", MISC_TURN_TICK, 0, MAX_TURN_TICK);
  // Below 0 only while the battle proper begins.
  mState.mHalfTurn = counter("half-turn", MISC_HALF_TURN, -2, MAX_HALF_TURN);
  mState.mPhase = get(MISC_PHASE);
  if (mState.mPhase < BATTLE_PHASE_UNSET || mState.mPhase > BATTLE_PHASE_NO_MAP_INPUT) {
    reset("phase", mState.mPhase);
    mState.mPhase = BATTLE_PHASE_TURNS;
  }
  // A battle saved while its end was shown ends as it would have: the winner stays decided and
  // the countdown to the end screen goes on from where it was.
  mState.mWinner = get(MISC_WINNER);
  if (mState.mWinner < NO_WINNER || mState.mWinner > 1) {
    reset("winner", mState.mWinner);
    mState.mWinner = NO_WINNER;
  }
  mState.mSideToMove = get(MISC_SIDE_TO_MOVE);
  if (mState.mSideToMove != 0 && mState.mSideToMove != 1) {
    reset("side to move", mState.mSideToMove);
    mState.mSideToMove = 0;
  }
  mState.mSelectedUnit = get(MISC_SELECTED_UNIT);
  if (mState.mSelectedUnit < -1 || mState.mSelectedUnit >= static_cast<std::int32_t>(mBattle.mSides[mState.mSideToMove].mUnitCount)) {
    reset("selected unit", mState.mSelectedUnit);
    mState.mSelectedUnit = -1;
  }
  mState.mEndCountdown = counter("end-of-battle countdown", MISC_END_COUNTDOWN, 0, MAX_END_COUNTDOWN);
  if (mBattle.mMap) {
    std::int32_t deployment = get(MISC_DEPLOYMENT);
    if (deployment < 0 || deployment > 255) {
      reset("deployment mode", deployment);
      deployment = 0;
    }
    mBattle.mMap->mDeployment = deployment;
  }
  mState.mCoopPhase = counter("co-operative phase", MISC_COOP_PHASE, 0, 2);
  // 0 none, 1 rain, 2 snow; states written before the weather was kept have 0.
  mState.mWeather = counter("weather", MISC_WEATHER, 0, 2);
  mState.mAchievementsMet = static_cast<std::uint32_t>(get(MISC_ACHIEVEMENTS_MET));
  const std::uint32_t coop = static_cast<std::uint32_t>(get(MISC_COOP_SLOT));
  mState.mCoopHold = (coop & 1) ? 1 : 0;
  mState.mLocalCoopSlot = static_cast<std::int32_t>(coop >> 8) - 1;
  if (mState.mLocalCoopSlot < -1 || mState.mLocalCoopSlot > 1) {
    reset("co-operative slot", mState.mLocalCoopSlot);
    mState.mLocalCoopSlot = -1;
  }
  // The slot is that of the machine that wrote the state: a received turn's is its sender's,
  // who moved his own units. This machine goes on with its own partner's.
  mBattle.TakeLobbyCoopSlot();

  // The data checks. A state of the older version holds none: its counts of the squad
  // templates and map objects are all it can be compared by.
  if (store.GetVersion() != BATTLE_STATE_VERSION_COUNTS_ONLY) {
    if (!DataChecksMatch(checks)) mState.mDataMismatch = 1;
  } else {
    const std::uint32_t templates = static_cast<std::uint32_t>(get(MISC_TEMPLATE_COUNT));
    if (templates != (gSideArena ? gSideArena->mNumSquadTemplates : 0)) {
      KernelWarning("Battle state: %u squad templates, this game has %u", templates,
                    gSideArena ? gSideArena->mNumSquadTemplates : 0);
      mState.mDataMismatch = 1;
    }
    const std::uint32_t objects = static_cast<std::uint32_t>(get(MISC_OBJECT_COUNT));
    if (objects != 0 && mBattle.mMap && objects != mBattle.mMap->GetObjectCount()) {
      KernelWarning("Battle state: %u map objects, the map has %u", objects, mBattle.mMap->GetObjectCount());
      mState.mDataMismatch = 1;
    }
  }
  mState.mUnitScriptCounter = static_cast<std::uint32_t>(get(MISC_UNIT_SCRIPT_COUNTER));
  if (CVizQueue* queue = mBattle.mViz.GetVizQueue(0)) queue->SetLastSequenceId(static_cast<std::uint32_t>(get(MISC_VIZ_SEQUENCE_0)));
  if (CVizQueue* queue = mBattle.mViz.GetVizQueue(1)) queue->SetLastSequenceId(static_cast<std::uint32_t>(get(MISC_VIZ_SEQUENCE_1)));

  mState.mDeploymentTurn = flags[MISC_FLAG_DEPLOYMENT_TURN];
  mState.mShowAll = flags[MISC_FLAG_SHOW_ALL];
  mState.mNoStop = flags[MISC_FLAG_NO_STOP];
}

bool CBattleStateStore::ReadBattleStateNames(BattleState& store) {
  // Stored day, night, twilight; the map's fields are day, twilight, night.
  std::string names[3];
  for (std::uint32_t slot : {0u, 2u, 1u}) {
    std::uint8_t bytes[4];
    store.Read(bytes, 4);
    const std::uint32_t length = KernelReadLE32(bytes);
    if (store.HasFailed()) return false;
    if (length > kMaxStoredLightingName) {
      KernelWarning("Battle state: a lighting name of %u bytes", length);
      return false;
    }
    if (length == 0) continue;
    std::vector<char> text(length);
    store.Read(text.data(), length);
    if (store.HasFailed()) return false;
    std::string name(text.data(), strnlen(text.data(), length));
    if (name.size() > kMaxLightingName) {
      KernelWarning("Battle state: a lighting name of %u bytes is cut", length);
      name.resize(kMaxLightingName);
      mState.mDataMismatch = 1;
    }
    names[slot] = name;
  }
  // A name that none of this game's lighting files has was played with other data: the map
  // falls back to its own lighting for it.
  std::vector<std::string> files;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (files.empty()) files = ListLightingNames(mBattle.Game().GetCampaignFolder());
    bool known = false;
    for (const std::string& file : files) known = known || KernelStricmp(file.c_str(), name.c_str()) == 0;
    if (!known) {
      KernelWarning("Battle state: no lighting file %.64s here", name.c_str());
      mState.mDataMismatch = 1;
    }
  }
  if (mBattle.mMap) mBattle.mMap->RestoreLighting(names[0].c_str(), names[1].c_str(), names[2].c_str());
  return true;
}
