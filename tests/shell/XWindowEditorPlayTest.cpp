// A scenario built in the scenario editor and then played, in the program in a real X window
// (Xvfb) driven with xdotool as a player does it: the main menu's editor button, a first
// campaign of the player's own, a unit placed for each side, the scenario saved from the
// editor's file button; then out of the editor, the campaign chosen on the campaign screen and
// its scenario begun. The battle begins with both sides' units on the map and does not end at
// once. Each step waits for what the program shows, writes or logs, never for a time.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace xwindow_editor_play {

using namespace xwindow;
using testsupport::DataFolder;

// A row of the campaign screen's list is as tall as its picture.
constexpr int kCampaignRowHeight = 60;

class CEditorPlayer {
 public:
  explicit CEditorPlayer(const std::string& display)
      : mDisplay(display),
        mPlayer(StartWindowPlayer(display, "x-window-editor-play", 1024, 768, {})),
        mWatch(display, mPlayer.pid, mPlayer.frames) {}
  ~CEditorPlayer() {
    if (mPlayer.pid > 0 && mWatch.Alive()) {
      kill(mPlayer.pid, SIGKILL);
      FinishWithin(mPlayer.pid, mPlayer.scratch, kPatience);
    }
  }
  CEditorPlayer(const CEditorPlayer&) = delete;
  CEditorPlayer& operator=(const CEditorPlayer&) = delete;

  const TWindowPlayer& Player() const { return mPlayer; }
  const CXProgramWatch& Watch() const { return mWatch; }
  std::string Log() const { return testsupport::ReadFileBytes(mPlayer.userFolder + "/error.log"); }
  std::string Failure() const { return testsupport::ReadFileBytes(mPlayer.scratch + "/stderr.txt") + Log(); }

  // The window fills the screen at this size: a UI file's units are the screen's pixels.
  void Click(int x, int y) {
    EXPECT_TRUE(XClickAt(mDisplay, x, y));
    EXPECT_TRUE(mWatch.WaitForFrames()) << Failure();
  }
  void ClickObject(const TUIRect& r) { Click(r.CentreX(), r.CentreY()); }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    EXPECT_EQ(XDoTool(mDisplay, args), 0);
    EXPECT_TRUE(mWatch.WaitForFrames()) << Failure();
  }
  void Type(const std::string& text) {
    EXPECT_EQ(XDoTool(mDisplay, {"type", "--delay", "60", text}), 0);
    EXPECT_TRUE(mWatch.WaitForFrames()) << Failure();
  }
  // The pointer off every panel: over the sky band at the top of the map, left of the name popup.
  void PointAway() {
    EXPECT_EQ(XDoTool(mDisplay, {"mousemove", "40", "760"}), 0);
    EXPECT_TRUE(mWatch.WaitForFrames()) << Failure();
  }
  bool Shown(const TUIRect& r) {
    return mWatch.WaitFor([&](const TXwdImage& image) { return WindowFrameShown(image, r); });
  }
  // Presses the button until the window `r` shows: the screen under it may still be on its way.
  bool PressUntilShown(const TUIRect& button, const TUIRect& r) {
    for (int i = 0; i < 30; ++i) {
      ClickObject(button);
      PointAway();
      if (WindowFrameShown(mWatch.Settled({r.x - 16, r.CentreY() - 16, 40, 32}, 8), r)) return true;
    }
    return false;
  }
  void Keep(const std::string& name) const {
    mWatch.Screen().WritePng(std::string(SALIENT_ARTEFACT_DIR) + "/" + name + ".png");
  }

 private:
  std::string mDisplay;
  TWindowPlayer mPlayer;
  CXProgramWatch mWatch;
};

