/*
 * Drives a CScriptManager through adding, finding, removing and purging script instances, then
 * through reading, setting, saving and loading their globals. The fixture writes a small counter
 * script into a temporary directory, Add registers a file from there under an id, and Call runs
 * one of its functions. Saves go to an in-memory store that replays its records in the order they
 * were written and fails a test when a read asks for another size. The log file outlives a single
 * check, so tests that compare it exactly first take its text and then look only at what was
 * added.
 */
#include "script/ScriptManager.h"

#include "ScriptTestSupport.h"

#include "data/Tweak.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptStateStore.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps records as written and checks sizes as the battle's store does.
class CRecordStore : public CScriptStateStore {
 public:
  // Each call makes one record, so the boundaries between writes are kept and Read can check them.
  void Write(const void* bytes, uint32_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    records.emplace_back(p, p + size);
  }
  // A failed ASSERT returns from this function at once, leaving the caller's bytes unfilled and
  // `next` where it was.
  void Read(void* bytes, uint32_t size) override {
    ASSERT_LT(next, records.size()) << "read past the end";
    ASSERT_EQ(records[next].size(), size);
    std::memcpy(bytes, records[next].data(), size);
    ++next;
  }
  // Lets a test forge a save word by word, in the same little-endian form WordAt reads back.
  void Word(uint32_t value) {
    uint8_t b[4];
    KernelWriteLE32(b, value);
    Write(b, 4);
  }
  // The record is 64 bytes whatever the length of the name, padded with zeros. A name of 64 or
  // more characters fills it and leaves no terminator, which LoadSkipsWhatCannotBeStored relies
  // on.
  void Name(const char* name) {
    char bytes[64] = {};
    std::memcpy(bytes, name, std::min<size_t>(std::strlen(name), 64));
    Write(bytes, 64);
  }
  // Record `i` must exist and hold at least four bytes; neither is checked here.
  uint32_t WordAt(size_t i) const { return KernelReadLE32(records[i].data()); }

  std::vector<std::vector<uint8_t>> records;
  // Copying a store copies this position too, so a store that has not been read yet can be copied
  // and each copy loaded from the start.
  size_t next = 0;
};

// BUMP returns 1 on its first call because a missing global reads as 0. TOUCH only reads its
// global and never sets it, so whatever creates "Touched" must be the read itself.
const char* kCounter =
    "FUNCTION BUMP()\n"
    "{\n"
    "INT c\n"
    "c = GetGlobal(\"Count\")\n"
    "c += 1\n"
    "SetGlobal(\"Count\", c)\n"
    "RETURN c\n"
    "}\n"
    "FUNCTION TOUCH(NAME)\n"
    "{\n"
    "RETURN GetGlobal(\"Touched\")\n"
    "}\n";

class ScriptManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("scriptmanager");
    Write("UNIT.BSF", kCounter);
  }
  // gTweak is shared by the whole test program, so debug mode left on here would make later tests
  // log more.
  void TearDown() override { gTweak.Set(TWEAK_DEBUG_MODE, 0); }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    testsupport::WriteFileBytes(path, text);
    return path;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  CScriptInstance* Add(uint32_t id, const std::string& name, const TScriptGlobal* preset = nullptr) {
    return manager_.AddScript(id, Path(name).c_str(), &scripttest::Handler(), preset);
  }
  // FindFunction gives the parameter count, which is passed on with a zero for the value. `none`
  // has one slot, so this suits only functions with at most one parameter, such as BUMP with none
  // and TOUCH with one.
  static int32_t Call(CScriptInstance* instance, const char* function) {
    int32_t params = 0;
    int32_t index = instance->FindFunction(function, params);
    EXPECT_GE(index, 0) << function;
    int32_t none[1] = {};
    return instance->CallFunction(index, none, params);
  }
  static std::string Log() { return testsupport::ReadFileBytes(KernelGetLogPath()); }

  std::string dir_;
  CScriptManager manager_;
};

