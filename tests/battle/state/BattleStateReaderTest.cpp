#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "support/FixtureAnims.h"
#include "battle/state/StateRecords.h"
#include "battle/state/BattleStateLayout.h"
#include "battle/state/UnitRecord.h"
#include "data/Tweak.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/ZlibRes.h"
#include "support/Fatal.h"
#include "world/state/BattleState.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace battletest {
namespace {

// The index of the first record of `size` bytes (from `from`).
std::size_t Find(const Records& records, std::size_t size, std::size_t from = 0) {
  for (std::size_t i = from; i < records.size(); ++i)
    if (records[i].size() == size) return i;
  ADD_FAILURE() << "no record of " << size << " bytes";
  return 0;
}

// The offset of a field in the unit record: where a value written only into that field lands.
std::size_t UnitFieldOffset(const std::function<void(CUnit&)>& mark) {
  CUnit plain, marked;
  mark(marked);
  Bytes a(UNIT_RECORD_SIZE), b(UNIT_RECORD_SIZE);
  WriteUnitRecord(plain, 0, -1, a.data());
  WriteUnitRecord(marked, 0, -1, b.data());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i & ~std::size_t{3};
  ADD_FAILURE() << "the mark changed nothing";
  return 0;
}

// The offset of the repeating FUNCTION's name index, which the writer takes apart from the unit.
std::size_t PendingOffset() {
  Bytes a(UNIT_RECORD_SIZE), b(UNIT_RECORD_SIZE);
  WriteUnitRecord(CUnit(), 0, -1, a.data());
  WriteUnitRecord(CUnit(), 0, 0x01020304, b.data());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i & ~std::size_t{3};
  return 0;
}

// The offset of the carrier reference, which the writer takes apart from the unit too.
std::size_t CarrierOffset() {
  Bytes a(UNIT_RECORD_SIZE), b(UNIT_RECORD_SIZE);
  WriteUnitRecord(CUnit(), 0, -1, a.data());
  WriteUnitRecord(CUnit(), 0x01020304, -1, b.data());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i & ~std::size_t{3};
  return 0;
}

// The settings block: its records of 256, 128 and 32 bytes in a row.
std::size_t FindMisc(const Records& r) {
  for (std::size_t i = 0; i + 2 < r.size(); ++i)
    if (r[i].size() == MISC_VALUES_SIZE && r[i + 1].size() == MISC_CHECKS_SIZE && r[i + 2].size() == MISC_FLAGS_SIZE)
      return i;
  ADD_FAILURE() << "no settings block";
  return 0;
}

void Put(Bytes& record, std::size_t offset, std::uint32_t value) { KernelWriteLE32(record.data() + offset, value); }

class BattleStateReaderTest : public UnitsFixture {
 protected:
  // A battle in progress: side 1's tank carries a scout and both run repeating FUNCTIONs, an
  // effect follows the tank's second man, a spot animation runs, the lighting has two names.
  void Populate() {
    ScreenState(battle).mLogStateSizes = false;
    CUnit& walker = Made(0, "WALKER", 20, 20);
    CUnit& tank = Made(1, "TANK", 30, 30);
    CUnit& scout = *battle->CreateUnit(1, Template("SCOUT"), 30, 30, 0, 0, -1, -1, 0);
    scout.mCarrier = tank.mIndex;
    walker.mPendingFunction = 1;
    tank.mPendingFunction = 1;
    scout.mPendingFunction = 0;
    battle->Effects().CreateParticleManager();
    TBattleEffectDef smoke;
    smoke.emitterCount = 1;
    smoke.emitters[0].particleCount = 2;
    battle->Effects().GetParticles()->AddEffect(smoke);
    testsupport::LoadFixtureAnims(anims, testsupport::MakeTempDir("state_reader_anims"),
                                  {{"BLAST.S3F", 20}, {"$FLASH.S3F", 4, kLoopingEffect.c_str()}});
    battle->Effects().SetBattleAnims(&anims);
    battle->AttachManEffect(tank, 1, 0);
    battle->Effects().GetParticles()->Particles(1).push_back(TBattleParticle{{1.5f, 2.0f, 3.0f}, {4, -5, 6}, 7, 8, 9, 0x80FF0000u, {1, 2, 3, 4}, 10, 11});
    battle->GetCombat()->mSeed = 0x12345678;
    ScreenState(battle).mTurnTick = 17;
    ScreenState(battle).mHalfTurn = 6;
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    ScreenState(battle).mSideToMove = 1;
    ScreenState(battle).mSelectedUnit = 1;
    ScreenState(battle).mAchievementsMet = 5;
    ScreenState(battle).mLocalCoopSlot = 1;
    ScreenState(battle).mCoopHold = 1;
    ScreenState(battle).mShowAll = 1;
    ScreenState(battle).mUnitScriptCounter = 5000;
    battle->Viz().GetVizQueue(1)->SetLastSequenceId(77);
    // Lighting files of this game's data folder: a state naming them matches the data.
    testsupport::WriteFileBytes(root + "/DATA/LIGHTING/DAYTIME.TXT", "");
    testsupport::WriteFileBytes(root + "/DATA/LIGHTING/Night.txt", "");
    battle->GetMap()->SetLightingNames("DAYTIME", "", "NIGHT");
    TBattleAnimSlot& blast = ScreenState(battle).mAnimSlots[3];
    std::snprintf(blast.name, sizeof blast.name, "BLAST");
    ASSERT_EQ(battle->Effects().PlaceEffectMarker(20.5f, 3.0f, 0, -1, 1000, 0x77, 0, anims.Find("BLAST"), 0, 1, 0, 90), 0);
    ScreenState(battle).mAnimSlots[3] = ScreenState(battle).mAnimSlots[0];
    ScreenState(battle).mAnimSlots[0] = TBattleAnimSlot();
    ScreenState(battle).mUniversalVars.SetGlobal("!gRangeDisplay", 0);
    ScreenState(battle).mUniversalVars.SetGlobal("gX", 5);
    ScreenState(battle).mUniversalArrays[7].SetGlobal("0", -2);
    gTweak.Set(TWEAK_SHOW_RATINGS, 0);
  }

