// How the men of a unit choose and play their animations, and the unit's chain of visual
// steps that the men play one after another.
#include "world/units/Unit.h"
#include "world/BattleContext.h"

#include "kernel/maths/KernelRandom.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/content/TerrainTypes.h"
#include "world/units/UnitBattle.h"
#include "world/units/VizItem.h"
#include "world/units/WorldMath.h"

#include <algorithm>
#include <cstring>

namespace {

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Equal over the first n letters, a to z in either case.
bool SameLetters(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const char ca = UpperLetter(a[i]), cb = UpperLetter(b[i]);
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
  return true;
}

// An animation's family is its name less the last two characters (the variant number).
std::size_t FamilyLength(const TAnimRecord& anim) {
  std::size_t length = strnlen(anim.name, sizeof anim.name);
  return length > 2 ? length - 2 : 0;
}

// The members of the family `order` names that fit the ground and user set bits best, in table
// order, into `best`; how many.
std::uint32_t BestAnims(const CSquadTemplate& squad, const char* order, std::uint8_t terrainBit, std::uint8_t userBit,
                        std::uint8_t (&best)[MAX_UNIT_ANIMS]) {
  std::uint32_t bestCount = 0;
  std::int32_t bestScore = 0;
  for (std::uint32_t a = 0; a < squad.mAnimCount && a < MAX_UNIT_ANIMS; ++a) {
    const TAnimRecord& anim = squad.mAnims[a];
    // Most families differ in their first letter: told apart before the name is measured.
    if (UpperLetter(anim.name[0]) != UpperLetter(order[0])) continue;
    std::size_t length = FamilyLength(anim);
    if (length == 0 || !SameLetters(anim.name, order, length)) continue;
    std::uint8_t bits = anim.situation;
    std::int32_t score = (bits & terrainBit) && (bits & userBit) ? 10 : (bits & userBit) ? 3 : (bits & terrainBit) ? 2 : 1;
    if (score > bestScore) {
      bestScore = score;
      bestCount = 0;
    }
    if (score == bestScore) best[bestCount++] = static_cast<std::uint8_t>(a);
  }
  return bestCount;
}

// The orders of the walk and of the wait (CUnit::kWalk, CUnit::kWait).
constexpr const char* kStandNames[2] = {"MOVE", "WAIT"};
static_assert(CUnit::kWalk == 0 && CUnit::kWait == 1);

// 0 for the walk, 1 for the wait (either case), -1 for any other order.
std::int32_t StandOrder(const char* order) {
  if (!order) return -1;
  for (std::int32_t kind = 0; kind < 2; ++kind) {
    if (SameLetters(order, kStandNames[kind], 5)) return kind;
  }
  return -1;
}

}  // namespace

const TAnimRecord* CUnit::ManAnim(const TMan& man) const { return AnimIn(GetSquadTemplate(), man); }

std::uint8_t CUnit::TerrainBit(const TMan& man) const {
  const CBattleMap* map = BattleMapOrNull();
  return TerrainBitOf(map ? GroundOf(*map, man) : kNoGround);
}

std::int32_t CUnit::PickManAnim(const char* order, std::uint32_t man) const {
  char family[sizeof(TAnimRecord::name)] = {};
  if (!order) {
    const TAnimRecord* current = man < MAX_UNIT_MEN ? ManAnim(mMen[man]) : nullptr;
    if (!current) return -1;
    std::memcpy(family, current->name, FamilyLength(*current));
    order = family;
  }
  return PickAnimOf(order, StandOrder(order), man);
}

std::int32_t CUnit::PickStandAnim(std::int32_t stand, std::uint32_t man) const {
  return PickAnimOf(kStandNames[stand], stand, man);
}

std::int32_t CUnit::PickAnimOf(const char* order, std::int32_t stand, std::uint32_t man) const {
  const CSquadTemplate& squad = GetSquadTemplate();
  if (!squad.mAnims || squad.mAnimCount == 0 || man >= MAX_UNIT_MEN) return -1;
  const TMan& m = mMen[man];
  const std::uint8_t terrainBit = TerrainBit(m);
  const std::uint8_t userBit = UserBit(m);

  std::uint8_t scratch[MAX_UNIT_ANIMS];
  const std::uint8_t* best = scratch;
  std::uint32_t bestCount = 0;
  if (stand >= 0) {
    // The ground bit is 16 << (0..3), the user set bit 1 << (0..3).
    if (squad.mStandChoicesOf != squad.mAnims.get() || squad.mStandChoicesCount != squad.mAnimCount) {
      for (auto& kind : squad.mStandChoices)
        for (auto& ground : kind)
          for (TStandChoice& choice : ground) choice.known = false;
      squad.mStandChoicesOf = squad.mAnims.get();
      squad.mStandChoicesCount = squad.mAnimCount;
    }
    TStandChoice& choice =
        squad.mStandChoices[stand][(__builtin_ctz(terrainBit) - 4) & 3][__builtin_ctz(userBit) & 3];
    if (!choice.known) {
      choice.count = static_cast<std::uint8_t>(BestAnims(squad, order, terrainBit, userBit, choice.anims));
      choice.known = true;
    }
    best = choice.anims;
    bestCount = choice.count;
  } else {
    bestCount = BestAnims(squad, order, terrainBit, userBit, scratch);
  }
  if (bestCount == 0) return -1;
  if (!UnitBattleOrNull()) return best[0];
  std::uint32_t pick = (GetTickRandom() + (man + 99u) * 199u) % bestCount;
  return best[pick];
}