TEST_F(ScriptManagerTest, OnePathCompilesOnceAndInstancesKeepTheirOwnGlobals) {
  CScriptInstance* scenario = Add(SCRIPT_ID_SCENARIO, "UNIT.BSF");
  // The detour through ".." leads back to the same directory only because that directory is itself
  // named scriptmanager. The file name also differs in case, so both spellings must be reduced to
  // one before scripts are compared.
  CScriptInstance* core = manager_.AddScript(SCRIPT_ID_CORE, (dir_ + "/../scriptmanager/unit.bsf").c_str(),
                                             &scripttest::Handler());
  ASSERT_TRUE(scenario && core);
  EXPECT_EQ(manager_.GetScriptCount(), 1u) << "the same file by another spelling of its path";
  EXPECT_EQ(scenario->GetScript(), core->GetScript());
  EXPECT_EQ(scenario->GetId(), 0x5CE00000u);
  EXPECT_EQ(core->GetId(), 0xC04E0000u);
  EXPECT_EQ(std::string(scenario->GetScript()->GetPath()), Path("UNIT.BSF")) << "the full path";

  // The counter belongs to the instance and not to the shared script: two calls bring scenario to
  // 2, while the first call on core still gives 1.
  EXPECT_EQ(Call(scenario, "BUMP"), 1);
  EXPECT_EQ(Call(scenario, "BUMP"), 2);
  EXPECT_EQ(Call(core, "BUMP"), 1);
  EXPECT_EQ(scenario->GetGlobals().GetGlobal("Count"), 2);
}

// Saved globals are matched to instances by id, so a changed constant or packing would leave
// earlier saves without their instances. The values are therefore written out in full.
TEST_F(ScriptManagerTest, BattleScriptIds) {
  EXPECT_EQ(SCRIPT_ID_AI, 0xA1000000u);
  EXPECT_EQ(SCRIPT_ID_HELPERS, 0xA2000000u);
  EXPECT_EQ(SCRIPT_ID_CAMPAIGN, 0xCA470000u);
  EXPECT_EQ(SCRIPT_ID_RANDOM_MAP, 0xA3000000u);
  EXPECT_EQ(ScriptIdBonus(1, 3), 0xB0402003u);
  EXPECT_EQ(ScriptIdMapObject(5), 0x0B6EC705u);
}

TEST_F(ScriptManagerTest, MissingFileAddsNothingAndSaysNothing) {
  std::string before = Log();
  EXPECT_EQ(Add(1, "NOPE.BSF"), nullptr);
  EXPECT_EQ(manager_.GetScriptCount(), 0u);
  EXPECT_EQ(manager_.GetInstanceCount(), 0u);
  EXPECT_EQ(Log(), before);
}

// A file of no length must be told apart from a missing one: it still gives an instance, only with
// no functions to call.
TEST_F(ScriptManagerTest, AnEmptyFileIsAScriptWithoutFunctions) {
  Write("EMPTY.BSF", "");
  CScriptInstance* empty = Add(2, "EMPTY.BSF");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetScript()->GetFunctionCount(), 0);
}

// The second instance is still created and returned; the clash costs only a warning, and lookup by
// id goes on giving the first.
TEST_F(ScriptManagerTest, DuplicateIdWarnsAndTheFirstIsFound) {
  CScriptInstance* first = Add(7, "UNIT.BSF");
  std::string before = Log();
  CScriptInstance* second = Add(7, "UNIT.BSF");
  ASSERT_TRUE(second);
  // Cutting the log at its earlier length leaves just the new text, so this also proves that
  // nothing but the warning was written.
  EXPECT_EQ(Log().substr(before.size()),
            "WARNING: SCRIPT ID: duplicate script id found (7 for " + Path("UNIT.BSF") + ")\n");
  EXPECT_EQ(manager_.FindInstanceById(7), first);
  // Id 0 is never a duplicate.
  before = Log();
  Add(0, "UNIT.BSF");
  Add(0, "UNIT.BSF");
  EXPECT_EQ(Log(), before);
}