  // Another battle's values over everything the state holds.
  void Scramble() {
    battle->GetSide(0).mUnitCount = 0;
    battle->GetSide(1).mUnits[0].mTeam = 9;
    battle->GetCombat()->mSeed = 1;
    ScreenState(battle).mTurnTick = ScreenState(battle).mHalfTurn = 0;
    ScreenState(battle).mSelectedUnit = -1;
    ScreenState(battle).mUnitScriptCounter = 1;
    battle->Effects().GetParticles()->ClearEmitters();
    ScreenState(battle).mAnimSlots[3] = TBattleAnimSlot();
    battle->GetMap()->SetLightingNames("", "", "");
    ScreenState(battle).mUniversalVars.Clear();
    ScreenState(battle).mUniversalArrays[7].Clear();
  }

  // The written state patched, read back in the refusing mode: the read's result.
  bool ReadPatched(const std::function<void(Records&)>& patch, std::uint32_t version = BATTLE_STATE_VERSION) {
    Records records = RecordsOf(written);
    patch(records);
    BattleState store;
    StoreOf(records, store, version);
    store.SetRefusing(true);
    ui.NewLogLines();
    return battle->StateStore().ReadBattleState(&store, false);
  }

  // A patch of the written state: whether the state is read with it, and the warning it gives
  // (none when null).
  struct TPatchCase {
    const char* what;
    std::function<void(Records&)> patch;
    bool read;
    const char* warning;
  };
  template <std::size_t N>
  void ExpectReads(const TPatchCase (&cases)[N]) {
    for (const TPatchCase& c : cases) {
      SCOPED_TRACE(c.what);
      ScreenState(battle).mDataMismatch = 0;
      EXPECT_EQ(ReadPatched(c.patch), c.read);
      const std::string log = ui.NewLogLines();
      if (c.warning) {
        EXPECT_NE(log.find(c.warning), std::string::npos) << log;
      }
    }
  }

  BattleState written;
  CBattleAnimRegistry anims;
  const std::string kLoopingEffect = testsupport::FixtureEffectText(true, 0.0f);
};

TEST_F(BattleStateReaderTest, ReadingAWrittenStateGivesTheWritersBytesBack) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  Scramble();
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  BattleState again;
  battle->StateStore().WriteBattleState(&again);
  Records before = RecordsOf(written), after = RecordsOf(again);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]) << "record " << i;

  // The links the state does not hold: scripts by id, the carrier, the repeating FUNCTION by
  // name, the tiles' occupants, the effect's man.
  CUnit& tank = battle->GetSide(1).mUnits[0];
  CUnit& scout = battle->GetSide(1).mUnits[1];
  EXPECT_NE(tank.mScript, nullptr);
  EXPECT_EQ(scout.mCarrier, 0);
  EXPECT_EQ(tank.mPendingFunction, 1);
  EXPECT_EQ(battle->GetMap()->GetTile(30, 30).unit, &tank);
  EXPECT_EQ(battle->GetMap()->GetTile(20, 20).unit, &battle->GetSide(0).mUnits[0]);
  EXPECT_EQ(battle->Effects().GetParticles()->GetInstance(0).anchor.kind, EBattleEffectAnchor::Man);
  EXPECT_EQ(battle->Effects().GetParticles()->GetInstance(0).anchor.man, 1);
  EXPECT_EQ(ScreenState(battle).mUnitScriptCounter, 5000u);
  EXPECT_EQ(battle->Viz().GetVizQueue(1)->GetLastSequenceId(), 77u);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, 1);
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 0);
}

// A slot read back plays on in the next tick wherever it lies, past every slot this battle had
// filled before the read.
TEST_F(BattleStateReaderTest, SlotsReadBackPlayOnInTheTick) {
  Populate();
  ScreenState(battle).mAnimSlots[BATTLE_ANIM_SLOTS - 1] = ScreenState(battle).mAnimSlots[3];
  battle->StateStore().WriteBattleState(&written);
  Scramble();
  ScreenState(battle).mAnimSlots[BATTLE_ANIM_SLOTS - 1] = TBattleAnimSlot();
  battle->Effects().UpdateEffectMarkers();
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  battle->Effects().UpdateEffectMarkers();
  const float tick = 1.0f / static_cast<float>(BATTLE_TICKS_PER_SECOND);
  for (std::uint32_t slot : {3u, BATTLE_ANIM_SLOTS - 1}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(battle->Effects().GetAnimSlot(slot).IsUsed());
    EXPECT_FLOAT_EQ(battle->Effects().GetAnimSlot(slot).time, tick);
  }
}

