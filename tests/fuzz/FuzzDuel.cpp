#include "FuzzDuel.h"

#include "battle/BattleDisplay.h"
#include "battle/VizQueue.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/state/BattleStateAccess.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "script/ScriptTrace.h"
#include "support/WorkingFolder.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <utility>

namespace {

// What the battle state does not carry, by owner. A value that an input can change and that
// none of these lists names (nor the state) stays changed for the next input.
#define FUZZ_BATTLE_VALUES(X, O)                                                                                   \
  X(O, mLightingSlots) X(O, mLogStateSizes) X(O, mDataMismatch) X(O, mGlobalsMismatch)                 \
  X(O, mBriefingCount) X(O, mBriefingArgs) X(O, mBattleFlags) X(O, mUniqueBattleId) X(O, mPinsLoaded)               \
  X(O, mLoadedBattle) X(O, mCoopLocalTurn) X(O, mViewingSide) X(O, mPlayingAs) X(O, mRememberedSelection)            \
  X(O, mActingUnit) X(O, mPreviewMode) X(O, mEditorMode) X(O, mLoadingSavedBattle) X(O, mBattleEnded)               \
  X(O, mInPluginCall) X(O, mSightHold) X(O, mEditorAutoEdge) X(O, mEditorNoFill) X(O, mSkipFirstPlayerTurn)          \
  X(O, mIconMask) X(O, mShowStartTurnPanel) X(O, mWeather) X(O, mPopupShown) X(O, mWinner) X(O, mNetworkState)       \
  X(O, mSendFailures) X(O, mTileTooltipText) X(O, mScenarioList) X(O, mEditorTool) X(O, mEditorTileDef)              \
  X(O, mCopySelected) X(O, mCopyCorners) X(O, mNewScenario) X(O, mReactionCount) X(O, mCompassNorth)                 \
  X(O, mReactionInProgress) X(O, mAIFastMove) X(O, mSetup) X(O, mScenarioScript) X(O, mHelpersScript)                \
  X(O, mCoreScript) X(O, mAIScript) X(O, mPlugins) X(O, mBonusScripts) X(O, mBonusScriptCount) X(O, mScore)          \
  X(O, mAchievementFunctions) X(O, mAchievementCount) X(O, mZoneOverlay) X(O, mKeepSight) X(O, mRedraw)              \
  X(O, mReactionRunning) X(O, mReactions) X(O, mAIUnitList) X(O, mAIUnitCount) X(O, mAICursor) X(O, mAIPass)         \
  X(O, mAIPassLimit) X(O, mAIEndDelay) X(O, mAIStepMode) X(O, mAIPointPlacing) X(O, mAIPointMarker)                  \
  X(O, mClosestUnits) X(O, mClosestCount) X(O, mCheckTeamTotal) X(O, mCheckTeamFailed) X(O, mCoopEndRequest)         \
  X(O, mCameraRotation) X(O, mCameraPitch) X(O, mCameraZoom) X(O, mCameraTarget)                                     \
  X(O, mUITooltipColour) X(O, mSingleClick) X(O, mIconPriority) X(O, mScenarioUIRect) X(O, mTileDisplayOn)           \
  X(O, mTileDisplayTextures) X(O, mTileDisplayKeepOn) X(O, mShakeTicks) X(O, mShakeScale) X(O, mTransient)           \
  X(O, mStateWord) X(O, mCameraZoomLimit) X(O, mCameraZoomInLimit) X(O, mCameraPitchLimit)                           \
  X(O, mCameraFieldOfView) X(O, mUnitCameraAngle) X(O, mUnitCameraOffset) X(O, mUnitCameraDistance)                  \
  X(O, mUnitCamera) X(O, mCloseViewDistance) X(O, mMapViewHeight) X(O, mCameraHeading) X(O, mCameraHeadingTarget)      \
  X(O, mCameraPitchTarget) X(O, mCameraZoomStart) X(O, mCloseView) X(O, mMapView) X(O, mBriefingStage)               \
  X(O, mOverviewStage) X(O, mOpeningStage) X(O, mOpeningFlightDistance) X(O, mUnitCameraUnit) X(O, mSlowCamera)      \
  X(O, mTurnOrdersObserver) X(O, mTurnEnded) X(O, mCoopResigned) X(O, mKeepVisibility) X(O, mCameraRequest)          \
  X(O, mCameraFollow) X(O, mDebugOption) X(O, mResigned) X(O, mLobbyGame) X(O, mCoopHandOver)                        \
  X(O, mComputerTurnOver) X(O, mSendAtTurnEnd) X(O, mBusyTimer) X(O, mTickDelay) X(O, mTipShown)                     \
  X(O, mSelectHighlight)                                                                                             \
  X(O, mDebugDisplayMode) X(O, mTickAccumulator) X(O, mTickRate) X(O, mScriptCallSerial) X(O, mSettingUp)            \
  X(O, mBattleStarted) X(O, mAlternateMode) X(O, mForcePhase) X(O, mAIRebuildRequested)      \
  X(O, mDepartedCoopPlayer) X(O, mTurnOrderCount) X(O, mForcePoints) X(O, mStyleIndex) X(O, mTileFlagBits)           \
  X(O, mEffectsFile) X(O, mMapPins) X(O, mPointerTile) X(O, mCompass) X(O, mSideIcons) X(O, mScenEdBonusNames)       \
  X(O, mAchievementSlots) X(O, mDeployTile) X(O, mChatMessages) X(O, mOutOfStep) X(O, mHasInitialState)              \
  X(O, mSenderVersion) X(O, mPendingOrders) X(O, mReplayOrders) X(O, mReplayPosition) X(O, mOrderChoices)            \
  X(O, mTargetX) X(O, mTargetY) X(O, mSelectedBonus) X(O, mTargetMarks) X(O, mAnimSlots)

#define FUZZ_MAP_VALUES(X, O)                                                                                      \
  X(O, mChecksums) X(O, mLightingSlots) X(O, mCurrentLighting) X(O, mFullLight) X(O, mSideId) X(O, mPlacements)      \
  X(O, mPlacementCount) X(O, mPoints) X(O, mPointsCoop) X(O, mBonusNames) X(O, mBonusCount) X(O, mAIPoints)          \
  X(O, mReinforcements) X(O, mFileChecksum) X(O, mFlags) X(O, mStyle) X(O, mSquadTextures) X(O, mScenarioMarks)      \
  X(O, mGoalCount) X(O, mGoalChecksum) X(O, mRebuildSuspended) X(O, mStartTime) X(O, mMinPerTurn)                    \
  X(O, mHorizontalEdges) X(O, mVerticalEdges)

// The combat object's switches, and its route finder's lists and cost map.
#define FUZZ_COMBAT_VALUES(X, O)                                                                                   \
  X(O, mSyncLogging) X(O, mActingUnit) X(O, mReactionMode) X(O, mFastMove) X(O, mLosRequest) X(O, mUpdateAll)        \
  X(O, mIdle) X(O, mRouteList) X(O, mQueryList) X(O, mCostMapFreeze) X(O, mCostMap) X(O, mCostWidth)                 \
  X(O, mCostHeight) X(O, mFlatCosts) X(O, mDisplayedRoute) X(O, mCellGeneration)

// The attribute names a file's side data replaces.
#define FUZZ_ARENA_VALUES(X, O) \
  X(O, mAttribNames) X(O, mAttribHashes) X(O, mNumAttribs) X(O, mAttribKeys) X(O, mAttribSlots) X(O, mArrayNames) \
  X(O, mNumArrays)

template <class T>
void CopyValue(T& to, const T& from) {
  if constexpr (std::is_array_v<T>) {
    for (std::size_t i = 0; i < std::extent_v<T>; ++i) CopyValue(to[i], from[i]);
  } else {
    to = from;
  }
}

// A hash of values that two battles set up apart agree on: a pointer counts by what it names
// (a script instance or a unit by its id, anything else by whether it is there).
class CValueHash {
 public:
  template <class T>
  void Add(const T& value) {
    if constexpr (std::is_array_v<T>) {
      for (const auto& element : value) Add(element);
    } else if constexpr (std::is_pointer_v<T>) {
      AddPointer(value);
    } else if constexpr (std::is_trivially_copyable_v<T>) {
      Bytes(&value, sizeof value);
    } else {
      AddObject(value);
    }
  }
  void Bytes(const void* bytes, std::size_t size) {
    mBytes.insert(mBytes.end(), static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
  }
  std::uint64_t Get() const { return HashBytes(mBytes.data(), static_cast<std::uint32_t>(mBytes.size())); }

 private:
  void AddPointer(const void* pointer) { Add(pointer != nullptr); }
  void AddPointer(const CScriptInstance* instance) { Add(instance ? instance->GetId() : 0u); }
  void AddPointer(const CUnit* unit) { Add(unit ? unit->GetId() : -1); }
  template <class T>
  void AddObject(const std::vector<T>& list) {
    Add(list.size());
    for (const T& element : list) Add(element);
  }
  template <class T>
  void AddObject(const CKArray<T>& list) {
    Add(list.mArrayCount);
    for (const T& element : list) Add(element);
  }
  template <class C>
  void AddObject(const std::basic_string<C>& text) {
    Add(text.size());
    Bytes(text.data(), text.size() * sizeof(C));
  }
  template <class F>
  void AddObject(const std::function<F>& function) {
    Add(static_cast<bool>(function));
  }
  void AddObject(const CKString& text) { AddObject(std::u16string(text.GetText(), static_cast<std::size_t>(text.GetLength()))); }
  void AddObject(const TMapPin& pin) {
    Add(pin.mText);
    Add(pin.mTileX);
    Add(pin.mTileY);
  }
  void AddObject(const TChatMessage& message) {
    Add(message.side);
    Add(message.text);
  }
  void AddObject(const TOrderChoice& choice) {
    for (std::int32_t value : {choice.result, choice.function, choice.kind, choice.owner, choice.value}) Add(value);
    Add(choice.enabled);
    Add(choice.label);
  }
  void AddObject(const TBattleSetupRecord& setup) {
    for (const std::string* text : {&setup.scenarioPath, &setup.mapPath, &setup.scenarioName, &setup.sourceText})
      Add(*text);
    Add(setup.playerSide);
    Add(setup.headless);
    Add(setup.online);
  }
  void AddObject(const TBattlePlugin& plugin) {
    Add(plugin.folder);
    Add(plugin.title);
    Add(plugin.description);
    Add(plugin.root);
    Add(plugin.script);
    Add(plugin.active);
    Add(plugin.held);
  }

  std::vector<std::uint8_t> mBytes;
};

#define FUZZ_DECLARE(O, name) std::remove_cvref_t<decltype(std::declval<O&>().name)> name{};
#define FUZZ_KEEP(O, name) CopyValue(values.name, owner.name);
#define FUZZ_PUT(O, name) CopyValue(owner.name, values.name);
#define FUZZ_HASH(O, name) hash.Add(owner.name);
#define FUZZ_VALUES(Values, Owner, LIST)                                                          \
  struct Values {                                                                                 \
    LIST(FUZZ_DECLARE, Owner)                                                                     \
  };                                                                                              \
  [[maybe_unused]] void KeepValues(const Owner& owner, Values& values) { LIST(FUZZ_KEEP, Owner) }     \
  [[maybe_unused]] void PutValuesBack(Owner& owner, const Values& values) { LIST(FUZZ_PUT, Owner) } \
  [[maybe_unused]] std::uint64_t HashValues(const Owner& owner) {                                  \
    CValueHash hash;                                                                              \
    LIST(FUZZ_HASH, Owner)                                                                        \
    return hash.Get();                                                                            \
  }

FUZZ_VALUES(TBattleValues, TBattleScreenState, FUZZ_BATTLE_VALUES)
FUZZ_VALUES(TMapValues, CBattleMap, FUZZ_MAP_VALUES)
FUZZ_VALUES(TCombatValues, CCombat, FUZZ_COMBAT_VALUES)
FUZZ_VALUES(TArenaValues, CSideArena, FUZZ_ARENA_VALUES)

// The battle state as the battle's writer puts it (compressed, as every store it writes).
std::vector<std::uint8_t> StateBytes(CBattleDisplay& battle) {
  BattleState written;
  battle.StateStore().WriteBattleState(&written);
  BattleState copy;
  written.CopyTo(copy);
  return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
}

std::uint64_t StoreHash(BattleState& store) {
  BattleState copy;
  store.CopyTo(copy);
  return HashBytes(copy.GetData(), copy.GetDataSize());
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The instances of the script manager, in their order.
std::vector<std::pair<const CScriptInstance*, std::uint32_t>> Instances(const CScriptManager& scripts) {
  std::vector<std::pair<const CScriptInstance*, std::uint32_t>> list;
  for (std::uint32_t i = 0; i < scripts.GetInstanceCount(); ++i)
    list.emplace_back(scripts.GetInstance(i), scripts.GetInstance(i)->GetId());
  return list;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The lines in which two texts differ, numbered, each as "-" in the first and "+" in the second.
std::string Difference(const std::string& first, const std::string& second) {
  const std::vector<std::string> a = Lines(first), b = Lines(second);
  std::string out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string lineA = i < a.size() ? a[i] : "", lineB = i < b.size() ? b[i] : "";
    if (lineA != lineB) out += std::to_string(i + 1) + " -" + lineA + "\n" + std::to_string(i + 1) + " +" + lineB + "\n";
  }
  return out;
}

// The log lines of an input run by a checking Run; the set-up and the put-back leave none.
std::string* gLogLines = nullptr;
void KeepLogLine(const char* text) {
  if (gLogLines) (*gLogLines += text) += '\n';
}

bool TraceIsEmpty(CScriptTrace& trace) {
  return trace.GetCount() == 0 && trace.GetPhase() == 0 && !trace.HasReported() &&
         trace.GetEntries(0).mArrayCount == 0 && trace.GetEntries(1).mArrayCount == 0 &&
         trace.GetStacks(0).mArrayCount == 0 && trace.GetStacks(1).mArrayCount == 0;
}

}  // namespace

struct CFuzzDuel::TSnapshot {
  BattleState state;
  std::vector<std::uint8_t> stateBytes;
  CSide sides[MAX_BATTLE_SIDES];
  BattleState store;
  TBattleValues battle;
  TMapValues map;
  TCombatValues combat;
  TArenaValues arena;
  const CKArray<TRouteStep>* checkRoute = nullptr;
  std::uint32_t randomSeed = 0;
  CHeadlessBattle::TSeamMark seams;
  std::vector<std::pair<const CScriptInstance*, std::uint32_t>> instances;
};

// One battle set up on one map, with the snapshot it is put back from.
struct CFuzzDuel::TKept {
  // The map file the battle stands on (empty for the scenario's own).
  std::vector<std::uint8_t> map;
  std::unique_ptr<CHeadlessBattle> session;
  std::unique_ptr<TSnapshot> snapshot;
  std::string setUpPrint;
  // An input took the battle since it was put back.
  bool taken = false;
  // The last input was refused and left the state as the set-up's.
  bool stateKept = false;
  // The battle's count of state reads when it was last handed out.
  std::uint32_t stateReads = 0;
};

namespace {

// The kept battles: the first maps met stay (the seeds' maps, which most inputs keep), and the
// last place goes to the newest of the others.
constexpr std::size_t kMostKept = 4;

}  // namespace

CFuzzDuel::CFuzzDuel(std::string dataFolder, std::int32_t gameMode, EFuzzDuelStart start)
    : mDataFolder(std::move(dataFolder)),
      mGameMode(gameMode),
      mStart(start),
      mCheck(std::getenv("SALIENT_FUZZ_CHECK_RESTORE") != nullptr) {}

CFuzzDuel::~CFuzzDuel() { Drop(); }

const std::string& CFuzzDuel::SetUpFingerprint() const {
  static const std::string none;
  return mCurrent ? mCurrent->setUpPrint : none;
}

CHeadlessBattle& CFuzzDuel::Take(const std::string& mapPath) {
  std::vector<std::uint8_t> map;
  if (!mapPath.empty()) map = FileBytes(mapPath);
  TKept& kept = Ready(map);
  kept.taken = true;
  kept.stateReads = ScreenState(kept.session->Battle()).mStateReads;
  ++mTakes;
  return *kept.session;
}

void CFuzzDuel::Clean() {
  if (!mCurrent) {
    Ready({});
    return;
  }
  const TKept* chosen = mCurrent;
  for (const auto& kept : mKept)
    if (!kept->map.empty() && (chosen->taken || !kept->taken)) chosen = kept.get();
  Ready(chosen->map);
}

CFuzzDuel::TKept& CFuzzDuel::Ready(const std::vector<std::uint8_t>& map) {
  const std::size_t logged = gLogLines ? gLogLines->size() : 0;
  // The set-up and the put-back read the data (the lighting, for one) from the data folder.
  testsupport::ScopedWorkingFolder keep(mDataFolder);
  TKept* found = nullptr;
  for (const auto& kept : mKept)
    if (kept->map == map) found = kept.get();
  if (found) {
    Restore(*found);
  } else {
    // A battle goes only with those set up after it (the first one's string tables serve
    // them all): the one set up last makes room for the map met now.
    if (mKept.size() >= kMostKept) {
      if (mCurrent == mKept.back().get()) mCurrent = nullptr;
      mKept.pop_back();
    }
    SetUp(map);
  }
  if (gLogLines) gLogLines->resize(logged);
  // The battle readied (a put-back that could not be exact set up a new one).
  return *mCurrent;
}

void CFuzzDuel::Restore(TKept& kept) {
  mCurrent = &kept;
  kept.session->MakeCurrent();
  if (kept.taken) {
    kept.taken = false;
    if (!PutBack(kept)) {
      // Set up anew, the others with it: they go in the reverse order of their set-ups.
      const std::vector<std::uint8_t> map = kept.map;
      Drop();
      SetUp(map);
    }
  } else {
    // The other battle, or the input's own work before the battle, may have drawn from the
    // shared generator since this one was put back.
    SetRandomSeed(kept.snapshot->randomSeed);
  }
  if (!mCheck) return;
  const std::string print = Fingerprint();
  if (print != mCurrent->setUpPrint)
    KernelFatalErrorF("The duel put back differs from its set-up (-):\n%s", Difference(mCurrent->setUpPrint, print).c_str());
}

CFuzzDuel::TKept& CFuzzDuel::SetUp(const std::vector<std::uint8_t>& map) {
  auto kept = std::make_unique<TKept>();
  kept->session = std::make_unique<CHeadlessBattle>();
  // The shared generator as a new process has it: the set-up draws from it.
  SetRandomSeed(0);
  THeadlessOptions options;
  options.dataFolder = mDataFolder;
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  options.gameMode = mGameMode;
  std::string error;
  if (!kept->session->Set(options, error)) KernelFatalErrorF("The duel cannot be set up: %s", error.c_str());
  if (mStart == EFuzzDuelStart::Battle) {
    kept->session->Begin();
  } else {
    char path[KERNEL_MAX_PATH] = {};
    if (!map.empty()) {
      std::FILE* file = UserFilePath(SKIRMISH_MAP_FILE, path) ? std::fopen(path, "wb") : nullptr;
      if (!file || std::fwrite(map.data(), 1, map.size(), file) != map.size() || std::fclose(file) != 0)
        KernelFatalErrorF("Cannot write the skirmish map %s", path);
    }
    kept->session->SetUpForLoad(path);
    if (path[0]) std::remove(path);
  }
  if (std::getenv("SALIENT_FUZZ_VERBOSE")) KernelSetDebuggerOutputEnabled(true);
  kept->map = map;
  ++mSetUps;

  CBattleDisplay& battle = kept->session->Battle();
  auto snapshot = std::make_unique<TSnapshot>();
  // The write turns the multiplayer modes' sync logging on: the battle is kept as it is after it.
  battle.StateStore().WriteBattleState(&snapshot->state);
  // Only a checking run compares a refused file's state with the set-up's.
  if (mCheck) snapshot->stateBytes = StateBytes(battle);
  battle.StateStore().GetStore().CopyTo(snapshot->store);
  CopyValue(snapshot->sides, TBattleStateAccess::Sides(battle));
  KeepValues(ScreenState(battle), snapshot->battle);
  KeepValues(*battle.GetMap(), snapshot->map);
  KeepValues(*battle.GetCombat(), snapshot->combat);
  KeepValues(*gSideArena, snapshot->arena);
  snapshot->checkRoute = &battle.GetCombat()->GetCheckRoute();
  snapshot->randomSeed = RandomSeed();
  snapshot->seams = kept->session->MarkSeams();
  snapshot->instances = Instances(battle.GetScriptManager());
  // The queues and the trace are made anew when the battle is put back.
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q)
    if (battle.Viz().GetVizQueue(q)->GetCount() != 0) KernelFatalError("The duel's set-up left visual steps", __FILE__, __LINE__);
  if (battle.Viz().IsCameraWaiting() || !TraceIsEmpty(*battle.GetSyncTrace()))
    KernelFatalError("The duel's set-up left a camera step or draws in the trace", __FILE__, __LINE__);
  kept->snapshot = std::move(snapshot);
  mKept.push_back(std::move(kept));
  mCurrent = mKept.back().get();
  mCurrent->setUpPrint = Fingerprint();
  return *mCurrent;
}

bool CFuzzDuel::PutBack(TKept& kept) {
  CBattleDisplay& battle = kept.session->Battle();
  CScriptManager& scripts = battle.GetScriptManager();
  TSnapshot& snapshot = *kept.snapshot;

  // Every instance of the set-up must still be there, in its order: the battle and the world
  // hold them.
  {
    std::size_t next = 0;
    for (const auto& entry : Instances(scripts))
      if (next < snapshot.instances.size() && entry == snapshot.instances[next]) ++next;
    if (next != snapshot.instances.size()) return false;
  }

  // The units whole, then the state over them: the state's reader keeps what a unit record
  // does not hold. Their visual chains go with the old queues.
  CopyValue(TBattleStateAccess::Sides(battle), snapshot.sides);
  for (CSide& side : TBattleStateAccess::Sides(battle))
    for (CUnit& unit : side.mUnits) unit.mChainHead = nullptr;
  battle.Viz().CreateVizQueues();
  // The trace emptied in place: a new one costs the allocation of its lists on every input. Its
  // context is written before every use; a trace that reported a fault is made anew.
  CScriptTrace& trace = *battle.GetSyncTrace();
  if (trace.HasReported()) {
    battle.CreateTrace();
  } else {
    trace.Clear();
    trace.SetCount(0);
    trace.SetPhase(0);
  }
  PutValuesBack(*gSideArena, snapshot.arena);
  if (!kept.stateKept) {
    BattleState state;
    snapshot.state.CopyTo(state);
    if (!battle.StateStore().ReadBattleState(&state, true)) return false;
  }
  kept.stateKept = false;

  // What the input made beside the set-up's instances goes; a unit on one of them is a unit
  // the state did not put back.
  {
    std::vector<CScriptInstance*> extra;
    for (std::uint32_t i = 0; i < scripts.GetInstanceCount(); ++i) {
      CScriptInstance* instance = scripts.GetInstance(i);
      bool found = false;
      for (const auto& entry : snapshot.instances) found = found || entry.first == instance;
      if (!found) extra.push_back(instance);
    }
    for (const CSide& side : TBattleStateAccess::Sides(battle))
      for (const CUnit& unit : side.mUnits)
        for (CScriptInstance* instance : extra)
          if (unit.mScript == instance) return false;
    for (CScriptInstance* instance : extra) scripts.RemoveInstance(instance);
  }

  PutValuesBack(ScreenState(battle), snapshot.battle);
  PutValuesBack(*battle.GetMap(), snapshot.map);
  PutValuesBack(*battle.GetCombat(), snapshot.combat);
  battle.GetCombat()->SetCheckRoute(*const_cast<CKArray<TRouteStep>*>(snapshot.checkRoute));
  snapshot.store.CopyTo(battle.StateStore().GetStore());
  SetRandomSeed(snapshot.randomSeed);
  kept.session->ResetSeams(snapshot.seams);
  return true;
}

void CFuzzDuel::Refused() {
  if (!mCurrent || !mCurrent->taken) return;
  // Refused before any state was read into the battle: the state is still the put-back's.
  // Most refused files end there, and reading the state back costs more than the rest.
  const CBattleDisplay& battle = mCurrent->session->Battle();
  mCurrent->stateKept = battle.State().mStateReads == mCurrent->stateReads;
  // Writing the state to compare costs more than reading it back: only a checking run looks,
  // and spares the read after a refusal that read the battle's own state back, too.
  if (!mCheck) return;
  const bool same = StateBytes(mCurrent->session->Battle()) == mCurrent->snapshot->stateBytes;
  if (!same) KernelFatalError("A refused file changed the battle state", __FILE__, __LINE__);
  mCurrent->stateKept = true;
}

void CFuzzDuel::Drop() {
  // In the reverse order of their set-ups: each battle screen puts back the context it found.
  while (!mKept.empty()) mKept.pop_back();
  mCurrent = nullptr;
}

std::string CFuzzDuel::Fingerprint() {
  CBattleDisplay& battle = mCurrent->session->Battle();
  std::string print;
  auto line = [&print](const char* name, std::uint64_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %016llx\n", name, static_cast<unsigned long long>(value));
    print += text;
  };
  {
    const std::vector<std::uint8_t> state = StateBytes(battle);
    line("state", HashBytes(state.data(), static_cast<std::uint32_t>(state.size())));
  }
  line("store", StoreHash(battle.StateStore().GetStore()));
  CValueHash instances;
  for (const auto& [instance, id] : Instances(battle.GetScriptManager())) {
    instances.Add(id);
    instances.Add(instance->GetScript()->GetCRC());
  }
  line("instances", instances.Get());
  line("instance count", battle.GetScriptManager().GetInstanceCount());
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) {
    const CVizQueue& queue = *battle.Viz().GetVizQueue(q);
    line("visual steps", queue.GetCount());
    line("visual sequence", queue.GetLastSequenceId());
  }
  line("camera wait", battle.Viz().IsCameraWaiting());
  line("trace empty", TraceIsEmpty(*battle.GetSyncTrace()));
  line("tips", battle.GetSystemTipCount());
  line("effect kinds", battle.Effects().GetParticles()->GetEffectDefCount());
  line("battle values", HashValues(battle.State()));
  line("map values", HashValues(*battle.GetMap()));
  line("combat values", HashValues(*battle.GetCombat()));
  line("arena values", HashValues(*gSideArena));
  line("random seed", RandomSeed());
  const CHeadlessBattle::TSeamMark seams = mCurrent->session->MarkSeams();
  line("question", seams.waiting != nullptr);
  line("requests", seams.requests);
  return print;
}

