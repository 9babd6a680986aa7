// Reactions: when a unit acts, units of the other side and scripted map objects may react
// (return fire, ambush, a mine). Script FUNCTIONs decide whether and how: every possible
// reactor is asked, the best reaction of each is queued, the queue is ordered by score, and
// the tick plays one reaction at a time while nothing is being shown.
#include "battle/BattleDisplay.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <cstdio>
#include <cstring>

namespace {

// Reaction request bits of the combat object.
constexpr std::uint8_t kAskUnits = 1;
// The mode is a bit mask, so 3 asks both kinds of reactor, while 1 leaves the objects out and 2
// the units.
constexpr std::uint8_t kAskObjects = 2;

// The FUNCTION `prefix` + `name` of the script, or -1.
std::int32_t FindCompanion(CScriptInstance& script, const char* prefix, const char* name) {
  // The 16 extra bytes leave room for the prefix and the terminator. A longer result would be cut
  // short by snprintf, and the lookup would then search for the cut name.
  char full[SCRIPT_FUNCTION_NAME_MAX + 16];
  std::snprintf(full, sizeof full, "%s%s", prefix, name);
  std::int32_t params = 0;
  return script.FindFunction(full, params);
}

// One key holds both coordinates, X in the low 16 bits and Y above them: 0x0005000C is X 12, Y 5.
std::int32_t PackedX(const MapObject& object) { return static_cast<std::int32_t>(object.tileKey & 0xFFFFu); }
std::int32_t PackedY(const MapObject& object) { return static_cast<std::int32_t>(object.tileKey >> 16); }

// The object's script and its reaction FUNCTION, when it has both.
CScriptInstance* ObjectReaction(const MapObject& object, const TObjectScriptEntry** entryOut) {
  // The entry is handed out only together with a script, so callers must test the returned pointer
  // before they read it.
  if (!gObjectManager || !object.def || object.def->scriptEntry == OBJECT_NO_SCRIPT_ENTRY) return nullptr;
  const TObjectScriptEntry* entry = gObjectManager->GetScriptEntry(object.def->scriptEntry);
  if (!entry || entry->react < 0) return nullptr;
  CScriptInstance* script = gObjectManager->GetObjectSet(object.def).script;
  if (!script) return nullptr;
  *entryOut = entry;
  return script;
}

}  // namespace

