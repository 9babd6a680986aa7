// What the rest of the engine asks the battle: units by id and by reference, what is loaded
// on what, which unit to select next, whether input is blocked or the battle idle, and the
// co-operative and multiplayer state.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// The unit of either side whose saved self-reference is `value`, or null.
CUnit* CBattleDisplay::FindUnitBySavedRef(std::int32_t value) {
  for (CSide& side : mSides)
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i)
      if (side.mUnits[i].mReference == value) return &side.mUnits[i];
  return nullptr;
}

// The first unit loaded on the carrier, or null.
CUnit* CBattleDisplay::FindLoadedUnit(const CUnit& carrier) {
  if (carrier.mSide < 0 || carrier.mSide >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return nullptr;
  CSide& side = mSides[carrier.mSide];
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    CUnit& unit = side.mUnits[i];
    if (&unit != &carrier && unit.mCarrier == carrier.mIndex) return &unit;
  }
  return nullptr;
}

// Every unit loaded on the carrier loses all its men.
void CBattleDisplay::KillLoadedUnits(const CUnit& carrier) {
  if (carrier.mSide < 0 || carrier.mSide >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return;
  CSide& side = mSides[carrier.mSide];
  for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    CUnit& unit = side.mUnits[i];
    if (&unit != &carrier && unit.mCarrier == carrier.mIndex) unit.KillMen(0xFF);
  }
}

// The unit's own placement flag, or bits 1-2 of the flag byte of its side's placement at its tile.
bool CBattleDisplay::HasPlacementFlags(const CUnit& unit) {
  if (unit.mReinforcement & 1) return true;
  if (!mMap || unit.mSide < 0 || unit.mSide >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return false;
  std::uint32_t side = static_cast<std::uint32_t>(unit.mSide);
  for (std::uint32_t i = 0; i < mMap->mPlacementCount[side] && i < MAX_MAP_PLACEMENTS; ++i) {
    const MapUnitPlacement& p = mMap->mPlacements[side][i];
    if (p.x == unit.mTileX && p.y == unit.mTileY) return (p.flags & 6) != 0;
  }
  return false;
}

// The first unit after `after` (default the selected unit; wrapping to the first) of the side
// (default the side to move) that stands in play, is this player's, is not loaded, removed or dead,
// and (unless bit 0 of `flags`) has not acted this turn; -1 when none.
std::int32_t CBattleDisplay::NextSelectableUnit(std::uint32_t flags, std::int32_t side, std::int32_t after) {
  if (side < 0) side = mSideToMove;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || !mMap) return -1;
  if (after < 0) after = mSelectedUnit;
  CSide& units = mSides[side];
  auto selectable = [&](const CUnit& unit) {
    return mMap->IsPlayable(unit.mTileX, unit.mTileY) && IsLocalCoopOwner(unit.mTeam) && !unit.IsCarried() &&
           !unit.mRemoved && !unit.mDead && ((flags & 1) || !unit.mActed);
  };
  std::int32_t first = -1;
  for (std::uint32_t i = 0; i < units.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
    if (!selectable(units.mUnits[i])) continue;
    if (static_cast<std::int32_t>(i) > after) return static_cast<std::int32_t>(i);
    if (first < 0) first = static_cast<std::int32_t>(i);
  }
  return first;
}

// A loaded unit's carrier as the battle state stores it: side << 24 | (index + 1), 0 none.
std::uint32_t CBattleDisplay::RemapCarrier(const CUnit& unit) const {
  if (!unit.IsCarried()) return 0;
  return static_cast<std::uint32_t>(unit.mSide) << 24 | (static_cast<std::uint32_t>(unit.mCarrier) + 1);
}

// Co-operative play: whether this player owns what the owner value names; the partner's phase (0 or
// 1; -1 outside co-operative play and in the enemy's phase).
bool CBattleDisplay::IsLocalCoopOwner(std::int32_t owner) {
  if (Game().GetGameMode() != GAME_MODE_COOP || mLocalCoopSlot < 0) return true;
  return (owner & 1) == mLocalCoopSlot;
}