namespace fuzzduel {

namespace {

// Frames a replay may take before the target gives up on it (a record far in the future).
constexpr int kMostReplayFrames = 4000;
// Frames a loaded battle runs: enough for its first orders and visual steps to start.
constexpr int kLoadedFrames = 50;

}  // namespace

std::string RunTurnFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size) {
  return RunBoundedTurnFile(duel, data, size, TParserBounds{});
}

std::string RunBoundedTurnFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size,
                               const TParserBounds& bounds) {
  // The battle works from the data folder; the fuzzer's own paths are relative to where it
  // was started.
  testsupport::ScopedWorkingFolder keep(duel.DataFolder());
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN, bounds);
  if (file.HasError()) return "unreadable";
  CBattleDisplay& battle = duel.Take().Battle();
  if (!battle.SaveGame().LoadBattle(file)) {
    duel.Refused();
    return "refused";
  }
  // A file with the state its turn began in replays from that state; one without has begun
  // its replay in the load.
  if (ScreenState(battle).mHasInitialState && ScreenState(battle).mReplayPosition == -1)
    battle.TurnFiles().StartReplay();
  int frame = 0;
  for (; frame < kMostReplayFrames && ScreenState(battle).mReplayPosition != -1; ++frame) battle.Update(true, true);
  return "replayed in " + std::to_string(frame) + " frames";
}

