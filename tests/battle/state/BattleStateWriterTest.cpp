/*
 * Writes a battle's state into a byte store and checks the result by reading it back in the order
 * it was written. The largest test sets up a battle with distinctive values, then walks through
 * the blocks; the read position of the shared store moves with each read, so a block read with the
 * wrong size puts the later checks out of step. The other tests cover what writing switches on in
 * each game mode, the optional size log, and that equal battles yield equal unit blocks whatever
 * unused memory holds.
 */
#include "battle/UnitsFixture.h"
#include "battle/state/BattleStateAccess.h"
#include "battle/state/BattleStateLayout.h"
#include "battle/state/UnitRecord.h"
#include "kernel/files/KernelEndian.h"
#include "world/content/TerrainTypes.h"
#include "world/units/SideArena.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace battletest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. Negative
// numbers are passed as their 32-bit two's complement, so -4 is given as 0xFFFFFFFC.
Bytes Le(std::uint32_t value) { return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)}; }

// A text in a zero-padded field.
Bytes Field(const std::string& text, std::size_t size) {
  Bytes bytes(size, 0);
  // The text must not be longer than the field. One that fills it exactly, such as DAY.TXT in 7
  // bytes, has no terminating zero.
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class BattleStateWriterTest : public UnitsFixture {
 protected:
  // Reading consumes the bytes, so calls must follow the writer's order, and even a block of no
  // interest has to be read to reach the next.
  Bytes Next(std::uint32_t size) {
    Bytes bytes(size);
    store.Read(bytes.data(), size);
    return bytes;
  }
  std::uint32_t NextU32() { return KernelReadLE32(Next(4).data()); }

  // The map's block of a map without tile sets or objects.
  void SkipMap() {
    // Two counted lists with entries of 32 and 33 bytes come first, then 84 bytes for each tile,
    // whose number is taken from the map's size and not from the store.
    std::uint32_t sets = NextU32();
    for (std::uint32_t i = 0; i < sets; ++i) Next(32);
    std::uint32_t defs = NextU32();
    for (std::uint32_t i = 0; i < defs; ++i) Next(33);
    for (std::int32_t i = 0; i < battle->GetMap()->GetWidth() * battle->GetMap()->GetHeight(); ++i) Next(84);
    // A failed ASSERT leaves only this helper; the calling test carries on from the wrong
    // position, so this first failure explains the ones after it.
    ASSERT_EQ(NextU32(), 0u);
    Next(2752);
  }

  // GoogleTest builds a new fixture object for each test, so no bytes or read position carry over.
  BattleState store;
};

TEST_F(BattleStateWriterTest, WritesEveryBlockInOrderWithoutAddresses) {
  // Side 1: a tank with a scout loaded; both run a repeating FUNCTION, side 0's walker too.
  CUnit& walker = Made(0, "WALKER", 20, 20);
  CUnit& tank = Made(1, "TANK", 30, 30);
  CUnit& scout = *battle->CreateUnit(1, Template("SCOUT"), 30, 30, 0, 0, -1, -1, 0);
  scout.mCarrier = tank.mIndex;
  // The function numbers are deliberately the reverse of the order in which their names are
  // written. INIT_LOG is number 1 but name 0, STARTTURN is number 0 but name 1, so a writer that
  // stored the raw number would be caught.
  walker.mPendingFunction = 1;   // INIT_LOG
  tank.mPendingFunction = 1;
  scout.mPendingFunction = 0;    // STARTTURN
  battle->SetUnitTexture(walker, "green", nullptr);
  battle->Effects().CreateParticleManager();
  TBattleEffectDef smoke;
  smoke.emitterCount = 1;
  smoke.emitters[0].particleCount = 2;
  ASSERT_EQ(battle->Effects().GetParticles()->AddEffect(smoke), 0);
  ASSERT_EQ(battle->AttachManEffect(tank, 1, 0), 0);

  battle->GetCombat()->mSeed = 0x12345678;
  ScreenState(battle).mTurnTick = 17;
  ScreenState(battle).mHalfTurn = 6;
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  ScreenState(battle).mWinner = 1;
  ScreenState(battle).mSelectedUnit = -1;
  ScreenState(battle).mAchievementsMet = 5;
  ScreenState(battle).mLocalCoopSlot = 1;
  ScreenState(battle).mCoopHold = 1;
  ScreenState(battle).mShowAll = 1;
  ScreenState(battle).mNoStop = 1;
  battle->GetMap()->SetLightingNames("DAY.TXT", "", "NIGHT.TXT");
  // A running spot animation in slot 3; slot 4 is free again but still holds a name.
  TBattleAnimSlot& blast = ScreenState(battle).mAnimSlots[3];
  // The values include negatives and fractions so that sign and float bits are checked as well: a
  // heading of -90 is 0xFFA6 in 16 bits and must appear as A6 FF.
  std::snprintf(blast.name, sizeof blast.name, "BLAST");
  blast.anim = 2;
  blast.position[0] = 20.5f;
  blast.position[1] = 3.0f;
  blast.position[2] = -21.25f;
  blast.id = 1;
  blast.time = 0.5f;
  blast.finishTime = 1200;
  blast.sequenceId = 0x77;
  blast.loop = -4;
  blast.minimapColour = 0xFF00FF00u;
  blast.heading = -90;
  blast.sideFilter = 2;
  blast.billboard = 1;
  std::snprintf(ScreenState(battle).mAnimSlots[4].name, sizeof blast.name, "STALE");
  ScreenState(battle).mUniversalVars.SetGlobal("gX", 5);
  // The last of the eight arrays is used, so the seven empty ones before it must be written in
  // full for this value to be found in its place.
  ScreenState(battle).mUniversalArrays[7].SetGlobal("0", -2);
  // Discards what the setup logged, leaving only the lines of the writing for the check at the
  // end.
  ui.NewLogLines();

  battle->StateStore().WriteBattleState(&store);
  EXPECT_EQ(store.GetVersion(), BATTLE_STATE_VERSION);

  // Blocks 1-3.
  EXPECT_EQ(Next(4), Le(0));
  EXPECT_EQ(Next(4), Le(0x12345678));
  // Three units run a function but only two names are written, because walker and tank share
  // INIT_LOG.
  EXPECT_EQ(Next(4), Le(2));
  EXPECT_EQ(Next(68), Field("INIT_LOG", 68));
  EXPECT_EQ(Next(68), Field("STARTTURN", 68));

  // Block 4: units with their FUNCTION as an index into the names, the carrier as a reference.
  Bytes unused(UNIT_RECORD_SIZE);
  WriteUnitRecord(CUnit(), 0, -1, unused.data());
  for (std::uint32_t side = 0; side < 2; ++side) {
    // A side's unit array has a fixed size and its count comes after it, so the whole array must
    // be read before it is known which records are in use.
    Bytes block = Next(MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE);
    std::uint32_t count = NextU32();
    EXPECT_EQ(count, side == 0 ? 1u : 2u);
    for (std::uint32_t i = count; i < MAX_UNITS_PER_SIDE; ++i) {
      EXPECT_EQ(0, std::memcmp(block.data() + i * UNIT_RECORD_SIZE, unused.data(), UNIT_RECORD_SIZE)) << i;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      CUnit read;
      ReadUnitRecord(read, block.data() + i * UNIT_RECORD_SIZE);
      const CUnit& unit = battle->GetSide(side).mUnits[i];
      EXPECT_EQ(read.mScriptId, unit.mScriptId);
      EXPECT_EQ(read.mTileX, unit.mTileX);
      EXPECT_EQ(read.mMen[0].heading, unit.mMen[0].heading);
      EXPECT_EQ(read.mManCount, unit.mManCount);
      EXPECT_EQ(std::memcmp(read.mAttribs, unit.mAttribs, sizeof read.mAttribs), 0);
      // A script address would mean nothing in another process, so reading a record leaves the
      // pointer null.
      EXPECT_EQ(read.mScript, nullptr);
    }
    if (side == 1) {
      CUnit read;
      ReadUnitRecord(read, block.data() + 1 * UNIT_RECORD_SIZE);
      // The high byte is the side and the low part is 1 although the tank's record is the first,
      // so 0 remains free to mean no carrier, as the tank's own record shows below.
      EXPECT_EQ(static_cast<std::uint32_t>(read.mCarrier), 1u << 24 | 1u);
      EXPECT_EQ(read.mPendingFunction, 1);
      ReadUnitRecord(read, block.data());
      EXPECT_EQ(read.mCarrier, 0);
      EXPECT_EQ(read.mPendingFunction, 0);
    }
  }

  // Block 5, the map; block 6, the effects: the smoke follows man 1 of unit 1000.
  SkipMap();
  EXPECT_EQ(NextU32(), 0u);
  EXPECT_EQ(NextU32(), 0u);
  EXPECT_EQ(NextU32(), BATTLE_EFFECT_INSTANCES);
  Bytes instances = Next(BATTLE_EFFECT_INSTANCES * EFFECT_INSTANCE_RECORD_SIZE);
  EXPECT_EQ(Bytes(instances.begin(), instances.begin() + 12), Cat({Le(0), Le(0), Le(1)}));
  // The top bit is set, then come side 1, unit 0 and man 1, giving 0x81000001.
  EXPECT_EQ(Bytes(instances.begin() + 300, instances.begin() + 304), Le(0x80000000u | 1u << 24 | 0u << 8 | 1u));
  EXPECT_EQ(Bytes(instances.begin() + 308, instances.begin() + 312), Le(0xFFFFFFFFu));   // free

  // Block 7: the squad textures.
  EXPECT_EQ(Next(260), Field("GREEN.TGA", 260));
  EXPECT_EQ(Next(260), Field("dummy.tga", 260));
  EXPECT_EQ(Next(260), Field("dummy.tga", 260));

  // Blocks 8-10.
  EXPECT_FALSE(ui.scripts.LoadGlobals(store));
  // Block 9: per slot the animation's name and its record; a free slot has no name.
  for (std::uint32_t slot = 0; slot < BATTLE_ANIM_SLOTS; ++slot) {
    if (slot == 3) {
      EXPECT_EQ(Next(32), Field("BLAST", 32));
      // Position, id, skin block (0), time, model (0), finish time, sequence id, loop value,
      // minimap colour, heading, side filter, billboard.
      EXPECT_EQ(Next(48), Cat({Le(std::bit_cast<std::uint32_t>(20.5f)), Le(std::bit_cast<std::uint32_t>(3.0f)),
                               Le(std::bit_cast<std::uint32_t>(-21.25f)), Le(1), Le(0), Le(std::bit_cast<std::uint32_t>(0.5f)),
                               Le(0), Le(1200), Le(0x77), Le(0xFFFFFFFCu), Le(0xFF00FF00u), Bytes{0xA6, 0xFF, 2, 1}}))
          << slot;
      continue;
    }
    // Slot 4 must also come out as zeros here, so the writer cannot decide by the name whether a
    // slot is free, nor copy the leftover STALE.
    EXPECT_EQ(Next(32), Bytes(32, 0)) << slot;
    EXPECT_EQ(Next(48), Cat({Le(0), Le(0), Le(0), Le(0xFFFFFFFFu), Le(0), Le(0), Le(0), Le(0xFFFFFFFFu), Le(0), Le(0),
                             Le(0), Bytes(4, 0)}))
        << slot;
  }
  // Two tables follow, each with its count first and eight bytes per entry: 32 * 8 = 256 and 1024
  // * 8 = 8192.
  EXPECT_EQ(NextU32(), 32u);
  Next(256);
  EXPECT_EQ(NextU32(), 1024u);
  Next(8192);

  // Block 11.
  Bytes misc(256, 0);
  // The whole 256 bytes are compared afterwards, so any offset not set here is required to be
  // zero.
  auto put = [&](std::uint32_t offset, std::uint32_t value) { KernelWriteLE32(misc.data() + offset, value); };
  put(0, 17);
  put(4, 6);
  put(8, 0);
  put(12, 1);
  put(16, 0xFFFFFFFFu);
  put(136, 5);
  put(140, 2 << 8 | 1);
  put(160, 3);
  put(164, FIRST_UNIT_SCRIPT_ID + 3);
  put(168, battle->Viz().GetVizQueue(0)->GetLastSequenceId());
  put(172, battle->Viz().GetVizQueue(1)->GetLastSequenceId());
  // The expected value above is taken from the live queue; this pins it to a known number, so the
  // two cannot agree merely by both being zero.
  EXPECT_EQ(battle->Viz().GetVizQueue(1)->GetLastSequenceId(), VIZ_QUEUE_1_SEQUENCE_BASE + 1);
  EXPECT_EQ(Next(256), misc);
  // The checksums of the data files this battle was played with.
  Bytes checks(128, 0);
  KernelWriteLE32(checks.data() + MISC_CHECK_SQUAD_TEMPLATES, gSideArena->mChecksum);
  KernelWriteLE32(checks.data() + MISC_CHECK_TERRAIN_FILE, gDataFileChecksums[0]);
  KernelWriteLE32(checks.data() + MISC_CHECK_TERRAIN_SIZE, gTerrain.rowCount << 16 | gTerrain.squadTypeCount);
  KernelWriteLE32(checks.data() + MISC_CHECK_MAP, battle->GetMap()->mFileChecksum);
  // With checksums of zero the comparison below would also pass if the writer had left these
  // fields blank.
  EXPECT_NE(gSideArena->mChecksum, 0u);
  EXPECT_NE(gDataFileChecksums[0], 0u);
  EXPECT_EQ(Next(128), checks);
  Bytes flags(32, 0);
  flags[1] = 1;
  flags[2] = 1;
  EXPECT_EQ(Next(32), flags);

  // Block 12, then 13: the lighting names of day, night and twilight.
  CBattleTextManager texts;
  // Reading into a temporary manager serves to move the store past block 12.
  texts.ReadState(store);
  EXPECT_EQ(Next(4), Le(7));
  EXPECT_EQ(Next(7), Field("DAY.TXT", 7));
  EXPECT_EQ(Next(4), Le(9));
  EXPECT_EQ(Next(9), Field("NIGHT.TXT", 9));
  // The empty twilight name is a length of zero with no bytes after it. It was the second argument
  // when the names were set but is written last.
  EXPECT_EQ(Next(4), Le(0));

  // Block 14: 64 named values, then each universal array.
  Bytes vars = Next(4352);
  EXPECT_EQ(Bytes(vars.begin(), vars.begin() + 68), Cat({Field("gX", 64), Le(5)}));
  EXPECT_EQ(Bytes(vars.begin() + 68, vars.end()), Bytes(4352 - 68, 0));
  for (int array = 0; array < 7; ++array) EXPECT_EQ(Next(4352), Bytes(4352, 0));
  Bytes last = Next(4352);
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 68), Cat({Field("0", 64), Le(0xFFFFFFFEu)}));

  // The running size after blocks 4 to 13.
  std::string log = ui.NewLogLines();
  std::size_t at = 0;
  for (const char* block : {"UNITS: ", "MAP: ", "PARTS: ", "TEX: ", "SCR: ", "ANIM: ", "COMBAT: ", "MISC: ", "TEXT: ", "TEXT: "}) {
    at = log.find(block, at);
    ASSERT_NE(at, std::string::npos) << block << " in\n" << log;
    // Steps past the match just found, so the second TEXT: in the list needs a second occurrence
    // in the log.
    ++at;
  }
}

