// The program in a real X window: a virtual X server of the test's own (Xvfb), the program on
// it through SDL's X11 driver, the mouse and keys driven by xdotool as a player would, and the
// X screen read back with xwd. Skipped only where Xvfb is not installed (scripts/setup
// installs it with xdotool and xwd).
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testsupport::DataFolder;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a command line (no shell) and returns its standard output; `status` gets the exit status.
std::string RunTool(const std::vector<std::string>& command, int* status = nullptr) {
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char chunk[65536];
  for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
  close(out[0]);
  int waited = -1;
  waitpid(pid, &waited, 0);
  if (status) *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return text;
}

// A virtual X server on a display number it chooses itself (-displayfd), so that parallel
// tests never meet; stopped when the object goes.
class CXServer {
 public:
  CXServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) mDisplay = ":" + number;
  }
  ~CXServer() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
    }
  }
  CXServer(const CXServer&) = delete;
  CXServer& operator=(const CXServer&) = delete;

  // ":N", empty when the server did not start.
  const std::string& Display() const { return mDisplay; }

 private:
  pid_t mPid = -1;
  std::string mDisplay;
};

struct TRgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator<(const TRgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
  bool operator==(const TRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// An X window dump (xwd's format: a big-endian header, the colour map, then the rows) of a
// true-colour screen at 32 bits a pixel, which is what Xvfb's 24-bit screen gives.
struct TXwdImage {
  uint32_t width = 0, height = 0;
  std::vector<TRgb> pixels;

  bool Read(const std::string& bytes, std::string& error) {
    auto field = [&](size_t index) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + index * 4;
      return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    if (bytes.size() < 100) return error = "shorter than its header", false;
    const uint32_t headerSize = field(0), version = field(1), byteOrder = field(7), bitsPerPixel = field(11),
                   bytesPerLine = field(12), redMask = field(14), greenMask = field(15), blueMask = field(16),
                   colours = field(19);
    width = field(4);
    height = field(5);
    if (version != 7 || bitsPerPixel != 32) return error = "not a 32-bit dump of version 7", false;
    const size_t start = size_t{headerSize} + size_t{colours} * 12;
    if (bytes.size() < start + size_t{bytesPerLine} * height || bytesPerLine < width * 4) {
      return error = "fewer pixels than its size", false;
    }
    auto channel = [](uint32_t value, uint32_t mask) {
      while (mask && !(mask & 1)) {
        mask >>= 1;
        value >>= 1;
      }
      return static_cast<uint8_t>(value & mask);
    };
    pixels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + size_t{y} * bytesPerLine + x * 4;
        const uint32_t value = byteOrder == 0
                                   ? (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]
                                   : (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        pixels[size_t{y} * width + x] = {channel(value, redMask), channel(value, greenMask), channel(value, blueMask)};
      }
    }
    return true;
  }
  TRgb At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

struct TUIRect {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

// The objects of a UI file with a place and a size: "[Name]" chunks with X, Y, WIDTH, HEIGHT.
std::map<std::string, TUIRect> ReadUIRects(const std::string& path) {
  std::map<std::string, TUIRect> rects;
  std::ifstream file(path);
  std::string line, name;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 2 && line[0] == '[') {
      name = line.substr(1, line.find(']') - 1);
      continue;
    }
    std::istringstream words(line);
    std::string key;
    int value = 0;
    if (name.empty() || !(words >> key >> value)) continue;
    if (key == "X") rects[name].x = value;
    if (key == "Y") rects[name].y = value;
    if (key == "WIDTH") rects[name].width = value;
    if (key == "HEIGHT") rects[name].height = value;
  }
  return rects;
}

size_t FileCount(const std::string& folder) {
  std::error_code ignored;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator();
       ++it) {
    ++count;
  }
  return count;
}

// Waits for the program to end, at most `seconds`; kills it after that (the status then says so).
testsupport::TProgramRun FinishWithin(pid_t pid, const std::string& scratch, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 20; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      testsupport::TProgramRun run;
      run.status = status;
      run.out = testsupport::ReadFileBytes(scratch + "/stdout.txt");
      run.err = testsupport::ReadFileBytes(scratch + "/stderr.txt");
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  return testsupport::FinishProgram(pid, scratch);
}

