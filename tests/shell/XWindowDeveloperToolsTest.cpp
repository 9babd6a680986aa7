// The battle's extras and the developer's tools in a real X window (Xvfb) at 640 x 480, with
// DebugMode on and xdotool's keys and mouse: in the Duel a pin is put on a tile and its marker
// shows, a row of the unit list selects its unit, and an object of the layout editor dragged
// away comes back with Ctrl+Z; a scenario script that stops at BREAK shows the debugger's
// screen, which steps it twice, runs it on into the battle and closes. Each check looks at the
// screen's pixels; the pictures are kept in the artefacts folder.
#include "XWindow.h"

#include "platform/gfx/GfxImageFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace xwindow_developer {

using namespace xwindow;
using testsupport::DataFolder;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Where the program's window stands on the X screen (the window manager-less server places it
// itself), and the screen pixel of a point of the UI files' 1024 x 768 units.
struct TWindowPlace {
  int x = -1, y = -1;
  int X(int virtualX) const { return x + virtualX * kWidth / 1024; }
  int Y(int virtualY) const { return y + virtualY * kHeight / 768; }
  TUIRect Rect(const TUIRect& r) const {
    return {X(r.x), Y(r.y), r.width * kWidth / 1024, r.height * kHeight / 768};
  }
};

TWindowPlace FindWindow(const std::string& display, pid_t program) {
  TWindowPlace place;
  std::istringstream windows(RunTool({"env", "DISPLAY=" + display, "xdotool", "search", "--pid",
                                      std::to_string(program)}));
  for (std::string id; windows >> id;) {
    const TXWindowGeometry geometry = XWindowGeometry(display, id);
    if (geometry.width == kWidth && geometry.height == kHeight) return {geometry.x, geometry.y};
  }
  return place;
}

// The window's part of the screen, written as a PNG into the artefacts folder.
void KeepPicture(const TXwdImage& image, const TWindowPlace& place, const std::string& name) {
  std::vector<uint8_t> shot(size_t{kWidth} * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const TRgb c = image.At(static_cast<uint32_t>(place.x + x), static_cast<uint32_t>(place.y + y));
      uint8_t* p = &shot[(size_t{static_cast<uint32_t>(y)} * kWidth + x) * 4];
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = 0xFF;
    }
  }
  std::filesystem::create_directories(SALIENT_ARTEFACT_DIR);
  GfxWriteImageFile((std::string(SALIENT_ARTEFACT_DIR) + "/" + name + ".png").c_str(), GfxImageFileFormat::Png,
                    shot.data(), kWidth, kHeight, kWidth * 4, false);
}

// The colours of the window's part of the screen: a blank or flat window has few.
size_t WindowColours(const TXwdImage& image, const TWindowPlace& place) {
  std::set<TRgb> colours;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      colours.insert(image.At(static_cast<uint32_t>(place.x + x), static_cast<uint32_t>(place.y + y)));
    }
  }
  return colours.size();
}

// How many pixels of the box (screen pixels) are near white, as text drawn over the map is.
int WhitePixels(const TXwdImage& image, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const TRgb c = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      if (c.r > 200 && c.g > 200 && c.b > 200) ++count;
    }
  }
  return count;
}

// The mean distance between two pictures over a box of screen pixels.
int BoxDistance(const TXwdImage& a, const TXwdImage& b, const TUIRect& r) {
  int64_t sum = 0, count = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      sum += RgbDistance(a.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
                         b.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
      ++count;
    }
  }
  return count ? static_cast<int>(sum / count) : 0;
}

// A program in a window with DebugMode on, watched; its window found once it shows.
class CDeveloperWindow {
 public:
  CDeveloperWindow(const std::string& display, const std::string& name, const std::string& dataFolder,
                   const std::vector<std::string>& arguments)
      : mDisplay(display),
        mPlayer(StartWindowPlayerIn(display, name, kWidth, kHeight, arguments, dataFolder, "DebugMode 1\n")),
        mWatch(display, mPlayer.pid, mPlayer.frames) {}
  ~CDeveloperWindow() {
    if (mPlayer.pid > 0 && mWatch.Alive()) {
      kill(mPlayer.pid, SIGKILL);
      FinishWithin(mPlayer.pid, mPlayer.scratch, kPatience);
    }
  }
  CDeveloperWindow(const CDeveloperWindow&) = delete;
  CDeveloperWindow& operator=(const CDeveloperWindow&) = delete;

