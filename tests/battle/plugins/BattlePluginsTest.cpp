#include "battle/BattleFixture.h"

#include "battle/state/BattleStateAccess.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptGlobals.h"
#include "support/Fatal.h"
#include "support/ScopedStringStore.h"
#include "world/WorldFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using battletest::BattleFixture;

// Every information line logged while the capture lives.
class CLines {
 public:
  CLines() {
    sCurrent = this;
    KernelSetLogHook(&Record);
  }
  ~CLines() {
    KernelSetLogHook(nullptr);
    sCurrent = nullptr;
  }
  CLines(const CLines&) = delete;
  CLines& operator=(const CLines&) = delete;
  // The lines that begin with `prefix`.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  std::vector<std::string> lines;

 private:
  static void Record(const char* text) { sCurrent->lines.emplace_back(text); }
  static inline CLines* sCurrent = nullptr;
};

// A plug-in's UI script: its PLUGIN_INIT (which sets its global unless told not to) and a
// FUNCTION other scripts call.
std::string PluginScript(std::int32_t id, bool setsGlobal = true) {
  return std::string("FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\nRETURN 0\n}\nFUNCTION PLUGIN_INIT()\n{\nLog(") + std::to_string(id) + ")\n" +
         (setsGlobal ? "SetGlobal(\"PLUGIN_INIT\", 1)\n" : "") + "RETURN 0\n}\n" +
         "FUNCTION PING(A, B)\n{\nLog(" + std::to_string(id) + ", A, B)\nRETURN " + std::to_string(id) + "\n}\n";
}

class BattlePluginsTest : public BattleFixture {
 protected:
  BattlePluginsTest() : root(testsupport::MakeTempDir("plugins")), folder(root) {}

  // A plug-in folder whose UI file makes a root object named `object` running `script`.
  void Plugin(const std::string& name, const std::string& script, const std::string& object = "") {
    const std::string base = root + "/TOOLS/" + name + "/UI/";
    testsupport::WriteFileBytes(base + name + ".TXT", "[" + (object.empty() ? name : object) +
                                                        "]\nTYPE OBJECT\nLEVEL 2\nSCRIPT panel.bsf\n");
    testsupport::WriteFileBytes(base + "PANEL.BSF", script);
  }

  std::vector<std::string> Folders() {
    std::vector<std::string> out;
    for (const TBattlePlugin& plugin : ScreenState(battle).mPlugins) out.push_back(plugin.folder);
    return out;
  }

  std::vector<std::vector<std::int32_t>>& Calls() { return ui.scriptHandler.logged; }

  std::string root;
  worldtest::ScopedFolder folder;
};

TEST_F(BattlePluginsTest, FoldersLoadInNameOrderAndNamesPastThirtyOneCharactersAreSkipped) {
  const std::string longest(31, 'L');
  const std::string tooLong(32, 'T');
  Plugin("ZULU", PluginScript(3));
  Plugin("ALPHA", PluginScript(1));
  Plugin(longest, PluginScript(2));
  Plugin(tooLong, PluginScript(4));
  Plugin(".HIDDEN", PluginScript(5));
  Plugin("NOROOT", PluginScript(6), "SOMETHINGELSE");
  testsupport::WriteFileBytes(root + "/TOOLS/README.TXT", "not a plug-in\n");
  CLines lines;
  battle->LoadPlugins("TOOLS");

  EXPECT_EQ(Folders(), (std::vector<std::string>{"ALPHA", longest, "ZULU"}));
  EXPECT_EQ(Calls(), (std::vector<std::vector<std::int32_t>>{{1}, {2}, {3}}));
  EXPECT_EQ(lines.Starting("PLUGIN:"),
            (std::vector<std::string>{"PLUGIN: PLUGIN NOT LOADED\nPLUGIN: could not find root object: NOROOT",
                                      "PLUGIN: PLUGIN NOT LOADED\nPLUGIN: folder name [" + tooLong +
                                          "] is too long, max 31 characters"}));
  // Each root hangs under "$PLUGINS$".
  CUIObject* pluginRoot = ui.Find(BATTLE_PLUGIN_ROOT_NAME);
  for (const TBattlePlugin& plugin : ScreenState(battle).mPlugins) {
    ASSERT_NE(plugin.root, nullptr);
    EXPECT_EQ(plugin.root->GetParent(), pluginRoot) << plugin.folder;
    EXPECT_EQ(plugin.script->GetGlobals().GetGlobal("PLUGIN_INIT"), 1);
  }
}