// Running animations come back bound to the registry by name; a name it lacks frees the slot,
// and an effect id that is not a running effect following the slot becomes "no effect".
TEST_F(BattleStateReaderTest, SlotsAreBoundAgainByNameOrFreed) {
  Populate();
  const std::int32_t flash = anims.Find("FLASH");
  const std::int32_t looping = battle->Effects().PlaceEffectMarker(1.0f, 1.0f, anims.GetEntry(flash).effect, 0, -1, 0, -5, flash, 1, -1, 0, 0);
  ASSERT_EQ(looping, 0);
  const std::int32_t instance = battle->Effects().GetAnimSlot(0).id;
  ASSERT_GE(instance, 1);  // the man's effect holds instance 0
  struct TSaved {
    std::uint32_t slot;
    const char* name;
    std::int32_t id;
  } saved[] = {{5, "GONE", BATTLE_ANIM_NO_EFFECT}, {6, "flash", 0}, {7, "BLAST", -7}};
  for (const TSaved& s : saved) {
    ScreenState(battle).mAnimSlots[s.slot] = ScreenState(battle).mAnimSlots[3];
    std::snprintf(ScreenState(battle).mAnimSlots[s.slot].name, BATTLE_ANIM_NAME_SIZE, "%s", s.name);
    ScreenState(battle).mAnimSlots[s.slot].id = s.id;
  }
  battle->StateStore().WriteBattleState(&written);
  Scramble();
  for (TBattleAnimSlot& slot : ScreenState(battle).mAnimSlots) slot.anim = 99;
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));

  struct TExpected {
    std::uint32_t slot;
    std::int32_t anim;
    std::int32_t id;
  } expected[] = {{0, flash, instance},
                  {3, anims.Find("BLAST"), BATTLE_ANIM_NO_EFFECT},
                  {5, -1, BATTLE_ANIM_FREE},
                  {6, flash, BATTLE_ANIM_NO_EFFECT},
                  {7, anims.Find("BLAST"), BATTLE_ANIM_NO_EFFECT},
                  {8, -1, BATTLE_ANIM_FREE}};
  for (const TExpected& e : expected) {
    SCOPED_TRACE(e.slot);
    EXPECT_EQ(battle->Effects().GetAnimSlot(e.slot).anim, e.anim);
    EXPECT_EQ(battle->Effects().GetAnimSlot(e.slot).id, e.id);
  }
  EXPECT_EQ(battle->Effects().GetAnimSlot(3).sequenceId, 0x77u);
  EXPECT_EQ(battle->Effects().GetAnimSlot(3).sideFilter, 2);
  EXPECT_EQ(battle->Effects().GetAnimSlot(3).heading, 90);
  // The slot's looping effect runs on; the man's effect was not stopped by slot 6.
  EXPECT_TRUE(battle->Effects().GetParticles()->IsRunning(instance));
  EXPECT_TRUE(battle->Effects().GetParticles()->IsRunning(0));
}

// A state taken before a unit was made (a turn's start, before its reinforcements) drops the
// unit's script when read back: the unit made again after the read takes the same script id,
// and orders given by that id must reach its script, not the dropped one.
TEST_F(BattleStateReaderTest, ReadingBackDropsTheScriptsOfUnitsTheStateDoesNotHave) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  CUnit* late = battle->CreateUnit(0, Template("SCOUT"), 24, 24, 0, 0, -1, -1, 0);
  ASSERT_NE(late, nullptr);
  const std::uint32_t id = late->mScriptId;
  ASSERT_NE(battle->GetScriptManager().FindInstanceById(id), nullptr);
  const std::uint32_t instances = battle->GetScriptManager().GetInstanceCount();
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  EXPECT_EQ(battle->GetScriptManager().FindInstanceById(id), nullptr);
  EXPECT_EQ(battle->GetScriptManager().GetInstanceCount(), instances - 1);
  for (const CSide& side : TBattleStateAccess::Sides(*battle))
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) EXPECT_NE(side.mUnits[i].mScript, nullptr);
  CUnit* again = battle->CreateUnit(0, Template("SCOUT"), 24, 24, 0, 0, -1, -1, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->mScriptId, id);
  EXPECT_EQ(battle->GetScriptManager().FindInstanceById(id), again->mScript);
}

// The scripts a read makes again for its units come in the order the battle made the units,
// not side by side: the state lists the scripts' globals in that order, so a battle read back
// writes the state it was read from (a reinforcement of side 0 made after side 1's units).
TEST_F(BattleStateReaderTest, UnitScriptsMadeAgainComeInTheOrderTheUnitsWereMade) {
  Populate();
  ASSERT_NE(battle->CreateUnit(0, Template("SCOUT"), 24, 24, 0, 0, -1, -1, 0), nullptr);
  auto order = [&] {
    std::vector<std::uint32_t> ids;
    CScriptManager& scripts = battle->GetScriptManager();
    for (std::uint32_t i = 0; i < scripts.GetInstanceCount(); ++i) ids.push_back(scripts.GetInstance(i)->GetId());
    return ids;
  };
  battle->StateStore().WriteBattleState(&written);
  const std::vector<std::uint32_t> made = order();
  // As in a battle set up for a load: no unit has its script yet.
  for (CSide& side : TBattleStateAccess::Sides(*battle))
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
      battle->GetScriptManager().RemoveInstance(side.mUnits[i].mScript);
      side.mUnits[i].mScript = nullptr;
    }
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, true));
  EXPECT_EQ(order(), made);
  BattleState again;
  battle->StateStore().WriteBattleState(&again);
  EXPECT_EQ(RecordsOf(again), RecordsOf(written));
}