  // The battle's set-up logged and the window found.
  bool WaitForBattle() {
    return WaitForText(mPlayer.userFolder + "/error.log", "Playing as:", mPlayer.pid) && WaitForWindow();
  }
  // The window found, whatever the program shows in it.
  bool WaitForWindow() {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
         mPlace.x < 0 && mWatch.Alive() && std::chrono::steady_clock::now() < until;) {
      mPlace = FindWindow(mDisplay, mPlayer.pid);
      if (mPlace.x < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return mPlace.x >= 0;
  }
  std::string Log() const { return testsupport::ReadFileBytes(mPlayer.userFolder + "/error.log"); }
  std::string Failure() const { return testsupport::ReadFileBytes(mPlayer.scratch + "/stderr.txt") + Log(); }

  TXwdImage Screen() const { return mWatch.Screen(); }
  template <class Shows>
  bool WaitFor(Shows shows, int seconds = kPatience) const {
    return mWatch.WaitFor(shows, seconds);
  }
  // The frames that handle what was just typed or clicked, drawn.
  void Drawn() const { EXPECT_TRUE(mWatch.WaitForFrames()) << Failure(); }
  // The screen once the box (screen pixels) stands still.
  TXwdImage Settled(const TUIRect& box, size_t tolerance = 200) const { return mWatch.Settled(box, tolerance); }
  // WaitFor, the last picture looked at kept under `name` either way.
  template <class Shows>
  bool WaitAndKeep(Shows shows, const std::string& name, int seconds = kPatience) const {
    TXwdImage last;
    const bool shown = mWatch.WaitFor(
        [&](const TXwdImage& image) {
          last = image;
          return shows(image);
        },
        seconds);
    if (last.width == 1024) Keep(last, name);
    return shown;
  }
  // A window of WINDOW.TGA shows over the object (UI file units): its light frame line stands
  // out from what lies just outside it and from its dark middle. At this size the frame is
  // too thick for the line's inner side to be looked at.
  bool FrameShown(const TXwdImage& image, const TUIRect& object) const {
    const TUIRect r = mPlace.Rect(object);
    const auto at = [&](int x, int y) { return image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); };
    const TRgb line = at(r.x + 2, r.CentreY());
    return RgbDistance(line, at(r.x - 6, r.CentreY())) > 90 && RgbDistance(line, at(r.CentreX(), r.CentreY())) > 90;
  }
  void Click(int screenX, int screenY) {
    EXPECT_TRUE(XClickAt(mDisplay, screenX, screenY));
    Drawn();
  }
  void ClickObject(const TUIRect& object) { Click(mPlace.X(object.CentreX()), mPlace.Y(object.CentreY())); }
  void Key(const std::string& keys) {
    EXPECT_EQ(XDoTool(mDisplay, {"key", keys}), 0) << keys;
    Drawn();
  }
  void Type(const std::string& text) {
    EXPECT_EQ(XDoTool(mDisplay, {"type", "--delay", "60", text}), 0);
    Drawn();
  }
  void PointAt(int screenX, int screenY) {
    EXPECT_EQ(XDoTool(mDisplay, {"mousemove", std::to_string(screenX), std::to_string(screenY)}), 0);
    Drawn();
  }
  // The pointer out of the window's way, below it.
  void PointAway() { PointAt(mPlace.x + kWidth / 2, mPlace.y + kHeight + 40); }
  void Keep(const TXwdImage& image, const std::string& name) const { KeepPicture(image, mPlace, name); }

  const std::string& Display() const { return mDisplay; }
  const TWindowPlace& Place() const { return mPlace; }
  const TWindowPlayer& Player() const { return mPlayer; }

  // The battle set up, and left for its map as a player leaves the briefing and the force
  // screen; the camera settled on the first unit.
  bool OnTheMap() {
    if (!WaitForBattle() || !LeaveBriefingAndForce()) return false;
    Settled({mPlace.x + 100, mPlace.y + 60, kWidth - 200, kHeight - 160});
    return true;
  }
  // The briefing's OK and the force screen's Done (and its question), as a player leaves them
  // for the map.
  bool LeaveBriefingAndForce() {
    TBattleWay way;
    way.place = [&](const TUIRect& r) { return mPlace.Rect(r); };
    way.shown = [&](const TXwdImage& image, const TUIRect& r) { return FrameShown(image, r); };
    way.click = [&](const TUIRect& r) { ClickObject(r); };
    way.away = [&] { PointAway(); };
    const std::string step = EnterBattle(DataFolder(), mWatch, way);
    EXPECT_EQ(step, "");
    return step.empty();
  }