std::int32_t CBattleDisplay::GetCoopPhase() {
  if (Game().GetGameMode() != GAME_MODE_COOP || mSideToMove != 0) return -1;
  return mCoopPhase == 0 || mCoopPhase == 1 ? mCoopPhase : -1;
}

// Picks this machine's side in multiplayer play.
void CBattleDisplay::SetCoopSide() {
  std::int32_t mode = Game().GetGameMode();
  if (mode == GAME_MODE_COOP) {
    mPlayingAs = 0;
    TakeLobbyCoopSlot();
  } else if (mode == GAME_MODE_VERSUS) {
    const std::string& text = mSetup.sourceText;
    std::size_t equals = text.find('=');
    if (text.empty() || equals == std::string::npos) {
      mPlayingAs = Lobby().GetLocalSide();
    } else {
      std::int32_t number = std::atoi(text.substr(0, equals).c_str());
      bool mine = KernelStricmp(text.c_str() + equals + 1, Lobby().GetLocalPlayerName()) == 0;
      if (number != 0 && number != 1) {
        // The text travels in files from the other player: a side no battle has is not taken.
        KernelWarning("The multiplayer side text names side %d: playing the lobby's side", number);
        mPlayingAs = Lobby().GetLocalSide();
      } else {
        mPlayingAs = mine ? number : (number + 1) & 1;
      }
    }
  } else {
    return;
  }
  KernelDebugPrint("Playing as: %d", mPlayingAs);
}

// In co-operative play, this machine's partner is the side the lobby's record of the game gives its
// player; without a lobby game the slot stays as it is.
void CBattleDisplay::TakeLobbyCoopSlot() {
  if (Game().GetGameMode() != GAME_MODE_COOP) return;
  const std::int32_t side = Lobby().GetGameSide();
  if (side >= 0) mLocalCoopSlot = side == 1 ? 1 : 0;
}

// Whether the visual queues and reactions are done (a wait for a move counts as done).
bool CBattleDisplay::IsActionManagerIdle(bool log) {
  bool busy[VIZ_QUEUE_COUNT] = {};
  bool waitOnMove = false;
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) {
    CVizQueue* queue = mViz.GetVizQueue(q);
    TVizItem* head = queue ? queue->GetHead() : nullptr;
    busy[q] = head != nullptr;
    waitOnMove = waitOnMove || (head && head->Type == VIZ_WAIT_ON_MOVE);
  }
  if (log) {
    KernelDebugPrint("AM: mReactCount: %u", mReactionCount);
    KernelDebugPrint("AM: VQ: %d %d", busy[0] ? 1 : 0, busy[1] ? 1 : 0);
  }
  if (!busy[0] && !busy[1]) return mReactionCount == 0;
  return waitOnMove;
}

bool CBattleDisplay::IsInputBlocked() {
  const std::int32_t mode = Game().GetGameMode();
  // A computer's turn that replays (in the local mode, or received from a computer that played
  // it) is played already: it waits for no one.
  const bool replayed =
      (mode == GAME_MODE_LOCAL || mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP) && mReplayPosition != -1;
  if (IsAITurn() && !(mode == GAME_MODE_COOP && mCoopHold) && !replayed) return true;
  if (mReactionCount != 0) return true;
  if (!mViz.IsEmpty()) return true;
  CUnit* selected = GetSelectedUnit();
  return selected && selected->HasRoute();
}

bool CBattleDisplay::IsAnyUnitMoving() {
  for (CSide& side : mSides)
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i)
      if (side.mUnits[i].HasRoute()) return true;
  return false;
}

bool CBattleDisplay::CanEndTurn() {
  if (IsInputBlocked() || mNetworkState != 0) return false;
  for (CSide& side : mSides)
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i)
      if (side.mUnits[i].GetCurrentViz()) return false;
  return true;
}