TEST_F(ScriptManagerTest, FindByFileNameRemoveAndPurge) {
  Write("OTHER.BSF", "FUNCTION F()\n{\nRETURN 3\n}\n");
  CScriptInstance* unit = Add(1, "UNIT.BSF");
  CScriptInstance* other = Add(2, "OTHER.BSF");
  EXPECT_EQ(manager_.FindInstanceByName("unit"), unit);
  EXPECT_EQ(manager_.FindInstanceByName("Other"), other);
  EXPECT_EQ(manager_.FindInstanceByName("OTHER.BSF"), nullptr) << "names are without extension";
  EXPECT_EQ(manager_.FindInstanceById(3), nullptr);

  // Removal ends the instance only. The compiled script stays until PurgeUnusedScripts drops those
  // no instance uses, which takes the count from 2 to 1, as UNIT.BSF is still in use.
  manager_.RemoveInstance(other);
  EXPECT_EQ(manager_.FindInstanceById(2), nullptr);
  EXPECT_EQ(manager_.GetScriptCount(), 2u) << "the compiled script stays";
  manager_.PurgeUnusedScripts();
  EXPECT_EQ(manager_.GetScriptCount(), 1u);
  EXPECT_EQ(Call(unit, "BUMP"), 1);
  // A purged script is compiled again when it is next added.
  CScriptInstance* again = Add(2, "OTHER.BSF");
  EXPECT_EQ(Call(again, "F"), 3);
}

// Access from outside and from the script differ: the manager neither creates a global on reading
// nor sets one that does not exist, while GetGlobal inside a script creates it with 0. Script
// names ignore case and global names do not.
TEST_F(ScriptManagerTest, ScriptGlobalsByFileName) {
  CScriptInstance* unit = Add(1, "UNIT.BSF");
  EXPECT_EQ(manager_.GetScriptGlobal("UNIT", "Touched"), 0);
  EXPECT_FALSE(manager_.CheckScriptGlobal("UNIT", "Touched")) << "reading through the manager creates nothing";
  EXPECT_FALSE(manager_.SetScriptGlobal("UNIT", "Touched", 5));
  EXPECT_FALSE(manager_.CheckScriptGlobal("UNIT", "Touched"));

  EXPECT_EQ(Call(unit, "TOUCH"), 0) << "the script's own GetGlobal creates it";
  EXPECT_TRUE(manager_.CheckScriptGlobal("unit", "Touched"));
  EXPECT_FALSE(manager_.CheckScriptGlobal("unit", "touched")) << "global names are exact";
  EXPECT_TRUE(manager_.SetScriptGlobal("UNIT", "Touched", 5));
  EXPECT_EQ(manager_.GetScriptGlobal("UNIT", "Touched"), 5);
  // The value set through the manager is the one the script now reads, so both work on the same
  // table.
  EXPECT_EQ(Call(unit, "TOUCH"), 5);
  EXPECT_EQ(manager_.GetScriptGlobal("NOSCRIPT", "Touched"), 0);
  EXPECT_FALSE(manager_.SetScriptGlobal("NOSCRIPT", "Touched", 1));
}

TEST_F(ScriptManagerTest, PresetGlobalsAreSetInOrder) {
  // The entry with the empty name ends the list. The others take slots from 0 upwards, and BUMP
  // then continues from 40 to 41.
  TScriptGlobal preset[3] = {{"Count", 40}, {"Mode", 2}, {"", 0}};
  CScriptInstance* unit = Add(1, "UNIT.BSF", preset);
  EXPECT_STREQ(unit->GetGlobals().GetSlot(0).name, "Count");
  EXPECT_STREQ(unit->GetGlobals().GetSlot(1).name, "Mode");
  EXPECT_EQ(Call(unit, "BUMP"), 41);
}