 private:
  std::string mDisplay;
  TWindowPlayer mPlayer;
  CXProgramWatch mWatch;
  TWindowPlace mPlace;
};

#define SKIP_WITHOUT_XVFB()                                                                                   \
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";               \
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)"; \
  CXServer server;                                                                                         \
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start"

TEST(XWindowDeveloperToolsTest, InTheDuelAPinShowsItsMarkerTheUnitListSelectsAndTheLayoutEditorUndoesADrag) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  SKIP_WITHOUT_XVFB();
  CDeveloperWindow window(server.Display(), "x-window-developer-duel", DataFolder(),
                          {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(window.Player().pid, 0);
  ASSERT_TRUE(window.OnTheMap()) << "the map replaces the force screen\n" << window.Failure();
  const TWindowPlace& place = window.Place();

  // A tile left of the units, clear of the panel (the middle of the window), the bar and the
  // side panels. Before the pin its tile shows no text.
  const int tileX = place.x + 110, tileY = place.y + 160;
  const auto markerText = [&](const TXwdImage& image) {
    return WhitePixels(image, tileX - 70, tileY - 45, tileX + 70, tileY - 8);
  };
  window.PointAt(tileX, tileY);
  const int before = markerText(window.Screen());

  // P, the tile, a text, Add: the panel goes and the marker's text shows over the hovered tile.
  const auto pins = ReadUIRects(DataFolder() + "/DATA/UI/MAPPINS.TXT");
  window.PointAway();
  window.Key("p");
  ASSERT_TRUE(window.WaitFor([&](const TXwdImage& image) { return window.FrameShown(image, pins.at("MapPins")); }))
      << "P opens the pins' panel";
  window.Click(tileX, tileY);
  window.PointAway();
  window.Type("Hold here");
  window.Keep(window.Screen(), "x-window-pin-panel");
  window.ClickObject(pins.at("MapPinsAdd"));
  window.PointAway();
  EXPECT_TRUE(window.WaitFor([&](const TXwdImage& image) { return !window.FrameShown(image, pins.at("MapPins")); }))
      << "Add closes the panel";
  window.PointAt(tileX, tileY);
  TXwdImage pinned;
  EXPECT_TRUE(window.WaitFor(
      [&](const TXwdImage& image) {
        pinned = image;
        return markerText(image) > before + 20;
      }))
      << "the marker's text over the tile: " << markerText(pinned) << " white pixels, " << before << " before";
  window.Keep(pinned, "x-window-pin-marker");
  EXPECT_GT(WindowColours(pinned, place), 500u) << "the battle, not a blank window";

  // L opens the unit list; a click on its second row lights the row and centres the camera on
  // its unit.
  const auto unitList = ReadUIRects(DataFolder() + "/DATA/UI/UNITLIST.TXT");
  const TUIRect list = place.Rect(unitList.at("UnitListList"));
  window.PointAway();
  window.Key("l");
  ASSERT_TRUE(window.WaitAndKeep(
      [&](const TXwdImage& image) { return window.FrameShown(image, unitList.at("UnitList")); },
      "x-window-unit-list-open"))
      << "L opens the unit list";
  // The rows of SMALLFONT stand about 9 pixels apart at this size: the second row.
  const TUIRect secondRow{list.x + 4, list.y + 10, list.width - 8, 8};
  const TUIRect middle{place.x + 200, place.y + 120, 160, 140};
  const TXwdImage listed = window.Settled({list.x, list.y, list.width, list.height});
  window.Click(secondRow.CentreX() - list.width / 4, secondRow.CentreY());
  window.PointAt(list.x + list.width / 2, list.y + list.height - 20);
  TXwdImage picked;
  window.WaitFor([&](const TXwdImage& image) {
    picked = image;
    return BoxDistance(listed, image, secondRow) > 8 && BoxDistance(listed, image, middle) > 8;
  });
  window.Keep(picked, "x-window-unit-list");
  EXPECT_GT(BoxDistance(listed, picked, secondRow), 8) << "the chosen row lights";
  EXPECT_GT(BoxDistance(listed, picked, middle), 8) << "the camera moves to the chosen unit";

  // Shift+Ctrl+U (typed at once, as xdotool does) turns the layout editor on: its status line
  // shows at the top left.
  const TUIRect status{place.x, place.y, 200, 12};
  window.PointAway();
  const TXwdImage plain = window.Settled(status, 20);
  window.Key("shift+ctrl+u");
  ASSERT_TRUE(window.WaitFor([&](const TXwdImage& image) { return BoxDistance(plain, image, status) > 6; }))
      << "the layout editor's status line";

  // The list dragged 160 pixels to the left moves with its rows; Ctrl+Z puts it back.
  const TXwdImage placed = window.Settled({list.x, list.y, list.width, list.height});
  window.PointAt(list.x + list.width / 2, list.y + list.height / 2);
  EXPECT_EQ(XDoTool(window.Display(), {"mousedown", "1"}), 0);
  // Step by step, a frame seeing each, as a hand drags.
  for (int step = 0; step < 8; ++step) {
    EXPECT_EQ(XDoTool(window.Display(), {"mousemove_relative", "--", "-20", "0"}), 0);
    window.Drawn();
  }
  EXPECT_EQ(XDoTool(window.Display(), {"mouseup", "1"}), 0);
  window.PointAway();
  TXwdImage dragged;
  EXPECT_TRUE(window.WaitFor(
      [&](const TXwdImage& image) {
        dragged = image;
        return BoxDistance(placed, image, list) > 20;
      }))
      << "the drag moves the list";
  window.Keep(dragged, "x-window-editor-drag");
  const TUIRect listRows{list.x + 4, list.y + 2, list.width - 8, 24};
  const TUIRect draggedRows{listRows.x - 160, listRows.y, listRows.width, listRows.height};
  window.Key("ctrl+z");
  TXwdImage undone;
  EXPECT_TRUE(window.WaitFor(
      [&](const TXwdImage& image) {
        undone = image;
        return BoxDistance(placed, image, list) < 12 && BoxDistance(placed, image, draggedRows) < 12;
      }))
      << "Ctrl+Z puts the list and its rows back: " << BoxDistance(placed, undone, list) << " over the list, "
      << BoxDistance(placed, undone, draggedRows) << " where its rows were dragged";
  window.Keep(undone, "x-window-editor-undo");
}

// The Duel's scenario script with a BREAK at the start of the first half-turn, in a campaign of its
// own beside data/'s: a data folder of links to data/'s entries, its CAMPAIGNS folder holding
// links to data/'s campaigns and the fixture campaign.
std::string BreakingDataFolder(const std::string& scratch) {
  namespace fs = std::filesystem;
  const fs::path data = DataFolder(), folder = fs::path(scratch) / "data";
  fs::remove_all(folder);
  fs::create_directories(folder / "CAMPAIGNS");
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().filename() != "CAMPAIGNS") fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(data / "CAMPAIGNS")) {
    fs::create_symlink(entry.path(), folder / "CAMPAIGNS" / entry.path().filename());
  }
  const fs::path samples = data / "CAMPAIGNS/SAMPLES", breaks = folder / "CAMPAIGNS/BREAKS";
  fs::create_directories(breaks / "SCENARIOS");
  for (const char* text : {"TEXT0.TXT", "TEXT0.UTF8"}) fs::create_symlink(samples / text, breaks / text);
  fs::create_symlink(samples / "SCENARIOS/DUEL.RKM", breaks / "SCENARIOS/DUEL.RKM");
  std::ofstream(breaks / "SCENARIOS/DUEL.BSF")
      << testsupport::ReadFileBytes((samples / "SCENARIOS/DUEL.BSF").string())
      << "\nFUNCTION STARTTURN(SIDE)\n{\n  INT HALF\n  HALF = GetTurn()\n"
         "  IF (GetUniversalVar(\"Stopped\") == 0)\n  {\n    SetUniversalVar(\"Stopped\", 1)\n\tBREAK\n  }\n"
         "  HALF = HALF + SIDE\n  RETURN 0\n}\n";
  return folder.string();
}