// A battle taken while its end is shown has its winner still, and its countdown to the end
// screen goes on.
TEST_F(BattleStateReaderTest, TheWinnerStaysAndTheRangeDisplayFollowsThisPlayersOption) {
  Populate();
  ScreenState(battle).mWinner = 1;
  ScreenState(battle).mEndCountdown = 12;
  battle->StateStore().WriteBattleState(&written);
  ScreenState(battle).mWinner = NO_WINNER;
  ScreenState(battle).mEndCountdown = 0;
  gTweak.Set(TWEAK_SHOW_RATINGS, 1);
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  EXPECT_EQ(ScreenState(battle).mWinner, 1);
  EXPECT_EQ(ScreenState(battle).mEndCountdown, 12);
  EXPECT_EQ(ScreenState(battle).mUniversalVars.GetGlobal("!gRangeDisplay"), 1);
  gTweak.Set(TWEAK_SHOW_RATINGS, 0);
}

TEST_F(BattleStateReaderTest, AFunctionNameTheScriptNoLongerHasOrABadIndexLeavesNoRepeatingFunction) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  // Names: INIT_LOG (0), STARTTURN (1).
  ASSERT_TRUE(ReadPatched([](Records& r) { r[3].assign(68, 0);
    std::memcpy(r[3].data(), "GONE", 4); }));
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mPendingFunction, -1);
  EXPECT_NE(ui.NewLogLines().find("Failed to find a unit check fn: GONE"), std::string::npos);
  EXPECT_EQ(battle->GetSide(1).mUnits[1].mPendingFunction, 0);

  const std::size_t pending = PendingOffset();
  ASSERT_TRUE(ReadPatched([&](Records& r) { Put(r[Find(r, MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE)], pending, 7); }));
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mPendingFunction, -1);
  EXPECT_NE(ui.NewLogLines().find("Bad check fn index: 7 vs 2"), std::string::npos);
}

TEST_F(BattleStateReaderTest, HostileStatesAreRefusedOrBroughtIntoRangeWithoutAFatalReport) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  const std::size_t units = MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE;
  const std::size_t squad = UnitFieldOffset([](CUnit& u) { u.mSquadTemplate = 0x01020304; });
  const std::size_t menCount = UnitFieldOffset([](CUnit& u) { u.mManCount = 0x01020304; });
  const std::size_t routeCount = UnitFieldOffset([](CUnit& u) { u.mRouteCount = 0x01020304; });
  const std::size_t routeStep = UnitFieldOffset([](CUnit& u) { u.mRoute[0].x = 0x01020304; });
  // The walker's route slots as steps on its own tile, so that a count past them reads a route.
  auto fullRoute = [&](Records& r) {
    for (std::uint32_t i = 0; i < MAX_ROUTE_STEPS; ++i) {
      Put(r[Find(r, units)], routeStep + 16 * i, 20);
      Put(r[Find(r, units)], routeStep + 16 * i + 4, 20);
    }
  };
  const std::size_t effectRef = 4 + 4 + 4 + BATTLE_EMITTERS_IN_EFFECT * 36;
  auto misc = [](Records& r) -> Bytes& { return r[FindMisc(r)]; };
  const TPatchCase cases[] = {
      {"cut short", [](Records& r) { r.resize(r.size() - 3); }, false, "ended early"},
      {"out of step", [](Records& r) { r[5].push_back(0); }, false, "Sizes do not match"},
      {"too many names", [](Records& r) { Put(r[2], 0, 129); }, false, "Too many unit FUNCTION names"},
      {"too many units", [&](Records& r) { Put(r[Find(r, units) + 1], 0, 65); }, false, "Too many units of side 0"},
      {"unknown squad", [&](Records& r) { Put(r[Find(r, units)], squad, 99); }, false, "squad template 99"},
      {"too many particles", [&](Records& r) {
         std::size_t i = Find(r, 36) - 1;
         Put(r[i], 0, BATTLE_PARTICLE_CAPACITY + 1);
       }, false, "Too many particles"},
      {"a long lighting name", [&](Records& r) {
         std::size_t i = Find(r, 7, FindMisc(r));
         Put(r[i - 1], 0, 5000);
         r[i].assign(5000, 'L');
       }, false, "lighting name of 5000 bytes"},
      {"a lighting name cut", [&](Records& r) {
         std::size_t i = Find(r, 7, FindMisc(r));
         Put(r[i - 1], 0, 300);
         r[i].assign(300, 'L');
       }, true, "is cut"},
      {"men and route past their arrays", [&](Records& r) {
         Put(r[Find(r, units)], menCount, 200);
         Put(r[Find(r, units)], routeCount, 200);
         fullRoute(r);
       }, true, nullptr},
      {"an effect on a man who is not there", [&](Records& r) {
         Put(r[Find(r, EFFECT_INSTANCE_RECORD_SIZE * BATTLE_EFFECT_INSTANCES)], effectRef, EFFECT_REF_MAN | 1u << 24 | 0u << 8 | 9u);
       }, true, "Bad flagged entry"},
      {"an effect on a side that does not exist", [&](Records& r) {
         Put(r[Find(r, EFFECT_INSTANCE_RECORD_SIZE * BATTLE_EFFECT_INSTANCES)], effectRef, EFFECT_REF_MAN | 2u << 24 | 0u << 8 | 0u);
       }, true, "Bad flagged entry"},
      {"an effect on a unit that is not there", [&](Records& r) {
         Put(r[Find(r, EFFECT_INSTANCE_RECORD_SIZE * BATTLE_EFFECT_INSTANCES)], effectRef, EFFECT_REF_MAN | 1u << 24 | 9u << 8 | 0u);
       }, true, "Bad flagged entry"},
      {"phase, winner, side, selection and slot out of range", [&](Records& r) {
         Put(misc(r), MISC_PHASE, 9);
         Put(misc(r), MISC_WINNER, 5);
         Put(misc(r), MISC_SELECTED_UNIT, 70);
         Put(misc(r), MISC_COOP_SLOT, 7u << 8);
       }, true, "out of range"},
  };
  ExpectReads(cases);
  // What the kept cases left: the settings at their defaults and the data marked as not
  // matching; every count within its array; no link to a missing man; a name cut to its field.
  EXPECT_EQ(ScreenState(battle).mPhase, BATTLE_PHASE_TURNS);
  EXPECT_EQ(ScreenState(battle).mWinner, NO_WINNER);
  EXPECT_EQ(ScreenState(battle).mSelectedUnit, -1);
  EXPECT_EQ(ScreenState(battle).mLocalCoopSlot, -1);
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 1);
  ASSERT_TRUE(ReadPatched([&](Records& r) {
    Put(r[Find(r, units)], menCount, 200);
    Put(r[Find(r, units)], routeCount, 200);
    fullRoute(r);
  }));
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mManCount, MAX_UNIT_MEN);
  EXPECT_EQ(battle->GetSide(0).mUnits[0].mRouteCount, MAX_ROUTE_STEPS);
  ASSERT_TRUE(ReadPatched([&](Records& r) {
    Put(r[Find(r, EFFECT_INSTANCE_RECORD_SIZE * BATTLE_EFFECT_INSTANCES)], effectRef, EFFECT_REF_MAN | 1u << 24 | 0u << 8 | 9u);
  }));
  EXPECT_EQ(battle->Effects().GetParticles()->GetInstance(0).anchor.kind, EBattleEffectAnchor::None);
  ASSERT_TRUE(ReadPatched([&](Records& r) {
    std::size_t i = Find(r, 7, FindMisc(r));
    Put(r[i - 1], 0, 300);
    r[i].assign(300, 'L');
  }));
  EXPECT_EQ(std::string(battle->GetMap()->mLighting[0]), std::string(259, 'L'));
}

