// The named changes of the battle screen's state that code outside the battle makes: each
// says what it is for, so that a reader of the state finds who may change it.
#include "battle/BattleDisplay.h"

#include <utility>

// The headless runner's digest hears each turn's orders; a runner that sends turns wraps the
// observer it found, so it takes it out first.
void CBattleDisplay::SetTurnOrdersObserver(TTurnOrdersObserver observer) { mTurnOrdersObserver = std::move(observer); }

TTurnOrdersObserver CBattleDisplay::TakeTurnOrdersObserver() { return std::exchange(mTurnOrdersObserver, nullptr); }

// A runner that writes the state many times a turn does not want its size in the log each time.
void CBattleDisplay::SetLogStateSizes(bool log) { mLogStateSizes = log; }

// One run that chooses both sides' forces has no step of a purchase by mail to wait for.
void CBattleDisplay::SetForcePhase(std::uint8_t phase) { mForcePhase = phase; }

// A side's own computer script, in place of the battle's.
void CBattleDisplay::SetSideAIScript(std::uint32_t side, CScriptInstance* script) { mSideAIScripts[side] = script; }

// A chat line that goes with the turn, as the chat panel's OK adds one.
void CBattleDisplay::AddChatMessage(TChatMessage message) { mChatMessages.push_back(std::move(message)); }

// The computer's end of turn waits at least `ticks` more.
void CBattleDisplay::HoldComputerEnd(std::int32_t ticks) { mAIEndDelay = ticks; }

// A slot put aside and back: the state a turn's hash covers leaves this player's own markers out.
void CBattleDisplay::SetAnimSlot(std::uint32_t index, const TBattleAnimSlot& slot) { mAnimSlots[index] = slot; }

// The selection as a raw index, without the move display that SetCurrentSelectedUnit follows
// it with: for a state set aside and restored, where nothing must be drawn or run.
void CBattleDisplay::SetSelectionIndex(std::int32_t index) { mSelectedUnit = index; }

// This machine's co-operative partner number (-1 none).
void CBattleDisplay::SetLocalCoopSlot(std::int32_t slot) { mLocalCoopSlot = slot; }

// Flips bits of a received record's seed, as a damaged or forged turn carries it: the runner's
// check that the replay notices a battle out of step.
void CBattleDisplay::FlipReplaySeed(std::size_t index, std::uint32_t bits) { mReplayOrders[index].seedBefore ^= bits; }
