#pragma once
// The battle screen's orders and their replay: the choices offered, the pending and replayed
// records, and what a received turn's replay found.
// Part of the battle screen's state (BattleScreenState.h), private to CBattleDisplay.
#include "battle/orders/OrderChoice.h"
#include "battle/orders/OrderRecord.h"
#include "battle/state/BattleLimits.h"

#include <cstdint>
#include <functional>
#include <vector>

class CUIObject;

// Hears a turn's orders just before the end of the turn empties the replay list.
using TTurnOrdersObserver = std::function<void(const std::vector<TOrderRecord>&)>;

struct TBattleOrderState {
  std::uint8_t mIconMask = 0;
  std::uint8_t mSingleClick = 0;
  std::int32_t mIconPriority = 0;
  // The UI object the UI built-ins act on (SetUITexture, the tooltip built-ins) while a check
  // or an order button's hook runs, else null; the order bar's buttons, slot by slot (null
  // without a window), each the current object while a check runs on it.
  CUIObject* mCurrentUIObject = nullptr;
  CUIObject* mOrderButtons[MAX_ORDER_CHOICES] = {};
  // Hears the turn's orders just before the end of a turn empties the replay list (the
  // headless runner's digest).
  TTurnOrdersObserver mTurnOrdersObserver;
  std::int32_t mTurnOrderCount = 0;
  std::int32_t mReplayViewer = -1;
  // The replay's state: the battle went out of step (once a battle), the loaded turn file
  // carried the state its turn started from, and the version of the program that sent it.
  std::uint8_t mOutOfStep = 0;
  std::uint8_t mHasInitialState = 0;
  std::uint32_t mSenderVersion = 0;
  // Replayed records that ran nothing here without being refused, each warned of: no such unit
  // or bonus card, or no such FUNCTION in its script. A receiver that must run every order
  // reads it.
  std::uint32_t mReplayRecordsNotRun = 0;
  std::vector<TOrderRecord> mPendingOrders;
  std::uint32_t mDroppedOrders = 0;  // dropped, the pending list full, since it last took one
  std::vector<TOrderRecord> mReplayOrders;
  // The custom orders this machine's own scripts issued while the replay ran, each waiting for
  // the received record that should be it (battle/turns/BattleReplay.cpp).
  std::vector<TOrderRecord> mReplayIssued;
  std::int32_t mReplayPosition = -1;  // -1 no replay, -2 pending
  // Battle updates a received turn's replay still holds after an order's visual steps have
  // ended, before it runs on to the next order: the watching player sees each order play out.
  std::int32_t mReplayHold = 0;
  // The offered choices and the target they were built for (-1 none).
  std::vector<TOrderChoice> mOrderChoices;
  std::int32_t mTargetX = -1;
  std::int32_t mTargetY = -1;
};