TEST(XWindowTest, TheMainMenuInARealWindowAnswersTheMouseAndKeys) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  ASSERT_TRUE(OnPath("xdotool") && OnPath("xwd")) << "scripts/setup installs xdotool and xwd (x11-apps)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const std::string display = server.Display();

  const std::string scratch = testsupport::MakeTempDir("x-window");
  const std::string documents = scratch + "/Documents";
  const std::string userFolder = documents + "/My Games/Salient";
  const pid_t program = testsupport::StartProgram(
      DataFolder(), documents, scratch, {},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1"});
  ASSERT_GT(program, 0);

  auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"env", "DISPLAY=" + display, "xdotool"});
    int status = -1;
    RunTool(args, &status);
    EXPECT_EQ(status, 0) << args[3];
  };
  auto screen = [&] {
    TXwdImage image;
    std::string error;
    const std::string dump = RunTool({"env", "DISPLAY=" + display, "xwd", "-root", "-silent"});
    EXPECT_TRUE(image.Read(dump, error)) << error;
    return image;
  };

  const auto menu = ReadUIRects(DataFolder() + "/CORE/UI/MAINMENU.TXT");
  const std::vector<std::string> buttons = {"MainCampaign", "MainActualSkirmish", "MainSkirmish",
                                            "MainPlay",     "MainEditor",         "MainExit"};
  for (const std::string& button : buttons) ASSERT_GT(menu.count(button), 0u) << button;

  // The menu is up once every button shows the same face, unlike the background. The window
  // fills the 1024 x 768 screen the first start took for its resolution, so the UI file's
  // places are the screen's. The pointer starts in the middle of the screen, over a button:
  // it goes out of the way first.
  auto face = [&](const TXwdImage& image, const std::string& button) {
    const TUIRect& r = menu.at(button);
    return image.At(static_cast<uint32_t>(r.x + r.width / 8), static_cast<uint32_t>(r.y + r.height / 4));
  };
  auto faces = [&](const TXwdImage& image) {
    std::string text;
    for (const std::string& button : buttons) {
      const TRgb c = image.width == 1024 && image.height == 768 ? face(image, button) : TRgb{};
      text += " " + button + "=" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    return text;
  };
  // Polls the screen until `shows` holds of it, `looks` times (ten seconds and more).
  auto waitFor = [&](auto shows, int looks = 100) {
    TXwdImage image;
    for (int i = 0; i < looks; ++i) {
      int status = 0;
      if (waitpid(program, &status, WNOHANG) != 0) {
        ADD_FAILURE() << "the program ended early\n" << testsupport::ReadFileBytes(scratch + "/stderr.txt");
        break;
      }
      image = screen();
      if (image.width == 1024 && image.height == 768 && shows(image)) return std::make_pair(true, image);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::make_pair(false, image);
  };
  // The loading screen comes first; the menu is shown once the game object is made. On a busy
  // machine that takes a while.
  for (int i = 0; i < 1200; ++i) {
    if (testsupport::ReadFileBytes(userFolder + "/error.log").find("TS: Ended\n") != std::string::npos) break;
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, WNOHANG), 0) << testsupport::ReadFileBytes(scratch + "/stderr.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A pointer that does not move tells the new window nothing: it moves on every look. The
  // menu is up once every button shows a face unlike the background, the same in two looks.
  int wiggle = 0;
  std::map<std::string, TRgb> resting, previous;
  auto [shown, image] = waitFor([&](const TXwdImage& image) {
    xdotool({"mousemove", std::to_string(40 + (++wiggle & 1)), "700"});
    previous = resting;
    resting.clear();
    for (const std::string& button : buttons) {
      resting[button] = face(image, button);
      if (resting[button] == image.At(8, 8)) return false;
    }
    return resting == previous;
  });
  ASSERT_TRUE(shown) << faces(image) << "\n" << testsupport::ReadFileBytes(userFolder + "/error.log");
  const std::set<TRgb> colours(image.pixels.begin(), image.pixels.end());
  EXPECT_GT(colours.size(), 8u) << "text and art, not a flat screen";
  auto restingElse = [&](const TXwdImage& image, const std::string& except) {
    for (const std::string& button : buttons) {
      if (button != except && !(face(image, button) == resting[button])) return false;
    }
    return true;
  };
  auto pointAt = [&](const std::string& button) {
    xdotool({"mousemove", std::to_string(menu.at(button).CentreX()), std::to_string(menu.at(button).CentreY())});
  };

  // The pointer over a button lights it, if it is enabled, and no other: Quit always is, and
  // goes first, so that a button that does not light within a second of it is not lit. A click
  // on such a button (one not open yet) changes nothing.
  std::vector<std::string> order = {"MainExit"};
  order.insert(order.end(), buttons.begin(), buttons.end() - 1);
  for (const std::string& button : order) {
    SCOPED_TRACE(button);
    pointAt(button);
    auto [lit, seen] = waitFor(
        [&](const TXwdImage& image) {
          return restingElse(image, button) && !(face(image, button) == resting[button]);
        },
        button == "MainExit" ? 100 : 10);
    if (button == "MainExit") {
      EXPECT_TRUE(lit) << faces(seen);
      continue;
    }
    if (lit) continue;
    EXPECT_TRUE(restingElse(seen, button)) << faces(seen);
    xdotool({"click", "1"});
    xdotool({"mousemove", "40", "700"});
    auto [still, after] = waitFor([&](const TXwdImage& image) { return restingElse(image, ""); });
    EXPECT_TRUE(still) << faces(after);
  }

  // Load Game opens the saved games' panel (an empty list in a fresh user folder) over the
  // menu, and its Close takes it away again.
  const auto loadSave = ReadUIRects(DataFolder() + "/CORE/UI/LOADSAVE.TXT");
  ASSERT_GT(loadSave.count("LoadSave"), 0u);
  ASSERT_GT(loadSave.count("LSExit"), 0u);
  const TUIRect& panel = loadSave.at("LoadSave");
  // A point of the panel's frame right of the menu's buttons, background until the panel shows.
  const auto panelPixel = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(panel.x + panel.width - 4), static_cast<uint32_t>(panel.y + panel.height / 2));
  };
  const TRgb before = panelPixel(screen());
  pointAt("MainPlay");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  xdotool({"click", "1"});
  auto [opened, withPanel] = waitFor([&](const TXwdImage& image) { return !(panelPixel(image) == before); });
  EXPECT_TRUE(opened) << "the load/save panel shows";
  xdotool({"mousemove", std::to_string(loadSave.at("LSExit").CentreX()), std::to_string(loadSave.at("LSExit").CentreY())});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  xdotool({"click", "1"});
  auto [closed, withoutPanel] = waitFor([&](const TXwdImage& image) { return panelPixel(image) == before; });
  EXPECT_TRUE(closed) << "Close takes the panel away";
  xdotool({"mousemove", "40", "700"});

  // Campaign opens the campaign list: its rows drawn over the screen's picture, the samples
  // among them; Back leads to the menu again.
  const auto info = ReadUIRects(DataFolder() + "/CORE/UI/GAMEVIEWINFO.TXT");
  const auto controls = ReadUIRects(DataFolder() + "/CORE/UI/QUESTCONTROLS.TXT");
  ASSERT_GT(info.count("CampaignList"), 0u);
  ASSERT_GT(controls.count("QuestQuit"), 0u);
  const TUIRect& list = info.at("CampaignList");
  const auto firstRow = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(list.x + list.width / 2), static_cast<uint32_t>(list.y + 6));
  };
  const TRgb menuRow = firstRow(screen());
  pointAt("MainCampaign");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  xdotool({"click", "1"});
  xdotool({"mousemove", "40", "760"});
  auto [listed, campaigns] = waitFor([&](const TXwdImage& image) { return !(firstRow(image) == menuRow); });
  EXPECT_TRUE(listed) << "the campaign list shows";
  const std::set<TRgb> listColours(campaigns.pixels.begin(), campaigns.pixels.end());
  EXPECT_GT(listColours.size(), 64u) << "the list's rows and the screen's picture, not a blank screen";
  xdotool({"mousemove", std::to_string(controls.at("QuestQuit").CentreX()),
           std::to_string(controls.at("QuestQuit").CentreY())});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  xdotool({"click", "1"});
  xdotool({"mousemove", "40", "700"});
  auto [back, menuAgain] = waitFor([&](const TXwdImage& image) { return restingElse(image, "MainCampaign"); });
  EXPECT_TRUE(back) << "Back leads to the menu: " << faces(menuAgain);

  // F2 writes one picture of the screen into the player's SCREENS folder.
  const std::string screens = userFolder + "/SCREENS";
  EXPECT_EQ(FileCount(screens), 0u);
  xdotool({"key", "F2"});
  for (int i = 0; i < 100 && FileCount(screens) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(FileCount(screens), 1u);

  // Quit ends the program cleanly.
  pointAt("MainExit");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  xdotool({"click", "1"});
  const auto run = FinishWithin(program, scratch, 60);
  EXPECT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  const std::string log = testsupport::ReadFileBytes(userFolder + "/error.log");
  EXPECT_NE(log.find("Main loop ended after"), std::string::npos) << log;
  const std::string last = "KERNEL MEMORY CHECKING IS **OFF**\n";
  ASSERT_GE(log.size(), last.size()) << log;
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  for (const auto& entry : std::filesystem::directory_iterator(screens)) {
    EXPECT_GT(entry.file_size(), 1024u * 768u) << entry.path() << ": the whole screen";
  }
}

}  // namespace
