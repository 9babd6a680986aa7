// One battle tick: everything that happens over time in a battle is driven from here, in a
// fixed order: script tick hooks, the sight pass, tile timers, the computer opponent, the
// units, one reaction, the visual queues and the men's animation events.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleSound.h"
#include "kernel/maths/KernelRandom.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

namespace {

// The channel arguments every man's sound plays with.
constexpr std::int32_t kManSoundArgs[3] = {7, 15, 127};
// Values a man's animation event may hand its FUNCTION beyond the unit and the man.
constexpr std::int32_t kMaxEventValues = 4;

}  // namespace

// script tick hooks, the sight pass when one was asked for, tile timers, the computer opponent, the
// units, one reaction, the visual queues and the men's animation events. Gives the combat object's
// per-tick result.
std::int32_t CBattleDisplay::Tick() {
  // The computer's end-of-turn delay is the battle's busy timer: held at its full length while
  // the action manager is busy, then counted down one a tick, so it counts ticks, not frames.
  if (!IsActionManagerIdle(false)) mAIEndDelay = AI_END_TURN_DELAY;
  if (mAIEndDelay > 0) --mAIEndDelay;

  // 1. Script tick hooks; the editor and the preview run only the plug-ins' own.
  if (IsPreviewOrEditor()) {
    for (const TBattlePlugin& plugin : mPlugins) {
      if (!plugin.script) continue;
      mInPluginCall = 1;
      CallScriptFunction("PLUGIN_TICK", plugin.script, nullptr);
      mInPluginCall = 0;
    }
  } else {
    const TScriptNamedValue values[] = {{"SIDE", mSideToMove}, {"", 0}};
    for (const TBattlePlugin& plugin : mPlugins) CallScriptFunction("TICK", plugin.script, values);
    CallScriptFunction("TICK", mCoreScript, values);
    CallScriptFunction("TICK", mScenarioScript, values);
  }

  // 2. The sight pass, at most one a tick however many asked for it.
  if (mCombat) {
    const std::uint8_t requested = mCombat->mLosRequest;
    mCombat->mLosRequest = 0;
    if (requested) UpdateLineOfSight();
  }
  FlagTilesCallback();

  // 3. Tile text timers.
  mViz.StepTileTimers();

  // 4. The computer opponent.
  mComputer.DriveComputer();

  // 5. The units.
  if (mCombat) mCombat->mIdle = IsActionManagerIdle(false) ? 1 : 0;
  for (CSide& side : mSides) side.UpdateUnits();

  // 6. One reaction, only while nothing is being shown.
  if (!mViz.IsShowing() && mReactionCount != 0) RunReaction();

  // 7. The visual queues, once a camera step they wait on has brought the camera there.
  mViz.StepCameraWait();
  mViz.PlayVizQueues();

  // 8. The men's animation events.
  PlayManEvents();

  // The running animations and effect markers, the effects' time, the map objects' frames.
  mEffects.UpdateEffectMarkers();
  mEffects.AdvanceEffects();
  mEffects.AnimateObject();

  // 9. The combat object keeps no work of its own per tick.
  return 0;
}

// The men's animation events of this tick for every unit of both sides.
void CBattleDisplay::PlayManEvents() {
  for (CSide& side : mSides) {
    for (std::uint32_t u = 0; u < side.mUnitCount; ++u) {
      CUnit& unit = side.mUnits[u];
      if (unit.mTextCountdown > 0) --unit.mTextCountdown;
      // The unit's tick found no man whose animation has events, and none has had another
      // since: most units, most ticks.
      const bool noEvents = unit.mNoEventsThisTick != 0;
      unit.mNoEventsThisTick = 0;
      if (noEvents || unit.mRemoved || unit.IsCarried() || !gSideArena) continue;
      const CSquadTemplate& squad = unit.GetSquadTemplate();
      if (!squad.mAnims) continue;
      std::uint32_t sounds = 0;
      for (std::uint32_t m = 0;; ++m) {
        // Most men's animations have no events: they are passed over in a loop that reads the
        // unit's man count and the table once. An event may change either, so they are read
        // again after each man whose animation has events.
        const std::uint32_t slots = std::min(unit.mManCount, MAX_UNIT_MEN);
        const TAnimRecord* const anims = squad.mAnims.get();
        const std::uint32_t animCount = squad.mAnimCount;
        const TMan* at = unit.mMen + m;
        const TMan* const end = unit.mMen + slots;
        // An event may also have taken men away: the count can fall below the man just done.
        while (at < end && (at->anim >= animCount || anims[at->anim].triggerCount == 0)) ++at;
        if (at >= end) break;
        m = static_cast<std::uint32_t>(at - unit.mMen);
        const TMan& man = unit.mMen[m];
        const TAnimRecord& anim = anims[man.anim];
        for (std::uint32_t t = 0; t < anim.triggerCount && t < MAX_ANIM_TRIGGERS; ++t) {
          const TAnimTrigger& trigger = anim.triggers[t];
          if (trigger.frame != man.frame) continue;
          switch (trigger.kind) {
            case ANIM_TRIGGER_FX:
              // Whoever watches: a running effect is battle state (saved, and one of the
              // instances the spot animations need), the same on both players' machines.
              AttachManEffect(unit, m, trigger.values[0]);
              break;
            case ANIM_TRIGGER_DIETEX:
              OnManFrameEvent(unit, m);
              break;
            case ANIM_TRIGGER_SFX: {
              if (sounds >= MAX_MAN_SOUNDS_PER_TICK || trigger.valueCount == 0) break;
              // Which sound is visual variety: the shared generator, never the battle's own.
              std::int32_t pick = trigger.values[static_cast<std::uint32_t>(RandomNumber()) % trigger.valueCount];
              Sound().PlayManSound(unit.GetId(), pick, kManSoundArgs[0], kManSoundArgs[1], kManSoundArgs[2]);
              ++sounds;
              break;
            }
            case ANIM_TRIGGER_CALL: {
              if (!unit.mScript || unit.mTriggerFunction < 0) break;
              const CCScript& compiled = *unit.mScript->GetScript();
              if (unit.mTriggerFunction >= compiled.GetFunctionCount()) break;
              const std::int32_t params = compiled.GetFunction(unit.mTriggerFunction).paramCount;
              const std::int32_t extra = params - 2 < 0 ? 0 : params - 2 > kMaxEventValues ? kMaxEventValues : params - 2;
              std::int32_t args[2 + kMaxEventValues] = {unit.GetId(), static_cast<std::int32_t>(m)};
              for (std::int32_t v = 0; v < extra; ++v) args[2 + v] = trigger.values[v];
              unit.mScript->CallFunction(unit.mTriggerFunction, args, params < 2 ? (params < 0 ? 0 : params) : 2 + extra);
              break;
            }
            default:
              break;
          }
        }
      }
    }
  }
}
