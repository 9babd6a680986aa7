// The front screens as a player meets them in a real X window (Xvfb) driven by xdotool: the
// campaign list keeps the picked campaign's name and description up wherever the pointer is,
// through a visit to its missions and back; and on a whole screen of 640 x 480 the options
// list the size played at.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace xwindow_front {

using namespace xwindow;
using testsupport::DataFolder;

// Light pixels of a box, as the list's text draws them on its dark rows.
int LightPixels(const TXwdImage& image, const TUIRect& r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const TRgb c = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (c.r > 170 && c.g > 170 && c.b > 170) ++count;
    }
  }
  return count;
}

TEST(XWindowFrontScreensTest, TheCampaignsNameAndTextStayUpWithThePointerOnTheListAndAfterItsMissions) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const TWindowPlayer player = StartWindowPlayer(display, "x-window-campaign-text", 1024, 768, {});
  ASSERT_GT(player.pid, 0);
  const CProgramEnd end(player.pid);
  const CXProgramWatch watch(display, player.pid, player.frames);
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };
  // A click once the button stands still: a screen that comes in over a few frames would take
  // it elsewhere on a machine that draws them slowly.
  const auto click = [&](const TUIRect& r) {
    watch.Settled(r, 8);
    EXPECT_TRUE(XClickAt(display, r.CentreX(), r.CentreY()));
    EXPECT_TRUE(watch.WaitForFrames()) << failure();
  };

  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const auto info = ReadUIRects(DataFolder() + "/CORE/UI/GAMEVIEWINFO.TXT");
  const auto controls = ReadUIRects(DataFolder() + "/CORE/UI/QUESTCONTROLS.TXT");
  const auto overlay = ReadUIRects(DataFolder() + "/CAMPAIGNS/ASTERVALLEY/DATA/UI/CAMPAIGN_OVERLAY.TXT");
  ASSERT_GT(overlay.count("CAMPAIGN_OVERLAYTitle"), 0u);
  ASSERT_GT(overlay.count("CAMPAIGN_OVERLAYText"), 0u);
  const TUIRect& list = info.at("CampaignList");
  // The installed campaigns' own order puts the Aster Valley first; each row is an eighth of
  // the list, and the pointer rests on the list, away from the campaign's picture.
  const int rowHeight = list.height / 8;
  const TUIRect firstRow{list.x, list.y, list.width, rowHeight};
  const TUIRect secondRow{list.x, list.y + rowHeight, list.width, rowHeight};
  const auto onList = [&] {
    EXPECT_EQ(XDoTool(display, {"mousemove", std::to_string(list.CentreX()), std::to_string(list.y + list.height - 20)}), 0);
  };
  const auto nameAndText = [&](const TXwdImage& image) {
    return WindowFrameShown(image, overlay.at("CAMPAIGN_OVERLAYTitle")) &&
           WindowFrameShown(image, overlay.at("CAMPAIGN_OVERLAYText"));
  };
  const auto neither = [&](const TXwdImage& image) {
    return !WindowFrameShown(image, overlay.at("CAMPAIGN_OVERLAYTitle")) &&
           !WindowFrameShown(image, overlay.at("CAMPAIGN_OVERLAYText"));
  };

  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "TS: Ended", player.pid)) << failure();
  click(menu.at("MainCampaign"));
  onList();
  ASSERT_TRUE(watch.WaitFor(nameAndText)) << "the first campaign's name and text, the pointer on the list\n" << failure();

  // Its missions take the campaign's page away; Back brings it again, without the pointer on it.
  click(controls.at("GameViewSelect"));
  onList();
  ASSERT_TRUE(watch.WaitFor(neither)) << "the missions replace the campaign's page\n" << failure();
  click(controls.at("QuestQuit"));
  onList();
  EXPECT_TRUE(watch.WaitFor(nameAndText)) << "Back shows the campaign's name and text again\n" << failure();

  // Another campaign, which shows its text on its own page, and the first again.
  click(secondRow);
  onList();
  EXPECT_TRUE(watch.WaitFor(neither)) << "the samples have no such page\n" << failure();
  click(firstRow);
  onList();
  EXPECT_TRUE(watch.WaitFor(nameAndText)) << "picking the first campaign again shows its page\n" << failure();
}

TEST(XWindowFrontScreensTest, OnAWholeScreenOf640By480TheOptionsListTheSizePlayedAt) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "a battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  constexpr int kWidth = 640, kHeight = 480;
  // The display itself offers nothing larger: its only size is the one played at.
  CXServer server("640x480x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const TWindowPlayer player = StartWindowPlayer(display, "x-window-options-small", kWidth, kHeight,
                                                 {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(player.pid, 0);
  const CProgramEnd end(player.pid);
  CXProgramWatch watch(display, player.pid, player.frames);
  watch.SetScreenSize(kWidth, kHeight);
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };
  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", player.pid)) << failure();

  // The window fills the screen; a point of the UI files' 1024 x 768 units on it.
  const auto place = [&](const TUIRect& r) {
    return TUIRect{r.x * kWidth / 1024, r.y * kHeight / 768, r.width * kWidth / 1024, r.height * kHeight / 768};
  };
  // At this size the frame is too thick for its inner side to be looked at: its line against
  // what lies outside and the window's dark middle.
  const auto shown = [&](const TXwdImage& image, const TUIRect& object) {
    const TUIRect r = place(object);
    const auto at = [&](int x, int y) { return image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); };
    const TRgb line = at(r.x + 2, r.CentreY());
    return RgbDistance(line, at(r.x - 6, r.CentreY())) > 90 && RgbDistance(line, at(r.CentreX(), r.CentreY())) > 90;
  };
  // The pointer rests on the bottom bar's empty middle, where nothing answers it.
  const auto away = [&] {
    EXPECT_EQ(XDoTool(display, {"mousemove", std::to_string(kWidth / 2 + 40), std::to_string(kHeight - 60)}), 0);
  };
  TBattleWay way;
  way.place = place;
  way.shown = shown;
  way.click = [&](const TUIRect& r) {
    const TUIRect at = place(r);
    EXPECT_TRUE(XClickAt(display, at.CentreX(), at.CentreY()));
    EXPECT_TRUE(watch.WaitForFrames()) << failure();
  };
  way.away = away;
  ASSERT_EQ(EnterBattle(DataFolder(), watch, way), "") << failure();

  const auto options = ReadUIRects(DataFolder() + "/CORE/UI/OPTIONS.TXT");
  EXPECT_EQ(XDoTool(display, {"key", "Escape"}), 0);
  ASSERT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return shown(image, options.at("Options")); }))
      << "Esc opens the options\n" << failure();
  // The list's rows inside its frame: the size played at, in light letters on its chosen row.
  const TUIRect list = place(options.at("OptionsRezList"));
  const TUIRect rows{list.x + 6, list.y + 4, list.width - 12, list.height - 8};
  EXPECT_TRUE(watch.WaitFor([&](const TXwdImage& image) { return LightPixels(image, rows) > 20; }))
      << "the screen-size list names the size played at\n" << failure();
}

}  // namespace xwindow_front