// Bubble sort, highest score first. The strict comparison leaves equal scores in the order they
// were queued: 2, 5, 5 becomes 5, 5, 2 with the two fives unswapped. Each pass sinks the lowest
// score to the end, so the next pass can be one shorter.
void CBattleDisplay::SortReactionQueue(TReactionEntry* entries, std::uint32_t count) {
  for (std::uint32_t length = count; length > 1; --length) {
    bool swapped = false;
    for (std::uint32_t i = 0; i + 1 < length; ++i) {
      if (entries[i].score < entries[i + 1].score) {
        TReactionEntry held = entries[i];
        entries[i] = entries[i + 1];
        entries[i + 1] = held;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

// CheckReactions queues the best reaction of every reactor to the combat object's acting unit;
// RunReaction runs the first queued one.
void CBattleDisplay::CheckReactions() {
  if (!mCombat || !mMap) return;
  // The acting unit is taken out of the combat object before any other test, so one action is
  // asked about once: a later sight pass with no new acting unit queues nothing. The mode is left
  // as it was.
  CUnit* acting = mCombat->mActingUnit;
  const std::uint8_t flags = mCombat->mReactionMode;
  mCombat->mActingUnit = nullptr;
  if (!acting || flags == 0) return;

  const std::int32_t ax = acting->mTileX, ay = acting->mTileY, actingId = acting->GetId();
  auto append = [&](std::uint32_t reactor, std::int32_t score, std::int32_t function, std::int32_t check) {
    // Entries still waiting from earlier passes count towards the limit. As sorting comes later, a
    // full queue drops the newcomer even if it scores higher than what is queued.
    if (mReactionCount >= MAX_REACTIONS) {
      KernelWarning("The reaction queue is full: a reaction of %u to unit %d is dropped", reactor, actingId);
      return;
    }
    mReactions[mReactionCount++] = TReactionEntry{actingId, reactor, score, function, check};
  };

  const std::int32_t reacting = (mSideToMove + 1) % 2;
  bool actingSeen = false;
  if (mMap->IsOnMap(ax, ay)) {
    const MapTile& tile = mMap->GetTile(ax, ay);
    // Each side has its own byte of the sight value, and only 1 counts as seen. With 0x0102, side
    // 1 reads 1 and may react, while side 0 reads 2 and may not.
    actingSeen = (tile.unit && tile.unit->mForceVisible) || ((tile.sight >> (8 * reacting)) & 0xFF) == 1;
  }
  if ((flags & kAskUnits) && acting->mSide != reacting && actingSeen) {
    CSide& side = mSides[reacting];
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
      CUnit& reactor = side.mUnits[i];
      if (!mMap->IsPlayable(reactor.mTileX, reactor.mTileY) || !reactor.mScript || reactor.mDead ||
          reactor.mCannotControl || reactor.IsCarried() || reactor.mRemoved) {
        continue;
      }
      CScriptInstance& script = *reactor.mScript;
      const CCScript& compiled = *script.GetScript();
      const TScriptNamedValue checkValues[] = {{"TILEX", ax}, {"TILEY", ay}, {"UNIT", actingId}, {"ME", reactor.GetId()},
                                               {"REACTION", 1}, {"", 0}};
      const TScriptNamedValue reactValues[] = {{"TILEX", ax}, {"TILEY", ay}, {"UNIT", actingId}, {"ME", reactor.GetId()},
                                               {"", 0}};
      // Starting at -1 lets a score of 0 win and keeps negative scores out.
      std::int32_t best = -1, bestFunction = -1, bestCheck = 0;
      for (std::int32_t f = 0; f < compiled.GetFunctionCount(); ++f) {
        const char* name = compiled.GetFunction(f).name;
        // The companions begin with CHECK_ or REACT_, so this test also keeps them from being
        // taken as reactions themselves. UNIT_FIRE, for example, would be judged through
        // CHECK_UNIT_FIRE and REACT_UNIT_FIRE.
        if (!KernelHasPrefix(name, "UNIT_") && !KernelHasPrefix(name, "ALL_")) continue;
        std::int32_t check = FindCompanion(script, "CHECK_", name);
        if (check < 0) {
          KernelWarning("%s has no CHECK_%s: it is not offered as a reaction", compiled.GetPath(), name);
          continue;
        }
        std::int32_t c = script.CallFunctionNamedAt(check, checkValues);
        // A negative check refuses the reaction before it is scored; any other value is kept and
        // travels with the queue entry.
        if (c < 0) continue;
        std::int32_t react = FindCompanion(script, "REACT_", name);
        if (react < 0) continue;
        std::int32_t s = script.CallFunctionNamedAt(react, reactValues);
        // On a tie the function found first stays: scores 0, 4, 4 pick the second.
        if (s > best) {
          best = s;
          bestFunction = f;
          bestCheck = c;
        }
      }
      if (bestFunction >= 0) {
        // The side goes in the top byte and the unit's index below it, so unit 5 of side 1 becomes
        // 0x01000005. RunReaction takes this apart again.
        append(static_cast<std::uint32_t>(reacting) << 24 | i, best, bestFunction, bestCheck);
      }
    }
  }

  // Objects react to either side's actions, whatever is seen.
  if (flags & kAskObjects) {
    for (std::uint32_t i = 0; i < mMap->GetObjectCount(); ++i) {
      const MapObject& object = mMap->GetObject(i);
      const TObjectScriptEntry* entry = nullptr;
      CScriptInstance* script = ObjectReaction(object, &entry);
      if (!script) continue;
      const TScriptNamedValue values[] = {{"TILEX", ax},
                                          {"TILEY", ay},
                                          {"UNIT", actingId},
                                          {"OBJECTID", static_cast<std::int32_t>(object.id)},
                                          {"OBJECTX", PackedX(object)},
                                          {"OBJECTY", PackedY(object)},
                                          {"CHECK", 1},
                                          {"USER", entry->userValue},
                                          {"", 0}};
      // The same FUNCTION both scores and performs an object's reaction: CHECK is 1 here and 0
      // when RunReaction plays it.
      std::int32_t score = script->CallFunctionNamedAt(entry->react, values);
      if (score > -1) append(object.id | REACTOR_OBJECT_BIT, score, entry->react, 0);
    }
  }

  // The whole queue is sorted, so a new high score can overtake reactions already waiting.
  SortReactionQueue(mReactions, mReactionCount);
  for (std::uint32_t i = 0; i < mReactionCount; ++i) {
    KernelDebugPrint("RQ:%d,%d,%d", static_cast<std::int32_t>(mReactions[i].reactor), mReactions[i].score,
                     mReactions[i].check);
  }
}

void CBattleDisplay::RunReaction() {
  if (mReactionCount == 0) return;
  const TReactionEntry entry = mReactions[0];
  mReactionRunning = 1;
  KernelDebugPrint("RD:%d", static_cast<std::int32_t>(entry.reactor));
  // The unit may have died since the reaction was queued; the entry is then removed without being
  // played.
  CUnit* acting = GetUnit(entry.actingUnit);
  if (acting && !acting->mDead && mCombat) {
    CUnit* savedActing = mCombat->mActingUnit;
    const std::uint8_t savedMode = mCombat->mReactionMode;
    // The route is cancelled before the tile is read, so the script gets the place where the unit
    // now stands, not the one it had when the reaction was queued.
    acting->CancelRoute(true);
    const std::int32_t ax = acting->mTileX, ay = acting->mTileY;
    if (!(entry.reactor & REACTOR_OBJECT_BIT)) {
      // Turns the packed reactor into a unit id, side times 1000 plus index: 0x01000005 gives
      // 1005.
      CUnit* reactor = GetUnit(static_cast<std::int32_t>(entry.reactor >> 24) * 1000 +
                               static_cast<std::int32_t>(entry.reactor & 0xFFFFFFu));
      if (reactor && reactor->mScript && entry.function >= 0 &&
          entry.function < reactor->mScript->GetScript()->GetFunctionCount()) {
        const TScriptNamedValue values[] = {{"TILEX", ax}, {"TILEY", ay}, {"UNIT", acting->GetId()},
                                            {"ME", reactor->GetId()}, {"REACTION", 1}, {"", 0}};
        // This calls the UNIT_ or ALL_ function itself; its two companions were used only for
        // choosing.
        reactor->mScript->CallFunctionNamedAt(entry.function, values);
      }
    } else if (MapObject* object = mMap ? mMap->FindObjectById(entry.reactor & ~REACTOR_OBJECT_BIT) : nullptr) {
      const TObjectScriptEntry* scriptEntry = nullptr;
      if (CScriptInstance* script = ObjectReaction(*object, &scriptEntry)) {
        const TScriptNamedValue values[] = {{"TILEX", ax},
                                            {"TILEY", ay},
                                            {"UNIT", acting->GetId()},
                                            {"OBJECTID", static_cast<std::int32_t>(object->id)},
                                            {"OBJECTX", PackedX(*object)},
                                            {"OBJECTY", PackedY(*object)},
                                            {"CHECK", 0},
                                            {"USER", scriptEntry->userValue},
                                            {"", 0}};
        script->CallFunctionNamedAt(scriptEntry->react, values);
      }
    }
    // Whatever the script's own actions wrote into these two fields is undone, so they do not
    // replace the action being reacted to.
    mCombat->mActingUnit = savedActing;
    mCombat->mReactionMode = savedMode;
    // Tick runs its sight pass before the reactions, so this request is met in a later tick, where
    // the queue may grow and be sorted again before the next reaction plays.
    mCombat->mLosRequest = 1;
  }
  mReactionRunning = 0;
  // The entry leaves the queue whether or not it could be played, so one whose unit or object is
  // gone cannot block the rest.
  for (std::uint32_t i = 1; i < mReactionCount; ++i) mReactions[i - 1] = mReactions[i];
  --mReactionCount;
}