// Units that no battle on this map could hold: each would stop or corrupt the game at its
// first tick (the route search asserts its tiles, positions far out overflow the sight and
// movement arithmetic, two units carrying each other both vanish), so the state is refused.
TEST_F(BattleStateReaderTest, UnitsOffTheirMapOrBeyondTheirCountersRefuseTheState) {
  Populate();
  // The tank walks east: its route starts on its tile, its men on their way to the next.
  CUnit& tank = battle->GetSide(1).mUnits[0];
  const TRouteStep route[] = {{30, 30, 0, 0}, {31, 30, 4, 4}, {32, 31, 6, 10}};
  tank.SetRoute(route, 3);
  tank.mMen[0].targetX = 31 * 64 + 20;
  tank.mMen[0].x = 30 * 64 + 60;
  tank.mDestX = 32;
  tank.mDestY = 31;
  battle->StateStore().WriteBattleState(&written);
  const std::size_t units = MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE;
  const std::size_t tile = UnitFieldOffset([](CUnit& u) { u.mTileX = 0x01020304; });
  const std::size_t dest = UnitFieldOffset([](CUnit& u) { u.mDestX = 0x01020304; });
  const std::size_t man = UnitFieldOffset([](CUnit& u) { u.mMen[0].y = 0x01020304; });
  const std::size_t target = UnitFieldOffset([](CUnit& u) { u.mMen[0].targetX = 0x01020304; });
  const std::size_t heading = UnitFieldOffset([](CUnit& u) { u.mMen[0].heading = 0x01020304; });
  const std::size_t frame = UnitFieldOffset([](CUnit& u) { u.mMen[0].frame = 0x01020304; });
  const std::size_t step = UnitFieldOffset([](CUnit& u) { u.mRoute[1].x = 0x01020304; });
  const std::size_t variant = UnitFieldOffset([](CUnit& u) { u.mTextureVariant = 0x01020304; });
  const std::size_t carrier = CarrierOffset();
  const std::size_t menState = UnitFieldOffset([](CUnit& u) { u.mMen[0].state = 0x04; });
  const std::uint32_t side1 = 1, tankAt = 0, scoutAt = UNIT_RECORD_SIZE;
  // Patches of the first unit of side 0 (the walker) or of side 1 (tank, then its scout).
  auto unit = [&](std::uint32_t side, std::size_t at, std::size_t offset, std::uint32_t value) {
    return [=](Records& r) {
      std::size_t block = Find(r, units);
      if (side == 1) block = Find(r, units, block + 1);
      Put(r[block], at + offset, value);
    };
  };
  const TPatchCase cases[] = {
      {"a tile left of and far below the map", [&](Records& r) {
         unit(0, 0, tile, static_cast<std::uint32_t>(-5))(r);
         unit(0, 0, tile + 4, 70000)(r);
       }, false, "its tile -5, 70000 is off the map"},
      {"a tile at the largest number", unit(0, 0, tile, 0x7FFFFFFF), false, "is off the map"},
      {"a destination off the map", unit(side1, tankAt, dest, 400), false, "its destination 400"},
      {"a man off his unit's tiles", unit(0, 0, man, 40 * 64), false, "away from his unit's tile"},
      {"a man at the smallest number", unit(0, 0, man, 0x80000000u), false, "off the map"},
      {"a man walking off the map", unit(side1, tankAt, target, 0x7FFFFFF0), false, "off the map"},
      {"a heading past a whole turn", unit(0, 0, heading, 400), false, "not a heading"},
      {"a frame no animation reaches", unit(0, 0, frame, 0x7FFFFFFF), false, "at frame"},
      {"a route step off the map", unit(side1, tankAt, step, 0x7FFFFFFF), false, "route step 1"},
      {"a route step that jumps", unit(side1, tankAt, step, 40), false, "not next to the step before"},
      {"a route step of a huge cost", unit(side1, tankAt, step + 8, 0x7FFFFFFF), false, "route step 1 costs"},
      {"a texture variant past a byte", unit(0, 0, variant, 0x7FFFFFFF), false, "texture variant"},
      {"two units carrying each other", unit(side1, tankAt, carrier, 1u << 24 | 2u), false,
       "carried by a unit it carries"},
      // A dead man stays where he fell, wherever his unit went since.
      {"a dead man away from his unit", [&](Records& r) {
         // The word of animation, situation, state and first countdown: the state is its third byte.
         unit(0, 0, menState, static_cast<std::uint32_t>(MAN_DEAD) << 16)(r);
         unit(0, 0, man, 40 * 64)(r);
       }, true, nullptr},
      // A carried unit's men stay where it was loaded; its tile follows the carrier.
      {"a carried unit's man away from it", unit(side1, scoutAt, man, 40 * 64), true, nullptr},
  };
  ExpectReads(cases);
}

