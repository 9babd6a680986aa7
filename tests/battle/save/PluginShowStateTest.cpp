#include "battle/UnitsFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "battle/WrittenText.h"
#include "support/TestPaths.h"
#include "world/map/BattleMap.h"
#include "ui/manager/UIManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace battletest {
namespace {

// Two plug-ins with a screen each under "$PLUGINS$", beside an object of the root's own.
class PluginShowStateTest : public UnitsFixture {
 protected:
  PluginShowStateTest() {
    ScreenState(battle).mLogStateSizes = false;
    Made(0, "WALKER", 20, 20);
    Made(1, "TANK", 30, 30);
    pluginRoot = ui.Manager().FindObject(BATTLE_PLUGIN_ROOT_NAME);
    new CUIObject(UIObjectId{0x4301}, pluginRoot);
    for (std::uint32_t i = 0; i < 2; ++i) {
      AddPlugin("FUNCTION PLUGIN_INIT()\n{\nRETURN 0\n}\n");
      TBattlePlugin& plugin = ScreenState(battle).mPlugins.back();
      plugin.root = new CUIObject(UIObjectId{static_cast<std::int32_t>(0x4310 + i)}, pluginRoot);
      plugin.root->SetName(plugin.folder.c_str());
    }
  }

  // A save written in the editor with P0 shown and P1 not.
  std::string EditorSave() {
    ScreenState(battle).mEditorMode = 1;
    ScreenState(battle).mPlugins[0].active = true;
    ScreenState(battle).mPlugins[1].active = false;
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(battle->SaveGame().SaveBattle(file, false), 1);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    ScreenState(battle).mEditorMode = 0;
    return text;
  }

  // The names of the root's children, first to last.
  std::vector<std::string> Children() {
    std::vector<std::string> names;
    for (CUIObject* child = pluginRoot->GetFirstChild(); child; child = child->GetNextSibling())
      names.push_back(child->GetName());
    return names;
  }

  CUIObject* pluginRoot = nullptr;
};

TEST_F(PluginShowStateTest, ALoadHangsOnlyThePluginsTheSaveShowsBackFirstAndOnlyInTheEditorOrPreview) {
  const std::string saved = EditorSave();
  ASSERT_NE(saved.find("P0_SHOW TRUE"), std::string::npos);
  ASSERT_NE(saved.find("P1_SHOW FALSE"), std::string::npos);
  std::string withoutShow = saved;
  for (const char* line : {"P0_SHOW TRUE\n", "P1_SHOW FALSE\n"}) withoutShow.erase(withoutShow.find(line), std::string(line).size());

  struct TCase {
    const char* name;
    bool editor, preview;
    const std::string* text;
    std::vector<std::string> children;
  };
  const TCase cases[] = {
      {"the editor", true, false, &saved, {"P0", ""}},
      {"the preview", false, true, &saved, {"P0", ""}},
      {"a played battle", false, false, &saved, {""}},
      {"a save without show keys in the editor", true, false, &withoutShow, {""}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each load starts from both plug-ins hanging under the root.
    for (TBattlePlugin& plugin : ScreenState(battle).mPlugins) {
      pluginRoot->AddChild(plugin.root);
      plugin.held = false;
    }
    ScreenState(battle).mEditorMode = c.editor ? 1 : 0;
    ScreenState(battle).mPreviewMode = c.preview ? 1 : 0;
    CParserFile file(c.text->data(), c.text->size(), false, nullptr, PARSER_ERRORS_RETURN);
    ASSERT_TRUE(battle->SaveGame().LoadBattle(file));
    EXPECT_EQ(Children(), c.children);
    if (c.editor || c.preview) {
      EXPECT_EQ(ScreenState(battle).mPlugins[0].active, c.children.size() == 2);
      EXPECT_FALSE(ScreenState(battle).mPlugins[1].active);
    }
  }
  // The screens left out belong to the battle, which lets them go with the battle.
  battle->CloseBattle();
  EXPECT_EQ(Children(), std::vector<std::string>{""});
}

// The scenario editor saves the map and then the plug-ins' chunk into one file; a battle set up
// from that file gets back the plug-ins' values and the rain, and in the editor which plug-ins
// were shown. A map without RAIN has none, whatever the last battle's map had.
TEST_F(PluginShowStateTest, AScenarioBringsBackItsPluginValuesAndRainWhenItIsLoaded) {
  CScriptGlobals& globals = ScreenState(battle).mPlugins[0].script->GetGlobals();
  globals.SetGlobal("gDepth", 7);
  battle->SetRain(2);
  ScreenState(battle).mEditorMode = 1;
  ScreenState(battle).mPlugins[0].active = true;
  ScreenState(battle).mPlugins[1].active = false;
  const std::string path = root + "/PLUGGED.RKM";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  battle->GetMap()->Save(file, false);
  battle->SaveGame().WritePluginChunk(file);
  std::fclose(file);
  const std::string text = testsupport::ReadFileBytes(path);
  EXPECT_NE(text.find("RAIN 2\n"), std::string::npos);

  struct TCase {
    const char* name;
    bool editor;
    std::vector<std::string> children;
  };
  const TCase cases[] = {{"the editor", true, {"P0", ""}}, {"a played battle", false, {""}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (TBattlePlugin& plugin : ScreenState(battle).mPlugins) {
      if (plugin.held) pluginRoot->AddChild(plugin.root);
      plugin.held = false;
    }
    globals.SetGlobal("gDepth", 0);
    battle->SetRain(0);
    ScreenState(battle).mEditorMode = c.editor ? 1 : 0;
    CBattleMap loaded;
    loaded.LoadMapFile(path.c_str(), nullptr);
    EXPECT_EQ(globals.GetGlobal("gDepth"), 7);
    EXPECT_EQ(battle->GetRain(), 2);
    EXPECT_EQ(Children(), c.children);
  }

  std::string dry = text;
  dry.erase(dry.find("RAIN 2\n"), 7);
  testsupport::WriteFileBytes(path, dry);
  CBattleMap loaded;
  loaded.LoadMapFile(path.c_str(), nullptr);
  EXPECT_EQ(battle->GetRain(), 0);
}

// A map from another player may name more plug-in globals than the plug-in has room for: the
// plug-in keeps its own values and the map loads.
TEST_F(PluginShowStateTest, AMapNamingMoreGlobalsThanAPluginHasRoomForLeavesThePluginsOwn) {
  CScriptGlobals& globals = ScreenState(battle).mPlugins[0].script->GetGlobals();
  std::string chunk = "\n[PLUGIN]\n";
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS + 1; ++i) {
    std::uint8_t record[sizeof(TScriptGlobal)] = {};
    std::snprintf(reinterpret_cast<char*>(record), sizeof(TScriptGlobal::name), "g%d", i);
    record[sizeof(TScriptGlobal::name)] = 1;
    chunk += Written(
        [&](std::FILE* f) { WriteTagBinary(f, ("P0_" + std::to_string(i)).c_str(), record, sizeof record); });
  }
  globals.SetGlobal("gOwn", 3);
  const std::string path = root + "/CROWDED.RKM";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  battle->GetMap()->Save(file, false);
  std::fclose(file);
  testsupport::WriteFileBytes(path, testsupport::ReadFileBytes(path) + chunk);
  CBattleMap loaded;
  loaded.LoadMapFile(path.c_str(), nullptr);
  EXPECT_EQ(globals.GetGlobal("gOwn"), 3);
  EXPECT_FALSE(globals.HasGlobal("g0"));
  EXPECT_NE(ui.NewLogLines().find("[PLUGIN] names more globals"), std::string::npos);
}

}  // namespace
}  // namespace battletest