TEST(XWindowDeveloperToolsTest, ABreakInTheScenarioScriptShowsTheDebuggerWhichStepsAndRunsIntoTheBattle) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  SKIP_WITHOUT_XVFB();
  const std::string data = BreakingDataFolder(testsupport::MakeTempDir("x-window-breaking-data"));
  CDeveloperWindow window(server.Display(), "x-window-developer-break", data,
                          {"--battle", "BREAKS/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(window.Player().pid, 0);
  ASSERT_TRUE(window.WaitForBattle()) << window.Failure();
  const TWindowPlace& place = window.Place();
  const auto debugger = ReadUIRects(DataFolder() + "/CORE/UI/SCRIPTDEBUGGER.TXT");
  const auto shows = [&](const TXwdImage& image) { return window.FrameShown(image, debugger.at("ScriptDebugger")); };

  // The battle begins once the player has left the briefing and the force screen: the first
  // half-turn starts and its BREAK shows the debugger over a screen drawn with it alone.
  window.LeaveBriefingAndForce();
  ASSERT_TRUE(window.WaitAndKeep(shows, "x-window-debugger"))
      << "the debugger's screen\n" << window.Failure();
  const TXwdImage stopped = window.Settled({place.x, place.y, kWidth, kHeight});
  EXPECT_GT(WindowColours(stopped, place), 8u) << "the source, the variables and the buttons, not a blank window";

  // Each Step moves the current line's mark: the source list changes.
  const TUIRect source = place.Rect(debugger.at("ScriptDebuggerSource"));
  TXwdImage last = stopped;
  for (int step = 1; step <= 2; ++step) {
    window.ClickObject(debugger.at("ScriptDebuggerStep"));
    window.PointAway();
    TXwdImage after;
    EXPECT_TRUE(window.WaitFor(
        [&](const TXwdImage& image) {
          after = image;
          return shows(image) && BoxDistance(last, image, source) > 0;
        }))
        << "step " << step << " moves the mark";
    last = after;
  }
  window.Keep(last, "x-window-debugger-stepped");

  // Run lets the script go on and leaves the screen up: the battle is drawn again around it.
  // Close takes it away, and the battle's map shows.
  const TUIRect aside{place.x, place.y + 100, place.X(debugger.at("ScriptDebugger").x) - place.x - 4, 280};
  window.ClickObject(debugger.at("ScriptDebuggerRun"));
  window.PointAway();
  EXPECT_TRUE(window.WaitAndKeep(
      [&](const TXwdImage& image) { return shows(image) && BoxDistance(stopped, image, aside) > 20; },
      "x-window-debugger-run"))
      << "Run lets the battle be drawn again\n" << window.Failure();
  window.ClickObject(debugger.at("ScriptDebuggerClose"));
  window.PointAway();
  EXPECT_TRUE(window.WaitAndKeep(
      [&](const TXwdImage& image) { return !shows(image) && WindowColours(image, place) > 500; },
      "x-window-debugger-closed"))
      << "Close returns to the battle\n" << window.Failure();
}

// The hot keys in the Duel: K shows the kills and losses so far, and their OK closes them; M
// takes the unit icons away and brings them back; G takes the playable area's border and the
// shading of the tiles not seen off the map.
TEST(XWindowDeveloperToolsTest, InTheDuelKShowsTheResultsMHidesTheIconsAndGTheOverlays) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the battle drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  SKIP_WITHOUT_XVFB();
  CDeveloperWindow window(server.Display(), "x-window-developer-keys", DataFolder(),
                          {"--battle", "SAMPLES/DUEL", "--ai-sides", "2", "--seed", "1"});
  ASSERT_GT(window.Player().pid, 0);
  ASSERT_TRUE(window.OnTheMap()) << "the map replaces the force screen\n" << window.Failure();
  const TWindowPlace& place = window.Place();

  const auto results = ReadUIRects(DataFolder() + "/DATA/UI/BATTLERESULTS.TXT");
  const auto resultsShown = [&](const TXwdImage& image) { return window.FrameShown(image, results.at("BattleResults")); };
  window.PointAway();
  ASSERT_FALSE(resultsShown(window.Screen()));
  window.Key("k");
  ASSERT_TRUE(window.WaitAndKeep(resultsShown, "x-window-key-results")) << "K shows the results\n" << window.Failure();
  window.ClickObject(results.at("BattleResultsOK"));
  window.PointAway();
  ASSERT_TRUE(window.WaitFor([&](const TXwdImage& image) { return !resultsShown(image); })) << "their OK closes them";

  // The camera looks at the first unit: its icons stand over the middle of the window.
  const TUIRect middle{place.x + 200, place.y + 100, 240, 200};
  const TXwdImage shown = window.Settled(middle);
  window.Key("m");
  EXPECT_TRUE(window.WaitAndKeep([&](const TXwdImage& image) { return BoxDistance(shown, image, middle) > 4; },
                                 "x-window-key-no-icons"))
      << "M takes the icons away";
  window.Key("m");
  EXPECT_TRUE(window.WaitFor([&](const TXwdImage& image) { return BoxDistance(shown, image, middle) < 2; }))
      << "M again brings them back";

  // The far side of the map, up the window, is not seen yet: shaded, behind the border's line.
  const TUIRect far{place.x + 20, place.y + 20, kWidth - 200, 100};
  window.Key("g");
  EXPECT_TRUE(window.WaitAndKeep([&](const TXwdImage& image) { return BoxDistance(shown, image, far) > 8; },
                                 "x-window-key-no-overlays"))
      << "G takes the border and the shading away";
}