// Counters the battle raises or lowers by one, read at values no battle reaches, would run
// past the end of their numbers: each goes back to 0, and the data counts as not matching.
TEST_F(BattleStateReaderTest, CountersBeyondWhatABattleReachesGoBackToTheirStart) {
  Populate();
  ScreenState(battle).mEndCountdown = 12;
  battle->StateStore().WriteBattleState(&written);
  struct TCase {
    const char* what;
    std::uint32_t offset, value;
    std::int32_t TBattleScreenState::*field;
    std::int32_t kept;
  };
  const TCase cases[] = {
      {"turn tick", MISC_TURN_TICK, 0x7FFFFFFF, &TBattleScreenState::mTurnTick, 17},
      {"turn tick", MISC_TURN_TICK, static_cast<std::uint32_t>(-1), &TBattleScreenState::mTurnTick, 17},
      {"half-turn", MISC_HALF_TURN, 0x7FFFFFFF, &TBattleScreenState::mHalfTurn, 6},
      {"end-of-battle countdown", MISC_END_COUNTDOWN, 0x80000000u, &TBattleScreenState::mEndCountdown, 12},
      {"co-operative phase", MISC_COOP_PHASE, 0x7FFFFFFF, &TBattleScreenState::mCoopPhase, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mDataMismatch = 0;
    ASSERT_TRUE(ReadPatched([&](Records& r) { Put(r[FindMisc(r)], c.offset, c.value); }));
    EXPECT_EQ(ScreenState(battle).*c.field, 0);
    EXPECT_EQ(ScreenState(battle).mDataMismatch, 1);
    EXPECT_NE(ui.NewLogLines().find(std::string(c.what) + " "), std::string::npos);
    // The value as written comes back as it was.
    ScreenState(battle).mDataMismatch = 0;
    ASSERT_TRUE(ReadPatched([](Records&) {}));
    EXPECT_EQ(ScreenState(battle).*c.field, c.kept);
    EXPECT_EQ(ScreenState(battle).mDataMismatch, 0);
  }
}

// The weather goes with the battle. A state from before it was kept has 0 there and reads as
// none; another player's value of no kind reads as none and marks the data as not matching.
TEST_F(BattleStateReaderTest, TheWeatherTravelsWithTheStateAndAValueOfNoKindReadsAsNone) {
  Populate();
  ScreenState(battle).mWeather = 2;
  battle->StateStore().WriteBattleState(&written);
  ScreenState(battle).mWeather = 0;
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  EXPECT_EQ(ScreenState(battle).mWeather, 2);
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 0);
  struct TCase {
    std::uint32_t stored;
    std::int32_t weather;
    bool mismatch;
  };
  const TCase cases[] = {{0, 0, false}, {1, 1, false}, {3, 0, true}, {0xFFFFFFFFu, 0, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    ScreenState(battle).mDataMismatch = 0;
    ScreenState(battle).mWeather = 2;
    ASSERT_TRUE(ReadPatched([&](Records& r) { Put(r[FindMisc(r)], MISC_WEATHER, c.stored); }));
    EXPECT_EQ(ScreenState(battle).mWeather, c.weather);
    EXPECT_EQ(ScreenState(battle).mDataMismatch, c.mismatch ? 1 : 0);
    EXPECT_EQ(ui.NewLogLines().find("weather ") != std::string::npos, c.mismatch);
  }
  // A value a script stored that is no weather is written as the none it stands for.
  ScreenState(battle).mWeather = 7;
  BattleState again;
  battle->StateStore().WriteBattleState(&again);
  ScreenState(battle).mWeather = 1;
  ScreenState(battle).mDataMismatch = 0;
  ASSERT_TRUE(battle->StateStore().ReadBattleState(&again, false));
  EXPECT_EQ(ScreenState(battle).mWeather, 0);
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 0);
}