TEST_F(BattleStateWriterTest, MultiplayerWritingTurnsOnSyncLoggingAndTheSizeLogCanBeQuiet) {
  for (std::int32_t mode : {GAME_MODE_SINGLE, GAME_MODE_LOCAL, GAME_MODE_VERSUS, GAME_MODE_COOP}) {
    // Cleared on each pass, so a 1 left by an earlier mode cannot stand in for the one expected
    // now.
    battle->GetCombat()->mSyncLogging = 0;
    seams.game.mode = mode;
    ScreenState(battle).mLogStateSizes = false;
    ui.NewLogLines();
    battle->StateStore().WriteBattleState();
    // Relies on the versus and co-operative modes being numbered above the single and local ones.
    EXPECT_EQ(battle->GetCombat()->mSyncLogging, mode >= GAME_MODE_VERSUS ? 1 : 0) << mode;
    EXPECT_EQ(ui.NewLogLines().find("UNITS:"), std::string::npos);
    EXPECT_EQ(battle->StateStore().GetStore().GetVersion(), BATTLE_STATE_VERSION);
    battle->StateStore().GetStore().Free();
  }
}

TEST_F(BattleStateWriterTest, WhatMemoryHeldBeyondTheUnitCountIsNeverWritten) {
  // Two machines must write equal states: slots past a side's count go out as new units.
  ScreenState(battle).mLogStateSizes = false;
  Made(0, "WALKER", 20, 20);
  // Returns side 0's unit array from a fresh store. The function names before it vary in number,
  // so their count is read to find where the array starts.
  auto unitBlock = [&]() {
    BattleState written;
    battle->StateStore().WriteBattleState(&written);
    Bytes skipped;
    for (std::uint32_t size : {4u, 4u}) {
      skipped.resize(size);
      written.Read(skipped.data(), size);
    }
    std::uint8_t count[4];
    written.Read(count, 4);
    for (std::uint32_t i = 0; i < KernelReadLE32(count); ++i) {
      skipped.resize(68);
      written.Read(skipped.data(), 68);
    }
    Bytes block(MAX_UNITS_PER_SIDE * UNIT_RECORD_SIZE);
    written.Read(block.data(), static_cast<std::uint32_t>(block.size()));
    return block;
  };
  Bytes before = unitBlock();
  CUnit& stale = Made(0, "SCOUT", 21, 20);
  stale.mTeam = 42;
  // Lowering the count hides the scout but leaves its data, with team 42, in the second slot. A
  // writer that copied the slots as they are would make the second block differ from the first.
  battle->GetSide(0).mUnitCount = 1;
  EXPECT_EQ(unitBlock(), before);
}

}  // namespace
}  // namespace battletest