// The editor's keys in the program as the player starts it: the main menu's editor button, a
// new campaign, then in the editor Y shows the copy panel and hides it again, and Shift + C
// opens the clipboard files.
TEST(XWindowDeveloperToolsTest, InTheEditorYShowsTheCopyPanelAndShiftCTheClipboardFiles) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the editor drawn by llvmpipe in a sanitized program takes minutes: the plain tree runs it";
#endif
  SKIP_WITHOUT_XVFB();
  CDeveloperWindow window(server.Display(), "x-window-editor-keys", DataFolder(), {});
  ASSERT_GT(window.Player().pid, 0);
  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const auto confirm = ReadUIRects(DataFolder() + "/CORE/UI/CONFIRM.TXT");
  const auto campaign = ReadUIRects(DataFolder() + "/CORE/UI/NEWCAMP.TXT");
  const auto editor = ReadUIRects(DataFolder() + "/CORE/UI/SCENED.TXT");
  const auto copy = ReadUIRects(DataFolder() + "/CORE/UI/SCENEDCOPY.TXT");
  const auto files = ReadUIRects(DataFolder() + "/CORE/UI/LOADSAVE.TXT");
  ASSERT_TRUE(window.WaitForWindow()) << window.Failure();

  // The editor's button asks for a campaign of the player's own: none yet, a new one. The
  // button is pressed until the question shows: the menu may still be on its way. Each press
  // is handled, and the question's edge has stood still, before the screen is read.
  const auto asked = [&](const TXwdImage& image) { return window.FrameShown(image, confirm.at("Confirm")); };
  const TUIRect edge = window.Place().Rect(confirm.at("Confirm"));
  bool question = false;
  for (int i = 0; i < 30 && !question; ++i) {
    window.ClickObject(menu.at("MainEditor"));
    window.PointAway();
    question = asked(window.Settled({edge.x - 16, edge.CentreY() - 16, 40, 32}, 8));
  }
  ASSERT_TRUE(question) << "the question for a campaign\n" << window.Failure();
  window.ClickObject(confirm.at("ConfirmCancel"));
  ASSERT_TRUE(window.WaitFor([&](const TXwdImage& image) { return window.FrameShown(image, campaign.at("NewCamp")); }))
      << "the new campaign's dialog";
  window.ClickObject(campaign.at("NewCampName"));
  window.Type("Keys");
  window.ClickObject(campaign.at("NewCampDesc"));
  window.Type("Hot keys");
  window.ClickObject(campaign.at("NewCampOK"));
  window.PointAway();
  ASSERT_TRUE(window.WaitAndKeep([&](const TXwdImage& image) { return window.FrameShown(image, editor.at("ScenEd")); },
                                 "x-window-editor-open"))
      << "the editor's panel\n" << window.Failure();

  const auto copyShown = [&](const TXwdImage& image) { return window.FrameShown(image, copy.at("ScenEdCopy")); };
  window.Key("y");
  EXPECT_TRUE(window.WaitAndKeep(copyShown, "x-window-editor-key-copy")) << "Y shows the copy panel";
  window.Key("y");
  EXPECT_TRUE(window.WaitFor([&](const TXwdImage& image) { return !copyShown(image); })) << "Y again hides it";
  window.Key("shift+c");
  EXPECT_TRUE(window.WaitAndKeep([&](const TXwdImage& image) { return window.FrameShown(image, files.at("LoadSave")); },
                                 "x-window-editor-key-clipboards"))
      << "Shift + C opens the clipboard files";
}

}  // namespace xwindow_developer

#undef SKIP_WITHOUT_XVFB
