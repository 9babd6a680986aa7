#pragma once
// The battle screen's lobby and co-operative play: the turn sent and kept, the chat, the
// partners' phases and hand-overs.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/turns/TurnFileSections.h"

#include <cstdint>
#include <string>
#include <vector>

struct TBattleLobbyState {
  std::uint8_t mCoopLocalTurn = 0;
  std::int32_t mCoopPhase = 0;
  // Co-operative and multiplayer state: this player's co-operative slot (-1 none), the hold of
  // the computer's turn, a co-operative or network state value that bars the end of a turn,
  // and failed sends.
  std::int32_t mLocalCoopSlot = -1;
  std::uint8_t mCoopHold = 0;
  std::int32_t mNetworkState = 0;
  std::int32_t mSendFailures = 0;
  // Co-operative play: bits of the turn's end asked for (bit 2 by the computer's side).
  std::uint8_t mCoopEndRequest = 0;
  std::uint8_t mCoopResigned = 0;
  std::uint8_t mResigned = 0;
  // A finished game by mail that the lobby started to watch its last turn: its end leads
  // back to the lobby (the end of a running one sends the last turn with a message).
  std::uint8_t mLobbyGame = 0;
  // Bit 0: a co-operative hand-over is pending (the scripted part of the tick waits); bit 1:
  // end the turn at the end of this frame.
  std::uint8_t mCoopHandOver = 0;
  // A co-op game by mail: the local partner has ended his phase, and the turn goes to the
  // server once its orders are complete (the second partner's with the computer's phase after
  // it). Only his own request sets it: a replayed turn never sends.
  std::uint8_t mSendAtTurnEnd = 0;
  std::int32_t mDepartedCoopPlayer = -1;
  // Set by the first opening in send mode, until the next battle is set up.
  std::uint8_t mChatSendMode = 0;
  // The panel has been shown once in this battle (its first instruction told).
  std::uint8_t mChatInstructionShown = 0;
  // Set while a sent turn waits for the lobby's answer; while the battle stands still for it.
  std::uint8_t mWaitingForLobby = 0;
  std::uint8_t mBattleInactive = 0;
  // The last turn file saved for the lobby and how it went (a message only, a winner set),
  // kept until the server has taken it: a failed send goes again as it was saved.
  std::vector<std::uint8_t> mUnsentTurn;
  std::uint8_t mUnsentChatOnly = 0;
  std::uint8_t mUnsentWinnerSet = 0;
  // The kept turn is a co-op phase the battle has moved past, its orders cleared: the
  // player's next send, from End Turn or Send Turn, is that phase again.
  std::uint8_t mUnsentPhaseEnded = 0;
  // The kept turn never reached the user folder's turn file: its next send writes it first.
  std::uint8_t mUnsentUnstored = 0;
  std::vector<TChatMessage> mChatMessages;
  // The note of the kept turn (mUnsentTurn), handed to the lobby with it.
  std::string mUnsentNote;
  // The last load refused a received turn with its own box: the generic refusal stays away.
  std::uint8_t mTurnRefusalShown = 0;
};