// A table whose 64 slots a battle state filled (another player's file may name any globals)
// costs the script its new global, not the game: reads give 0 and writes are dropped.
TEST_F(ScriptManagerTest, AFullTableDropsANewGlobalWithAWarning) {
  CScriptInstance* unit = Add(1, "UNIT.BSF");
  // Every slot gets a name other than Count, so the script finds neither its global nor a free
  // slot for it.
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) unit->GetGlobals().SetSlot(i, ("Junk" + std::to_string(i)).c_str(), 7);
  // Each call reads 0, adds 1 and loses the result, so the second call gives 1 again and not 2.
  EXPECT_EQ(Call(unit, "BUMP"), 1) << "Count read as 0 and never kept";
  EXPECT_EQ(Call(unit, "BUMP"), 1);
  EXPECT_FALSE(unit->GetGlobals().HasGlobal("Count"));
  EXPECT_EQ(unit->GetGlobals().GetGlobal("Junk5"), 7);
  EXPECT_NE(Log().find("Failed to find space for new Script Instance global Count"), std::string::npos);
}

// A save is a list of id and CRC pairs ended by a 0 word, then the number of entries, then four
// records for each entry: id, slot, 64-byte name and value. Instances with id 0 are left out
// altogether, since 0 is what ends the list.
TEST_F(ScriptManagerTest, SavedGlobalsLayout) {
  CScriptInstance* a = Add(0xA, "UNIT.BSF");
  CScriptInstance* none = Add(0, "UNIT.BSF");
  CScriptInstance* b = Add(0xB, "UNIT.BSF");
  a->GetGlobals().SetGlobal("x", 1);
  a->GetGlobals().SetGlobal("y", -2);
  none->GetGlobals().SetGlobal("lost", 3);
  // Slot 9 is used with the slots before it empty, to show that the real slot number is written
  // and not a running count.
  b->GetGlobals().SetSlot(9, "z", 4);
  CRecordStore store;
  manager_.SaveGlobals(store);
  uint32_t crc = a->GetScript()->GetCRC();
  // Six head records are two pairs, the end word and the count 3. The entries x, y and z add four
  // records each, 18 in all, and "lost" adds none.
  ASSERT_EQ(store.records.size(), 6u + 3 * 4);
  const uint32_t head[] = {0xA, crc, 0xB, crc, 0, 3};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(store.WordAt(i), head[i]) << i;
  // Entry n starts at record 6 + 4n, so x starts at 6, y at 10 and z at 14. Record 13 is therefore
  // the value of y, and 14 and 15 are the id and slot of z.
  EXPECT_EQ(store.WordAt(6), 0xAu);
  EXPECT_EQ(store.WordAt(7), 0u);
  EXPECT_EQ(store.records[8].size(), 64u);
  EXPECT_STREQ(reinterpret_cast<const char*>(store.records[8].data()), "x");
  EXPECT_EQ(store.WordAt(13), static_cast<uint32_t>(-2));
  EXPECT_EQ(store.WordAt(14), 0xBu);
  EXPECT_EQ(store.WordAt(15), 9u);
}

TEST_F(ScriptManagerTest, LoadRestoresSlotsAndEmptiesTheRest) {
  CScriptInstance* a = Add(0xA, "UNIT.BSF");
  CScriptInstance* none = Add(0, "UNIT.BSF");
  a->GetGlobals().SetGlobal("x", 1);
  // Slot 40 lies far from "x" in slot 0, so a load that packed the entries together would be
  // noticed.
  a->GetGlobals().SetSlot(40, "far", 7);
  none->GetGlobals().SetGlobal("lost", 3);
  CRecordStore store;
  manager_.SaveGlobals(store);

  // These changes come after the save, so loading must undo both: "x" goes back to 1 and "new",
  // which has no saved entry, disappears.
  a->GetGlobals().SetGlobal("x", 100);
  a->GetGlobals().SetGlobal("new", 5);
  // False means that no CRC differed; it is not a sign of failure.
  EXPECT_FALSE(manager_.LoadGlobals(store));
  // The load must consume the save to its last record, or whatever is read next from the same
  // store would start in the wrong place.
  EXPECT_EQ(store.next, store.records.size());
  EXPECT_EQ(a->GetGlobals().GetSlot(0).value, 1);
  EXPECT_STREQ(a->GetGlobals().GetSlot(40).name, "far");
  EXPECT_EQ(a->GetGlobals().GetSlot(40).value, 7);
  EXPECT_FALSE(a->GetGlobals().HasGlobal("new"));
  EXPECT_FALSE(none->GetGlobals().HasGlobal("lost")) << "id 0 keeps nothing";
}