bool CBattleDisplay::IsForcePurchaseNeeded() {
  if (!mMap || (mMap->mPoints[0] <= 0 && mMap->mPoints[1] <= 0)) return false;
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side)
    for (std::uint32_t i = 0; i < mMap->mPlacementCount[side] && i < MAX_MAP_PLACEMENTS; ++i)
      if (!(mMap->mPlacements[side][i].flags & 1)) return true;
  return false;
}

// A map object of the set placed at (x, y) in 1/100 tile; its id or -1.
std::int32_t CBattleDisplay::PlaceObject(std::int32_t x, std::int32_t y, const char* objectSet, const char* objectName) {
  if (!mMap || !gObjectManager || !objectSet || !objectName) return -1;
  // The store answers a name it lacks with its first definition: only an exact find counts.
  const CObjectDef* def = gObjectManager->FindObject(objectSet, objectName);
  if (!def || KernelStricmp(def->name, objectName) != 0 ||
      KernelStricmp(gObjectManager->GetObjectSet(def).name, objectSet) != 0)
    return -1;
  MapObject* object = mMap->AddObject(static_cast<float>(x) / 100.0f, static_cast<float>(y) / 100.0f, def);
  return object ? static_cast<std::int32_t>(object->id) : -1;
}

bool CBattleDisplay::IsTextTagOf(const char* tag, const char* name) {
  std::string prefix = std::string("IDS_") + (name ? name : "") + "_";
  return tag && KernelHasPrefix(tag, prefix.c_str());
}

std::int32_t CBattleDisplay::GetControlMode() { return Game().GetOption("ControlMode"); }

// An effect that ended reports its owner reference: a running battle animation's slot is freed
// (unless it loops; it then plays on without the effect) and its visual step finished.
void CBattleDisplay::OnEffectEnded(std::uint32_t reference) {
  if ((reference & BATTLE_ANIM_EFFECT_TAG) != BATTLE_ANIM_EFFECT_TAG) return;
  std::uint32_t slot = reference & ~BATTLE_ANIM_EFFECT_TAG;
  if (slot >= BATTLE_ANIM_SLOTS || !mAnimSlots[slot].IsUsed()) return;
  TBattleAnimSlot& anim = mAnimSlots[slot];
  std::uint32_t sequenceId = anim.sequenceId;
  if (anim.loop >= 0) {
    anim = TBattleAnimSlot();
  } else {
    anim.id = BATTLE_ANIM_NO_EFFECT;
  }
  mViz.FinishVizItem(sequenceId);
}

// An animation frame event of a man: his heading gets its jitter.
void CBattleDisplay::OnManFrameEvent(CUnit& unit, std::uint32_t man) {
  if (man < MAX_UNIT_MEN) unit.JitterManFacing(man);
}

// Whether the tile is seen by the viewing side (sight byte 1 or a force-visible occupant).
bool CBattleDisplay::IsTileSeenByViewer(std::int32_t x, std::int32_t y) const {
  if (!mMap || !mMap->IsOnMap(x, y) || mViewingSide < 0 || mViewingSide > 3) return false;
  const MapTile& tile = std::as_const(*mMap).GetTile(x, y);
  return ((tile.sight >> (8 * mViewingSide)) & 0xFF) == 1 || (tile.unit && tile.unit->mForceVisible);
}

// Whether the side does not see the tile, or the tile lies in the border.
bool CBattleDisplay::IsTileHiddenFrom(std::int32_t x, std::int32_t y, std::int32_t side) {
  if (!mMap || !mMap->IsPlayable(x, y) || side < 0 || side > 3) return true;
  const MapTile& tile = mMap->GetTile(x, y);
  if ((tile.sight >> (8 * side) & 0xFF) == 1) return false;
  return !(tile.unit && tile.unit->mForceVisible);
}
