// Instance globals saved with a battle: into the byte store, out as save lines, and back.
#include "world/StreamText.h"

#include "data/ParserFile.h"
#include "script/ScriptManager.h"
#include "support/TestPaths.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Scripts are compiled against a handler; these need no built-ins.
class CNoBuiltins : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t, const int32_t*, int32_t, CScriptInstance*) override { return 0; }
  // Every name is answered with -1, not found, yet the script's SetGlobal works, so that function
  // does not come from the handler.
  int32_t FindFunction(const char*, int32_t&, int32_t&) override { return -1; }
};

TEST(ScriptGlobalsSave, GlobalsComeBackIntoTheirSlotsThroughSaveLines) {
  std::string dir = testsupport::MakeTempDir("globalssave");
  std::string path = dir + "/SCENARIO.BSF";
  // SETUP(3) puts Turns = 3 into slot 0. The three-argument form adds its last value to the name,
  // giving Score#3 = 100 in slot 1.
  testsupport::WriteFileBytes(path,
                              "FUNCTION SETUP(N)\n{\nSetGlobal(\"Turns\", N)\nSetGlobal(\"Score\", 100, N)\n}\n");
  CNoBuiltins handler;
  CScriptManager manager;
  CScriptInstance* scenario = manager.AddScript(SCRIPT_ID_SCENARIO, path.c_str(), &handler);
  CScriptInstance* core = manager.AddScript(SCRIPT_ID_CORE, path.c_str(), &handler);
  CScriptInstance* unsaved = manager.AddScript(0, path.c_str(), &handler);
  ASSERT_TRUE(scenario && core && unsaved);
  int32_t params = 0;
  // The index found in one instance serves all three because they are compiled from the same file.
  int32_t setup = scenario->FindFunction("SETUP", params);
  int32_t three = 3, seven = 7;
  scenario->CallFunction(setup, &three, 1);
  core->CallFunction(setup, &seven, 1);
  unsaved->CallFunction(setup, &seven, 1);
  // Leaves a gap after the slots in use: the value must return to slot 50, not to the next free
  // one.
  core->GetGlobals().SetSlot(50, "Late", -9);

  BattleState store;
  manager.SaveGlobals(store);
  std::string lines = worldtest::StreamText([&](std::FILE* stream) { store.WriteChunk(stream); });
  EXPECT_NE(lines.find("BBCOMP TRUE\n"), std::string::npos);

  // The battle goes on, then the save is loaded.
  scenario->GetGlobals().SetGlobal("Turns", 99);
  core->GetGlobals().SetGlobal("Extra", 1);
  CParserFile file(lines.data(), lines.size(), false, nullptr, PARSER_ERRORS_RETURN);
  BattleState loaded;
  ASSERT_EQ(loaded.ReadChunk(*file.GetDefaultChunk()), EBattleChunkRead::CompressFlag);
  // False is the answer even for this load, which restores the values checked below.
  EXPECT_FALSE(manager.LoadGlobals(loaded));

  EXPECT_STREQ(scenario->GetGlobals().GetSlot(0).name, "Turns");
  EXPECT_EQ(scenario->GetGlobals().GetSlot(0).value, 3);
  EXPECT_STREQ(scenario->GetGlobals().GetSlot(1).name, "Score#3");
  EXPECT_EQ(scenario->GetGlobals().GetSlot(1).value, 100);
  EXPECT_EQ(core->GetGlobals().GetGlobal("Turns"), 7);
  EXPECT_STREQ(core->GetGlobals().GetSlot(50).name, "Late");
  EXPECT_EQ(core->GetGlobals().GetSlot(50).value, -9);
  EXPECT_FALSE(core->GetGlobals().HasGlobal("Extra"));
  // SETUP gave this instance Turns = 7 before the save, so loading empties it as well.
  EXPECT_FALSE(unsaved->GetGlobals().HasGlobal("Turns")) << "an instance with id 0 keeps nothing";
}

}  // namespace