std::string RunSaveFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size) {
  CParserFile file(data, size, false, nullptr, PARSER_ERRORS_RETURN);
  return RunParsedSave(duel, file);
}

std::string RunParsedSave(CFuzzDuel& duel, CParserFile& file) {
  testsupport::ScopedWorkingFolder keep(duel.DataFolder());
  if (file.HasError()) return "unreadable";
  std::string mapPath;
  if (IsSkirmishFile(file)) {
    // The map is checked before any battle stands on it, as when the game loads a save: the
    // check meets no battle, so it reads nothing of the one kept here and changes nothing.
    duel.Clean();
    BattleContext* context = InstalledBattleContext();
    InstallBattleContext(nullptr);
    std::string reason;
    const bool saved = SaveSkirmishMap(file, mapPath, reason);
    InstallBattleContext(context);
    if (!saved) return "map refused";
  }
  CHeadlessBattle& session = duel.Take(mapPath);
  if (!mapPath.empty()) std::remove(mapPath.c_str());
  if (!session.LoadSetUp(file)) {
    duel.Refused();
    return "refused";
  }
  CBattleDisplay& battle = session.Battle();
  for (int frame = 0; frame < kLoadedFrames; ++frame) battle.Update(true, true);
  return "loaded";
}

bool Rewind(CParserFile& file) {
  if (file.HasError()) return false;
  auto rewind = [](CParserChunk& chunk) {
    chunk.ClearReadFlags();
    chunk.SetSequential(false);
  };
  rewind(*file.GetDefaultChunk());
  for (std::uint32_t i = 0; i < file.GetChunkCount(); ++i) rewind(*file.GetChunk(static_cast<std::int32_t>(i)));
  return true;
}

void Run(CFuzzDuel& duel, const std::function<std::string()>& input) {
  // Replaying one input with SALIENT_FUZZ_VERBOSE set tells what it did.
  static const bool verbose = std::getenv("SALIENT_FUZZ_VERBOSE") != nullptr;
  if (!duel.Checks()) {
    const std::string what = input();
    if (verbose) std::fprintf(stderr, "==fuzz== the input: %s\n", what.c_str());
    return;
  }
  // The first run meets the battle put back, the second one a battle set up anew.
  std::string runs[2];
  for (std::string& run : runs) {
    if (&run == &runs[1]) duel.Drop();
    std::string lines;
    gLogLines = &lines;
    KernelSetLogHook(&KeepLogLine);
    const std::uint32_t takes = duel.Takes();
    run = input();
    KernelSetLogHook(nullptr);
    gLogLines = nullptr;
    run += "\n" + lines + (duel.Takes() != takes ? duel.Fingerprint() : std::string("the battle not taken\n"));
  }
  if (runs[0] != runs[1])
    KernelFatalErrorF("The input ran otherwise the second time (+):\n%s", Difference(runs[0], runs[1]).c_str());
}

}  // namespace fuzzduel
