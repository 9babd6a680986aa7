// The Duel in the program, offscreen at 640 x 480, the computer on side 1, with the built-ins a
// scenario's scripts call run through the battle's own handler: a script's log list fills and
// follows its newest row, floating texts rise, fade and go (however many a battle shows), an
// achievement's announcement shows its star picture and goes, and a script's ShowBriefing brings
// the briefing back.
#include "battle/state/BattleStateAccess.h"
#include "shell/InProcessProgram.h"

#include "battle/BattleDisplay.h"
#include "game/Game.h"
#include "script/ScriptFunctionHandler.h"
#include "script/ScriptStrings.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using TArg = std::variant<std::int32_t, const char*>;

class BattlePanelsWindowTest : public InProcessProgramTest {
 protected:
  BattlePanelsWindowTest() { documents = SmallWindowDocuments("battle_panels_docs"); }

  // The Duel begun, side 0 the player's: unseeded, so that the battle's clock is the UI's, which
  // in frame capture runs 33 ms a frame.
  bool StartDuel() {
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    BuildStaticObjects();
    TProgramOptions options;
    options.battle.battle = "SAMPLES/DUEL";
    options.battle.aiSides = 2;
    result = SystemStartup("", &CreateGame, options);
    started = true;
    if (result != STARTUP_RUN_GAME) return false;
    GetGame()->UI().Frame().frameCapture = true;
    return Frames(3);
  }
  // A built-in as a script calls it.
  std::int32_t Builtin(const char* name, std::vector<TArg> args) {
    CScriptFunctionHandler* handler = GetGame()->GetBattleDisplay()->GetBuiltinHandler();
    std::int32_t minParams = 0, maxParams = 0;
    const std::int32_t index = handler->FindFunction(name, minParams, maxParams);
    EXPECT_GE(index, 0) << name;
    if (index < 0) return 0;
    std::vector<std::int32_t> values;
    for (const TArg& arg : args) {
      values.push_back(std::holds_alternative<std::int32_t>(arg)
                           ? std::get<std::int32_t>(arg)
                           : static_cast<std::int32_t>(ScriptStringTransient(std::get<const char*>(arg))));
    }
    return handler->CallFunction(index, values.data(), static_cast<std::int32_t>(values.size()), nullptr);
  }
  // Frames until the test holds, at most `limit`; whether it came to hold.
  template <typename Test>
  bool FramesUntil(int limit, Test test) {
    for (int frame = 0; frame < limit && !test(); ++frame) {
      if (!RunFrame()) return false;
    }
    return test();
  }
  void Play();

  std::string documents;
};

TEST_F(BattlePanelsWindowTest, AScriptsLogTextsAnnouncementAndBriefingShowInTheDuel) {
  ASSERT_TRUE(InChild([this] { Play(); })) << "the program's run failed: its failures are above";
}

void BattlePanelsWindowTest::Play() {
  ASSERT_TRUE(StartDuel());
  ASSERT_NO_FATAL_FAILURE(IntoTheBattle());
  CUIManager& ui = GetGame()->UI();
  CBattleDisplay& battle = *GetGame()->GetBattleDisplay();

  // The log: the list a script names takes Log's lines and the battle's own, the newest in view.
  CUIObject* holder = ui.FindObject("BattleDebug");
  ASSERT_NE(holder, nullptr);
  auto* log = new CUIListBox(ui.NextObjectId(), holder, KernelRect{0, 0, 300, 60}, KernelRect{280, 0, 300, 60},
                             nullptr, nullptr, nullptr);
  log->SetName("ScenarioLog");
  log->SetFont(0);  // as a UI file's list is laid out
  Builtin("SetDebugUIObject", {"ScenarioLog"});
  for (std::int32_t i = 0; i < 20; ++i) Builtin("Log", {"Turn", i});
  battle.LogMessage("**WARNING:  %s", "from the battle");
  ASSERT_EQ(log->GetItemCount(), 21);
  EXPECT_EQ(std::u16string(log->GetItem(0).text.GetText()), u"Turn: 0");
  EXPECT_EQ(std::u16string(log->GetItem(20).text.GetText()), u"**WARNING:  from the battle");
  EXPECT_GT(log->GetFirstRow(), 0) << "the newest row in view";

  // Floating texts: 100 hits, one every few frames, each shown, and each gone once its life is spent.
  CBattleTextManager& texts = *battle.GetTextManager();
  const std::uint32_t markers = texts.GetCount();
  for (std::int32_t hit = 0; hit < 100; ++hit) {
    Builtin("AddVizText", {20 + hit % 8, 20, "Hit!", "FFFF4040", 1});
    ASSERT_TRUE(Frames(3));
    ASSERT_LT(texts.GetCount(), MAX_BATTLE_TEXTS) << "hit " << hit << ": texts no longer go";
  }
  EXPECT_TRUE(FramesUntil(400, [&] { return texts.GetCount() == markers; })) << "the last texts stay";

  // An achievement's announcement: its star picture and its text, gone after a while.
  Builtin("ShowUIScreen", {"BattleHead0", "Anim1", "IDS_NONE", "BHead0Image:achievement_star"});
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(ui.IsScreenActive("BattleHead0"));
  auto* star = dynamic_cast<CUIImage*>(ui.FindObject("BHead0Image"));
  ASSERT_NE(star, nullptr);
  EXPECT_NE(star->GetTexture().handle, 0u) << "the star's picture is in the data";
  const std::string shotPath = documents + "/announcement.tga";
  ASSERT_GT(TakePicture(shotPath).width, 0);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = testsupport::DecodeImageFile(shotPath, width, height);
  const KernelRect box = star->GetRect();
  int gold = 0;
  for (int y = box.top; y < box.bottom && y < height; ++y) {
    for (int x = box.left; x < box.right && x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      gold += r > 200 && g > 150 && b < 140 ? 1 : 0;
    }
  }
  EXPECT_GT(gold, 200) << "the star shows in the announcement";
  EXPECT_TRUE(FramesUntil(400, [&] { return !ui.IsScreenActive("BattleHead0"); })) << "the announcement stays";

  // A script's ShowBriefing: the briefing comes back at the next quiet frame.
  ASSERT_FALSE(ui.IsScreenActive("Briefing"));
  Builtin("ShowBriefing", {});
  EXPECT_TRUE(FramesUntil(100, [&] { return ui.IsScreenActive("Briefing"); }));
  Click("BriefingOK");
  ASSERT_TRUE(FramesUntil(100, [&] { return !ui.IsScreenActive("Briefing") && !ui.IsTransitionRunning(); }));
}

}  // namespace