bool CUnit::SetManAnim(std::uint32_t man, std::int32_t anim, bool force) {
  const CSquadTemplate& squad = GetSquadTemplate();
  if (!squad.mAnims || anim < 0 || anim >= squad.mAnimCount || man >= MAX_UNIT_MEN) return false;
  TMan& m = mMen[man];
  const TAnimRecord& next = squad.mAnims[anim];
  const TAnimRecord* current = ManAnim(m);
  const std::uint8_t terrainBit = TerrainBit(m);
  const std::uint8_t userBit = UserBit(m);
  const std::uint8_t had = current ? current->situation : 0;
  // An animation that fits the man's ground or user set better than the current one always
  // takes over; otherwise a running variant of the same family plays to its end first.
  bool forced = force || ((next.situation & userBit) && !(had & userBit)) ||
                ((next.situation & terrainBit) && !(had & terrainBit));
  if (!forced && current && m.frame != 0) {
    std::size_t length = FamilyLength(*current);
    if (SameLetters(current->name, next.name, length)) return false;
  }
  m.anim = static_cast<std::uint8_t>(anim);
  m.situation = static_cast<std::uint8_t>(terrainBit | userBit);
  m.frame = 0;
  mNoEventsThisTick = 0;
  return true;
}

void CUnit::JitterManFacing(std::uint32_t man) {
  std::int32_t angle = GetSquadTemplate().mDeathAngle;
  if (angle <= 0 || man >= MAX_UNIT_MEN) return;
  std::int32_t delta = static_cast<std::int32_t>(GetTickRandom() % (2u * static_cast<std::uint32_t>(angle))) - angle;
  TMan& m = mMen[man];
  if (mHasTurret) {
    m.turretHeading = m.turretTarget = WrapDegrees360(m.turretHeading + delta);
  } else {
    m.heading = m.targetHeading = WrapDegrees360(m.heading + delta);
  }
}

const TAnimRecord* CUnit::AmbientAnim() const {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t i = 0; i < ManSlots(); ++i) {
      if (pass == 0 && mMen[i].IsDead()) continue;
      const TAnimRecord* anim = ManAnim(mMen[i]);
      if (anim && anim->ambientCount > 0) return anim;
    }
  }
  return nullptr;
}

bool CUnit::ManTemplateListHas(std::int32_t value) const {
  const TAnimRecord* anim = AmbientAnim();
  if (!anim) return false;
  for (std::uint32_t i = 0; i < anim->ambientCount && i < 4; ++i) {
    if (anim->ambient[i] == value) return true;
  }
  return false;
}

std::int32_t CUnit::PickManTemplateListEntry() const {
  const TAnimRecord* anim = AmbientAnim();
  if (!anim) return -1;
  std::uint32_t count = std::min<std::uint32_t>(anim->ambientCount, 4);
  return anim->ambient[static_cast<std::uint32_t>(RandomNumber()) % count];
}

// The chain of visual steps ---------------------------------------------------------------------

void CUnit::QueueAction(TVizItem* step) {
  step->next = nullptr;
  step->inUnitChain = 1;
  if (!mChainHead) {
    mChainHead = step;
    StartQueuedAction();
    return;
  }
  TVizItem* last = mChainHead;
  while (last->next) last = last->next;
  last->next = step;
}

// Starts the head step when it is an animation; true when it finished at once.
bool CUnit::StartHead() {
  TVizItem* step = mChainHead;
  if (!step || step->Type != VIZ_UNIT_ANIM) return false;
  // A negative mask holds the last frame until something else is played.
  mHold = 0;
  std::uint32_t mask = static_cast<std::uint32_t>(step->Mask);
  if (step->Mask < 0) {
    mHold = 1;
    mask = 0u - mask;
  }
  std::uint32_t started = 0;
  for (std::uint32_t i = 0; i < ManSlots(); ++i) {
    TMan& man = mMen[i];
    if (!(mask & (1u << i)) || man.IsDead()) continue;
    std::int32_t anim = PickManAnim(step->animName, i);
    if (anim < 0) continue;   // no such animation: the man keeps his own
    if (man.Life() == MAN_DYING && !(GetSquadTemplate().mAnims[anim].flags & ANIM_FLAG_DIE)) continue;
    SetManAnim(i, anim, true);
    started |= 1u << i;
  }
  step->Mask = static_cast<std::int32_t>(started);
  return started == 0 || step->endFrame != 0 || mHold;
}

void CUnit::StartQueuedAction() {
  if (StartHead()) FinishCurrentViz();
}

void CUnit::FinishCurrentViz() {
  while (mChainHead) {
    mChainHead->done = 1;
    mChainHead->inUnitChain = 0;
    mChainHead = mChainHead->next;
    if (!StartHead()) break;
  }
}

void CUnit::CancelAllViz() {
  while (mChainHead) {
    TVizItem* step = mChainHead;
    mChainHead = step->next;
    step->done = 1;
    step->inUnitChain = 0;
    step->next = nullptr;
  }
}

void CUnit::SetMenFacing(std::int32_t heading) {
  std::int32_t wrapped = WrapDegrees360(heading);
  for (TMan& man : mMen) man.heading = man.targetHeading = wrapped;
}

// Drops man `index` from the mask of a head animation step, finishing the step when no man
// is left in it.
void CUnit::LeaveHeadStep(std::uint32_t index) {
  TVizItem* step = mChainHead;
  if (!step || step->Type != VIZ_UNIT_ANIM || !(step->Mask & (1 << index))) return;
  step->Mask &= ~(1 << index);
  if (step->Mask == 0) FinishCurrentViz();
}