// Every universal variable slot taken by names of the state leaves none for this player's
// range display: a state from elsewhere is refused, since the next name would stop the game.
TEST_F(BattleStateReaderTest, UniversalVariablesWithNoSlotLeftForTheRangeDisplayRefuseTheState) {
  Populate();
  ScreenState(battle).mUniversalVars.Clear();
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) ScreenState(battle).mUniversalVars.SetGlobal(NumberedName("g", i).c_str(), i);
  battle->StateStore().WriteBattleState(&written);
  gTweak.Set(TWEAK_SHOW_RATINGS, 1);
  EXPECT_FALSE(ReadPatched([](Records&) {}));
  EXPECT_NE(ui.NewLogLines().find("no slot left for !gRangeDisplay"), std::string::npos);
  // The battle's own state reads on, without the variable.
  EXPECT_TRUE(battle->StateStore().ReadBattleState(&written, false));
  EXPECT_FALSE(ScreenState(battle).mUniversalVars.HasGlobal("!gRangeDisplay"));
  gTweak.Set(TWEAK_SHOW_RATINGS, 0);
  EXPECT_TRUE(ReadPatched([](Records&) {}));
}

TEST_F(BattleStateReaderTest, LightingNamesAreCheckedAgainstTheLightingFilesAndCutToTheirField) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  // Day, night and twilight names as the state holds them (in that order).
  auto names = [&](const std::string& day, const std::string& night, const std::string& twilight) {
    return [=](Records& r) {
      std::size_t i = Find(r, 7, FindMisc(r)) - 1;  // the day name's length
      const std::string given[3] = {day, night, twilight};
      Records replaced;
      for (const std::string& name : given) {
        Bytes length(4);
        Put(length, 0, static_cast<std::uint32_t>(name.size()));
        replaced.push_back(length);
        if (!name.empty()) replaced.emplace_back(name.begin(), name.end());
      }
      // Day and its text, night's length and text, twilight's length (empty as written).
      r.erase(r.begin() + static_cast<std::ptrdiff_t>(i), r.begin() + static_cast<std::ptrdiff_t>(i) + 5);
      r.insert(r.begin() + static_cast<std::ptrdiff_t>(i), replaced.begin(), replaced.end());
    };
  };
  struct TCase {
    const char* what;
    std::string day, night, twilight;
    std::string mapDay, mapTwilight, mapNight;
    bool mismatch;
    const char* warning;
  };
  const std::string longName(300, 'L');
  const TCase cases[] = {
      {"files of this game, in any case", "daytime", "NIGHT", "", "daytime", "", "NIGHT", false, nullptr},
      {"twilight read third into the map's second slot", "DAYTIME", "", "night", "DAYTIME", "night", "", false, nullptr},
      {"a file this game lacks", "NOON", "NIGHT", "", "NOON", "", "NIGHT", true, "no lighting file NOON here"},
      {"a name that leaves the folder", "../../SAVES/X", "", "", "../../SAVES/X", "", "", true, "no lighting file"},
      {"a name longer than the field", longName, "", "", std::string(259, 'L'), "", "", true, "is cut"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mDataMismatch = 0;
    ASSERT_TRUE(ReadPatched(names(c.day, c.night, c.twilight)));
    const std::string log = ui.NewLogLines();
    EXPECT_EQ(std::string(battle->GetMap()->mLighting[0]), c.mapDay);
    EXPECT_EQ(std::string(battle->GetMap()->mLighting[1]), c.mapTwilight);
    EXPECT_EQ(std::string(battle->GetMap()->mLighting[2]), c.mapNight);
    EXPECT_EQ(ScreenState(battle).mDataMismatch, c.mismatch ? 1 : 0);
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    }
  }
}

TEST_F(BattleStateReaderTest, OnlyTheCurrentVersionAndTheOneBeforeItAreRead) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  EXPECT_FALSE(ReadPatched([](Records&) {}, 4099));
  EXPECT_NE(ui.NewLogLines().find("version 4099"), std::string::npos);
  EXPECT_TRUE(ReadPatched([](Records&) {}));
  EXPECT_TRUE(ReadPatched([](Records&) {}, BATTLE_STATE_VERSION_COUNTS_ONLY));
}

