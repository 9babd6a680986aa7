/*
 * Writes a battle down as text while it is played, so that two plays can be compared line by line.
 * Three sources append to the caller's string in the order things happen: the log hook, the
 * turn-orders observer and the caller's own calls for starts and new orders. Orders reach it by
 * two routes, and a shared count of those already printed keeps each from being listed twice.
 * Closing adds the end positions, settles the verdict and detaches; finishing appends the requests
 * and the tail held back for them.
 */
#include "battle/BattleDigest.h"

#include "kernel/text/KernelText.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/combat/Combat.h"
#include "world/state/BattleState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The digest that catches the log's lines (one at a time).
CBattleDigest* gCatching = nullptr;

}  // namespace

// Each byte is mixed in before the multiplication, so the order of the bytes matters; with size 0
// the starting value comes back and `bytes` is not read.
std::uint64_t HashBytes(const std::uint8_t* bytes, std::uint32_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint32_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string UnitLine(const CUnit& unit, const char* what) {
  std::uint32_t alive = 0;
  for (std::uint32_t m = 0; m < unit.mManCount; ++m) alive += unit.mMen[m].IsNormal() ? 1u : 0u;
  // A dead unit is marked " dead" even if it is also carried.
  return KernelFormat("unit %d %s %d %d men %u status %d ap %d suppr %d%s\n", unit.GetId(), what,
                               unit.mTileX, unit.mTileY, alive, unit.mStartState, unit.GetSquadDef(esaAP),
                               unit.GetAttrib("Suppr"), unit.mDead ? " dead" : (unit.IsCarried() ? " carried" : ""));
}

std::string CBattleDigest::OrderLine(const TOrderRecord& record) {
  std::string line = KernelFormat("order tick %d kind %d owner %d function %s args", record.tick, record.kind, record.owner,
                            record.name[0] ? record.name : "-");
  for (std::int32_t a = 0; a < ORDER_ARG_COUNT; ++a) line += KernelFormat(" %d", record.args[a]);
  line += KernelFormat(" seeds %08x %08x\n", record.seedBefore, record.seedAfter);
  return line;
}

CBattleDigest::CBattleDigest(CBattleDisplay& battle, std::string& text)
    : mBattle(battle), mText(text), mGuardWarnings(SyncSeedGuardWarnings()) {
  gCatching = this;
  // The earlier hook must be read before ours replaces it, as it is both forwarded to and put back
  // later.
  mPreviousHook = KernelGetLogHook();
  KernelSetLogHook(CatchLogLine);
  // The observer holds `this`, so it has to be removed before the digest goes.
  mBattle.TurnFiles().SetTurnOrdersObserver(
      [this](const std::vector<TOrderRecord>& records) { OnTurnOrders(records); });
  mListening = true;
}

CBattleDigest::~CBattleDigest() { StopListening(); }

// Runs from both Close and the destructor; the flag makes the second run do nothing, so a hook
// installed in between is not overwritten.
void CBattleDigest::StopListening() {
  if (!mListening) return;
  mListening = false;
  KernelSetLogHook(mPreviousHook);
  if (gCatching == this) gCatching = nullptr;
  mBattle.TurnFiles().SetTurnOrdersObserver(nullptr);
}

void CBattleDigest::CatchLogLine(const char* text) {
  CBattleDigest* digest = gCatching;
  if (!digest) return;
  const bool outOfStep = std::strncmp(text, "OOS", 3) == 0;
  if (std::strncmp(text, "RQ:", 3) == 0 || std::strncmp(text, "RD:", 3) == 0 || outOfStep) {
    digest->mText += text;
    digest->mText += '\n';
    digest->mOutOfStepLines += outOfStep ? 1u : 0u;
  }
  // Every line is passed on, including those the digest does not keep.
  if (digest->mPreviousHook) digest->mPreviousHook(text);
}

void CBattleDigest::OnTurnOrders(const std::vector<TOrderRecord>& records) {
  // A turn's end hands over its orders and starts the next half-turn, whose line follows them
  // at once: a turn that ends within one frame is still listed.
  for (std::size_t i = mPrinted; i < records.size(); ++i) mText += OrderLine(records[i]);
  mPrinted = 0;
  ++mHalfTurns;
  const CCombat* combat = mBattle.GetCombat();
  mText += KernelFormat("half-turn %d side %d seed %08x\n", mBattle.State().mHalfTurn, mBattle.State().mSideToMove,
                        combat ? combat->mSeed : 0u);
}

void CBattleDigest::AddNewOrders() {
  for (; mPrinted < mBattle.State().mReplayOrders.size(); ++mPrinted) mText += OrderLine(mBattle.State().mReplayOrders[mPrinted]);
}

void CBattleDigest::AddStartLines() {
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& units = mBattle.GetSide(s);
    for (std::uint32_t i = 0; i < units.mUnitCount; ++i) {
      const CUnit& unit = units.mUnits[i];
      mText += KernelFormat("unit %d at %d %d\n", unit.GetId(), unit.mTileX, unit.mTileY);
    }
  }
}

bool CBattleDigest::Close() {
  // A second call returns the stored verdict and adds no lines.
  if (mClosed) return mOutOfStep;
  mClosed = true;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& units = mBattle.GetSide(s);
    for (std::uint32_t i = 0; i < units.mUnitCount; ++i) mText += UnitLine(units.mUnits[i], "ends at");
  }
  // A hook of local input that drew from the synchronised generator would part two machines.
  const std::uint32_t warned = SyncSeedGuardWarnings() - mGuardWarnings;
  if (warned != 0) mText += KernelFormat("seed guard warned %u times\n", warned);
  // Kept apart from the text because the requests must come before it, and taken now because
  // CloseBattle resets the winner and clears the units.
  mTail = KernelFormat("winner %d\n", mBattle.State().mWinner);
  BattleState state;
  BattleState copy;
  mBattle.StateStore().WriteBattleStateWithoutDataChecks(state);
  state.CopyTo(copy);
  mTail += KernelFormat("state %016llx\n", static_cast<unsigned long long>(HashBytes(copy.GetData(), copy.GetDataSize())));
  mOutOfStep = warned != 0 || mOutOfStepLines != 0;
  StopListening();
  return mOutOfStep;
}

bool CBattleDigest::Finish(const std::vector<std::int32_t>& requests) {
  const bool outOfStep = Close();
  for (std::int32_t code : requests) mText += KernelFormat("request %d\n", code);
  mText += mTail;
  // Emptied so that another call cannot add the winner and hash again.
  mTail.clear();
  return outOfStep;
}
