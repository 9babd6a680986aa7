// The options in a battle, in a real X window driven by xdotool: Esc opens them with the
// load/save panel beside them and closes both again, and each half's Close takes both away.
#include "XWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::DataFolder;
using namespace xwindow;

TEST(XWindowOptionsTest, EscAndEitherCloseOpenAndCloseTheOptionsWithTheirLoadSavePanel) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "a battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();
  const TWindowPlayer player =
      StartWindowPlayer(display, "x-window-options", 1024, 768, {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(player.pid, 0);
  const CProgramEnd end(player.pid);
  const CXProgramWatch watch(display, player.pid, player.frames);
  const auto failure = [&] {
    return testsupport::ReadFileBytes(player.scratch + "/stderr.txt") +
           testsupport::ReadFileBytes(player.userFolder + "/error.log");
  };
  auto xdotool = [&](const std::vector<std::string>& args) { EXPECT_EQ(XDoTool(display, args), 0) << args[0]; };
  auto away = [&] { xdotool({"mousemove", "40", "400"}); };
  auto click = [&](const TUIRect& r) { EXPECT_TRUE(XClickAt(display, r.CentreX(), r.CentreY())); };

  const auto options = ReadUIRects(DataFolder() + "/CORE/UI/OPTIONS.TXT");
  const auto loadSave = ReadUIRects(DataFolder() + "/CORE/UI/LOADSAVE.TXT");
  const auto bar = ReadUIRects(DataFolder() + "/DATA/UI/BATTLECOMMON.TXT");
  for (const auto& [rects, name] : {std::pair{&options, "Options"}, {&options, "OptionsExit"}, {&loadSave, "LoadSave"},
                                    {&loadSave, "LSExit"}, {&bar, "BattleLoadSave"}}) {
    ASSERT_GT(rects->count(name), 0u) << name;
  }

  ASSERT_TRUE(WaitForText(player.userFolder + "/error.log", "Playing as:", player.pid)) << failure();
  TBattleWay way;
  way.click = click;
  way.away = away;
  ASSERT_EQ(EnterBattle(DataFolder(), watch, way), "") << failure();

  // Both halves up, or both gone, read at each window's left frame beside its title, where
  // no framed list stands just inside it.
  const auto titleBand = [](const TUIRect& r) { return TUIRect{r.x, r.y, r.width, 72}; };
  const TUIRect optionsTop = titleBand(options.at("Options")), loadSaveTop = titleBand(loadSave.at("LoadSave"));
  const auto both = [&](const TXwdImage& image) {
    return WindowFrameShown(image, optionsTop) && WindowFrameShown(image, loadSaveTop);
  };
  const auto neither = [&](const TXwdImage& image) {
    return !WindowFrameShown(image, optionsTop) && !WindowFrameShown(image, loadSaveTop);
  };
  ASSERT_TRUE(watch.WaitFor(neither)) << "the map before anything is opened";
  const struct {
    const char* open;   // "Escape" or the battle's Menu button
    const char* close;  // "Escape", or the half whose Close is clicked
  } steps[] = {{"Escape", "Escape"}, {"Menu", "OptionsExit"}, {"Escape", "LSExit"}, {"Menu", "Escape"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.open) + " then " + step.close);
    if (std::string(step.open) == "Escape") {
      xdotool({"key", "Escape"});
    } else {
      click(bar.at("BattleLoadSave"));
      away();
    }
    ASSERT_TRUE(watch.WaitFor(both)) << "the options and their load/save panel open\n" << failure();
    const std::string close = step.close;
    if (close == "Escape") {
      xdotool({"key", "Escape"});
    } else {
      click(close == "OptionsExit" ? options.at("OptionsExit") : loadSave.at("LSExit"));
      away();
    }
    EXPECT_TRUE(watch.WaitFor(neither)) << "both halves close\n" << failure();
    // Nothing opens them again in the frames after.
    ASSERT_TRUE(watch.WaitForFrames(4));
    EXPECT_TRUE(neither(watch.Screen())) << "the same press opened them again";
  }
}

}  // namespace