TEST_F(BattlePluginsTest, APluginInitThatLeavesItsGlobalAtZeroIsFatal) {
  Plugin("LAZY", PluginScript(1, false));
  EXPECT_FATAL(battle->LoadPlugins("TOOLS"), "Failed to set the PLUGIN_INIT global in TOOLS/LAZY:");
}

// A string table of ASCII lines as the store reads it: UTF-16LE after its byte-order mark.
std::string StringTable(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST_F(BattlePluginsTest, APluginsTextsTexturesAndTheEditorsScreen) {
  CScopedStringStore strings;
  const std::string longTitle(70, 'T');
  Plugin("ALPHA", PluginScript(1));
  testsupport::WriteFileBytes(root + "/TOOLS/ALPHA/TEXT0.TXT",
                              StringTable("IDS_P_ALPHA,\"" + longTitle + "\",\r\nIDS_PD_ALPHA,\"Draws a grid\",\r\n"));
  // A tool folder without a screen of its own is asked for no title: in DebugMode a missing
  // string stops the player with a message box.
  Plugin("NOSCREEN", PluginScript(2), "SOMETHINGELSE");
  const std::int32_t debugMode = gTweak[TWEAK_DEBUG_MODE];
  gTweak.Set(TWEAK_DEBUG_MODE, 1);
  ScreenState(battle).mEditorMode = 1;
  CLines lines;
  battle->LoadPlugins("TOOLS");
  gTweak.Set(TWEAK_DEBUG_MODE, debugMode);
  EXPECT_EQ(lines.Starting("MISSING STRING"), std::vector<std::string>{});
  ASSERT_EQ(ScreenState(battle).mPlugins.size(), 1u);
  // The title is cut to 63 characters.
  EXPECT_EQ(ScreenState(battle).mPlugins[0].title, std::u16string(MAX_PLUGIN_TITLE, u'T'));
  EXPECT_EQ(ScreenState(battle).mPlugins[0].description, u"Draws a grid");
  // Its UI files find their textures in its own folder first, the shared folder last.
  EXPECT_EQ(seams.assets.textureFolders,
            (std::vector<std::string>{"fallback DATA/UI/TEXTURES", "push TOOLS/ALPHA/UI/TEXTURES", "pop", "fallback none",
                                      "fallback DATA/UI/TEXTURES", "push TOOLS/NOSCREEN/UI/TEXTURES", "pop",
                                      "fallback none"}));
  EXPECT_EQ(seams.ui.calls, (std::vector<std::string>{std::string("show ") + BATTLE_PLUGIN_ROOT_NAME}));

  // A new scan forgets the texts of the plug-ins it does not find again.
  battle->ReleasePlugins();
  battle->LoadPlugins("NOTOOLS");
  EXPECT_TRUE(ScreenState(battle).mPlugins.empty());
  EXPECT_FALSE(gStringStore->HasString("IDS_P_ALPHA"));
}

TEST_F(BattlePluginsTest, PluginCallsReachOpenPluginsThatTakeTheValuesAndAClosedOneHearsNoMore) {
  Plugin("A", PluginScript(1));
  Plugin("B", PluginScript(2));
  battle->LoadPlugins("TOOLS");
  Calls().clear();
  const std::int32_t values[] = {7, 8, 9};
  EXPECT_EQ(battle->CallPluginFunction("PING", values, 3), 2);
  EXPECT_EQ(battle->CallPluginFunction("PING", values, 1), 0);  // too few values: none runs
  EXPECT_EQ(battle->CallPluginFunction("PONG", values, 3), 0);
  EXPECT_EQ(Calls(), (std::vector<std::vector<std::int32_t>>{{1, 7, 8}, {2, 7, 8}}));

  CUIObject* closedRoot = ScreenState(battle).mPlugins[1].root;
  battle->ClosePlugin(nullptr);
  battle->ClosePlugin(ScreenState(battle).mPlugins[1].script);
  EXPECT_FALSE(closedRoot->IsVisible());
  Calls().clear();
  EXPECT_EQ(battle->CallPluginFunction("PING", values, 2), 1);
  EXPECT_EQ(Calls(), (std::vector<std::vector<std::int32_t>>{{1, 7, 8}}));

  // Closing the battle lets every plug-in go.
  battle->CloseBattle();
  EXPECT_TRUE(ScreenState(battle).mPlugins.empty());
  EXPECT_EQ(ui.Find("A"), nullptr);
  EXPECT_EQ(ui.Find("B"), nullptr);
  EXPECT_NE(ui.Find(BATTLE_PLUGIN_ROOT_NAME), nullptr);
}

}  // namespace