// A received save may hold anything: bad slots are skipped, names are cut, unknown ids ignored.
TEST_F(ScriptManagerTest, LoadSkipsWhatCannotBeStored) {
  CScriptInstance* a = Add(0xA, "UNIT.BSF");
  CRecordStore store;
  // A forged head: one instance with its true CRC, the 0 that ends the list, and a count of four
  // entries.
  store.Word(0xA);
  store.Word(a->GetScript()->GetCRC());
  store.Word(0);
  store.Word(4);
  // Valid slots are 0 to 63. The first two entries lie outside that range, the second being -1 if
  // taken as signed, the third names an id that no instance has, and the last uses the highest
  // slot with a name too long to store.
  const struct { uint32_t id, slot; std::string name; int32_t value; } entries[] = {
      {0xA, 64, "outside", 1},
      {0xA, 0xFFFFFFFF, "far outside", 2},
      {0xDEAD, 1, "nobody", 3},
      {0xA, 63, std::string(64, 'n'), 4},
  };
  for (const auto& e : entries) {
    store.Word(e.id);
    store.Word(e.slot);
    store.Name(e.name.c_str());
    store.Word(static_cast<uint32_t>(e.value));
  }
  EXPECT_FALSE(manager_.LoadGlobals(store));
  // All 64 bytes of the saved name are letters, so 63 are kept to leave room for the terminator.
  EXPECT_EQ(std::string(a->GetGlobals().GetSlot(63).name), std::string(63, 'n'));
  EXPECT_EQ(a->GetGlobals().GetSlot(63).value, 4);
  // Checks that no refused entry ended up elsewhere, for example "nobody" in slot 1 of this
  // instance.
  for (int slot = 0; slot < 63; ++slot) EXPECT_EQ(a->GetGlobals().GetSlot(slot).name[0], '\0') << slot;
}

TEST_F(ScriptManagerTest, EditedScriptGivesACrcDifferenceWarnedOnlyInDebugMode) {
  CScriptInstance* a = Add(0xA, "UNIT.BSF");
  a->GetGlobals().SetGlobal("x", 1);
  CRecordStore saved;
  manager_.SaveGlobals(saved);
  uint32_t oldCrc = a->GetScript()->GetCRC();

  // The file is edited and the battle loaded by a new run of the program.
  Write("UNIT.BSF", std::string(kCounter) + "// edited\n");
  // The fixture's manager already holds the compiled script for this path and would hand it back,
  // so only a new manager compiles the edited text and gets a new CRC.
  CScriptManager later;
  CScriptInstance* b = later.AddScript(0xA, Path("UNIT.BSF").c_str(), &scripttest::Handler());
  ASSERT_NE(b->GetScript()->GetCRC(), oldCrc);

  std::string before = Log();
  // Loading moves the read position, so each load works on its own copy of the save.
  CRecordStore quiet = saved;
  EXPECT_TRUE(later.LoadGlobals(quiet));
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(b->GetGlobals().GetGlobal("x"), 1) << "the globals are restored all the same";

  gTweak.Set(TWEAK_DEBUG_MODE, 1);
  CRecordStore loud = saved;
  EXPECT_TRUE(later.LoadGlobals(loud));
  char expected[600];
  // The CRC from the save comes first and that of the script now loaded second.
  std::snprintf(expected, sizeof(expected), "WARNING: Mismatched CRCs for script: %X != %X %s\n", oldCrc,
                b->GetScript()->GetCRC(), Path("UNIT.BSF").c_str());
  EXPECT_EQ(Log().substr(before.size()), expected);
}

}  // namespace