// A state made with other data files of the same sizes is noticed by their checksums: each
// sets the mismatch flag and names itself, and the read goes on. A map or army-list value of 0
// checks nothing; the army lists count only in multiplayer.
TEST_F(BattleStateReaderTest, DataFilesOtherThanTheStatesAreNoticedByTheirChecksums) {
  Populate();
  seams.game.bonusChecksum = 0xB0B0;
  seams.game.armyListChecksum = 0xA1A1;
  battle->GetMap()->mFileChecksum = 0x3A3A;
  struct TCase {
    const char* what;
    std::int32_t mode;
    std::uint32_t offset, value;
    bool mismatch;
    const char* warning;
  };
  const TCase cases[] = {
      {"squad templates", GAME_MODE_SINGLE, MISC_CHECK_SQUAD_TEMPLATES, 0x1u, true, "squad templates differ"},
      {"terrain file", GAME_MODE_SINGLE, MISC_CHECK_TERRAIN_FILE, 0x2u, true, "terrain file differ"},
      {"terrain size", GAME_MODE_SINGLE, MISC_CHECK_TERRAIN_SIZE, 0x3u, true, "terrain table size differ"},
      {"bonus values", GAME_MODE_SINGLE, MISC_CHECK_BONUS_VALUES, 0xB0B1u, true, "bonus values differ"},
      {"map file", GAME_MODE_SINGLE, MISC_CHECK_MAP, 0x3A3Bu, true, "map file differ"},
      {"no map file", GAME_MODE_SINGLE, MISC_CHECK_MAP, 0u, false, nullptr},
      {"army lists, multiplayer", GAME_MODE_VERSUS, MISC_CHECK_ARMY_LIST, 0xA1A2u, true, "army lists differ"},
      {"army lists, co-operative", GAME_MODE_COOP, MISC_CHECK_ARMY_LIST, 0xA1A2u, true, "army lists differ"},
      {"no army lists, multiplayer", GAME_MODE_VERSUS, MISC_CHECK_ARMY_LIST, 0u, false, nullptr},
      {"army lists, single player", GAME_MODE_SINGLE, MISC_CHECK_ARMY_LIST, 0xA1A2u, false, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    seams.game.mode = c.mode;
    written.Free();
    battle->StateStore().WriteBattleState(&written);
    ScreenState(battle).mDataMismatch = 0;
    ASSERT_TRUE(ReadPatched([](Records&) {}));
    EXPECT_EQ(ScreenState(battle).mDataMismatch, 0) << "as written";
    ASSERT_TRUE(ReadPatched([&](Records& r) { Put(r[FindMisc(r) + 1], c.offset, c.value); }));
    const std::string log = ui.NewLogLines();
    EXPECT_EQ(ScreenState(battle).mDataMismatch, c.mismatch ? 1 : 0) << log;
    if (c.warning) {
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
    }
  }
  seams.game.mode = GAME_MODE_SINGLE;
}

// A state of the version before the checks were kept holds zeros there: it is compared by its
// counts of squad templates and map objects, and its zeros are no mismatch.
TEST_F(BattleStateReaderTest, AStateOfTheVersionBeforeTheChecksIsComparedByItsCounts) {
  Populate();
  seams.game.bonusChecksum = 0xB0B0;
  battle->StateStore().WriteBattleState(&written);
  auto older = [](std::function<void(Records&)> more) {
    return [more](Records& r) {
      std::fill(r[FindMisc(r) + 1].begin(), r[FindMisc(r) + 1].end(), 0);
      more(r);
    };
  };
  ASSERT_TRUE(ReadPatched(older([](Records&) {}), BATTLE_STATE_VERSION_COUNTS_ONLY));
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 0) << ui.NewLogLines();
  const std::uint32_t templates = gSideArena->mNumSquadTemplates;
  ASSERT_TRUE(ReadPatched(older([&](Records& r) { Put(r[FindMisc(r)], MISC_TEMPLATE_COUNT, templates + 1); }),
                          BATTLE_STATE_VERSION_COUNTS_ONLY));
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 1);
  EXPECT_NE(ui.NewLogLines().find("squad templates, this game has"), std::string::npos);
  // The same zeros in a state of the current version are other data.
  ScreenState(battle).mDataMismatch = 0;
  ASSERT_TRUE(ReadPatched(older([](Records&) {})));
  EXPECT_EQ(ScreenState(battle).mDataMismatch, 1);
}

// A digest compares battles, not the files of the machines that played them.
TEST_F(BattleStateReaderTest, TheDigestsStateLeavesTheDataChecksOut) {
  Populate();
  seams.game.bonusChecksum = 0xB0B0;
  BattleState plain, bare;
  battle->StateStore().WriteBattleState(&plain);
  battle->StateStore().WriteBattleStateWithoutDataChecks(bare);
  const Records a = RecordsOf(plain), b = RecordsOf(bare);
  ASSERT_EQ(a.size(), b.size());
  const std::size_t checks = FindMisc(a) + 1;
  EXPECT_NE(a[checks], b[checks]);
  EXPECT_EQ(b[checks], Bytes(MISC_CHECKS_SIZE, 0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i != checks) {
      EXPECT_EQ(a[i], b[i]) << "record " << i;
    }
  }
}

TEST_F(BattleStateReaderTest, AStoreThatIsNotRefusingStillStopsTheGameWhenShort) {
  Populate();
  battle->StateStore().WriteBattleState(&written);
  Records records = RecordsOf(written);
  records.resize(4);
  BattleState store;
  StoreOf(records, store);
  EXPECT_FATAL_CONTAINS(battle->StateStore().ReadBattleState(&store, false), "past the end");
}

}  // namespace
}  // namespace battletest