TEST(XWindowEditorPlayTest, AScenarioBuiltInTheEditorIsPlayedWithBothSidesUnitsOnTheMap) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the editor and the battle drawn by llvmpipe in a sanitized program take minutes: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  CEditorPlayer player(server.Display());
  ASSERT_GT(player.Player().pid, 0);
  const std::string data = DataFolder();
  const auto menu = ReadUIRects(data + "/CORE/UI/MAINMENU.TXT");
  const auto confirm = ReadUIRects(data + "/CORE/UI/CONFIRM.TXT");
  const auto campaign = ReadUIRects(data + "/CORE/UI/NEWCAMP.TXT");
  const auto editor = ReadUIRects(data + "/CORE/UI/SCENED.TXT");
  const auto files = ReadUIRects(data + "/CORE/UI/LOADSAVE.TXT");
  const auto campaigns = ReadUIRects(data + "/CORE/UI/GAMEVIEWINFO.TXT");
  const auto quest = ReadUIRects(data + "/CORE/UI/QUESTCONTROLS.TXT");
  const auto force = ReadUIRects(data + "/DATA/UI/FORCE.TXT");

  // The editor asks for a campaign of the player's own first: none yet, a new one.
  ASSERT_TRUE(player.PressUntilShown(menu.at("MainEditor"), confirm.at("Confirm"))) << player.Failure();
  player.ClickObject(confirm.at("ConfirmCancel"));
  ASSERT_TRUE(player.Shown(campaign.at("NewCamp"))) << "the new campaign's dialog\n" << player.Failure();
  player.ClickObject(campaign.at("NewCampName"));
  player.Type("Mine");
  player.ClickObject(campaign.at("NewCampDesc"));
  player.Type("My own");
  player.ClickObject(campaign.at("NewCampOK"));
  player.PointAway();
  ASSERT_TRUE(player.Shown(editor.at("ScenEd"))) << "the editor's panel\n" << player.Failure();

  // A unit for side 0, then (the unit tool pressed again) one for side 1, each the first row of
  // the unit list, on two tiles inside the new map's playable band, which the camera looks at
  // from its lower left corner.
  const TUIRect rows = editor.at("ScenEdTileList");
  for (const auto& [x, y] : {std::pair{480, 300}, std::pair{560, 450}}) {
    player.ClickObject(editor.at("ScenEdUnitMode"));
    player.Click(rows.x + rows.width / 3, rows.y + 10);
    player.Click(x, y);
  }
  player.PointAway();
  player.Keep("x-window-editor-play-placed");

  // Saved under the name typed into the file screen's box.
  player.ClickObject(editor.at("ScenEdFile"));
  // The list's framed back, inside the screen's own window: the map beside the window's edge
  // may be as light as its frame.
  ASSERT_TRUE(player.Shown(files.at("LSListBack"))) << "the file screen\n" << player.Failure();
  player.ClickObject(files.at("LSText"));
  std::vector<std::string> erase = {"ctrl+a"};
  erase.insert(erase.end(), 24, "BackSpace");
  player.Keys(erase);
  player.Type("Ambush");
  player.ClickObject(files.at("LSSave"));
  const std::string map = player.Player().userFolder + "/CAMPAIGNS/MINE/SCENARIOS/Ambush.RKM";
  ASSERT_TRUE(WaitForText(map, "UNITCOUNT_1 1", player.Player().pid)) << "the saved map\n" << player.Failure();
  const std::string saved = testsupport::ReadFileBytes(map);
  EXPECT_NE(saved.find("UNITCOUNT_0 1"), std::string::npos) << saved.substr(0, 400);
  player.ClickObject(files.at("LSExit"));

  // Out of the editor, and into the campaign: the player's own comes after the installed ones.
  // The editor's map was set up as a battle is: what the log says from here on is the play's.
  const std::size_t edited = player.Log().size();
  const auto logged = [&](const char* line) { return player.Log().find(line, edited) != std::string::npos; };
  player.ClickObject(editor.at("ScenEdExit"));
  ASSERT_TRUE(player.PressUntilShown(menu.at("MainCampaign"), campaigns.at("CampaignListBack"))) << player.Failure();
  std::size_t installed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/CAMPAIGNS")) installed += entry.is_directory();
  const TUIRect list = campaigns.at("CampaignList");
  player.Click(list.CentreX(), list.y + kCampaignRowHeight * static_cast<int>(installed) + kCampaignRowHeight / 2);
  player.ClickObject(quest.at("GameViewSelect"));
  player.PointAway();
  // The campaign's page names its scenario; its Select begins it.
  ASSERT_TRUE(player.Watch().HoldsWithinFrames(
      [&] {
        if (logged("Playing as:")) return true;
        player.ClickObject(quest.at("GameViewSelect"));
        player.PointAway();
        return logged("Playing as:");
      },
      200))
      << "the battle is set up\n" << player.Failure();

  // No points to spend: the force screen's Done begins the battle with the units as placed.
  ASSERT_TRUE(player.Watch().HoldsWithinFrames(
      [&] {
        if (logged("Units on the map:")) return true;
        player.ClickObject(force.at("ForceDone"));
        player.PointAway();
        return player.Watch().HoldsWithinFrames([&] { return logged("Units on the map:"); }, 20);
      },
      400))
      << "Done begins the battle\n" << player.Failure();
  EXPECT_TRUE(logged("Units on the map: 1 and 1")) << player.Log().substr(edited);

  // The battle goes on: frames later nobody has won.
  ASSERT_TRUE(player.Watch().WaitForFrames(60)) << player.Failure();
  player.Keep("x-window-editor-play-battle");
  EXPECT_FALSE(logged("The battle is over")) << player.Log().substr(edited);
}

}  // namespace xwindow_editor_play
