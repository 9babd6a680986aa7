#pragma once
// What the tests of the program in a real X window share: a virtual X server of the test's own
// (Xvfb), tools run without a shell (xdotool, xwd), an X window dump read back, and the places
// of a UI file's objects.
#include "ProgramRun.h"

#include "platform/gfx/GfxImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <utility>
#include <unistd.h>
#include <vector>

namespace xwindow {

// How long a window test waits for what it expects to see or read: a guard against a hang
// only, long enough for a frame drawn in software on two cores that other work keeps busy.
// A wait that holds returns at once, so a quiet machine never waits this long.
inline constexpr int kPatience = 240;

inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a command line (no shell) and returns its standard output; `status` gets the exit status.
inline std::string RunTool(const std::vector<std::string>& command, int* status = nullptr) {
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
  explicit CXServer(const char* screen = "1024x768x24") {
    int ready[2];
    if (pipe(ready) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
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

// How far apart two colours are: the sum of the channels' differences.
inline int RgbDistance(const TRgb& a, const TRgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// An X window dump (xwd's format: a big-endian header, the colour map, then the rows) of a
// true-colour screen at 32 bits a pixel, which is what Xvfb's 24-bit screen gives, or at 24
// when a window of another visual is on it.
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
    // A screen whose windows have other visuals than the root's is dumped 3 bytes a pixel.
    if (version != 7 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
      return error = "not a 24- or 32-bit dump of version 7", false;
    }
    const uint32_t pixelBytes = bitsPerPixel / 8;
    const size_t start = size_t{headerSize} + size_t{colours} * 12;
    if (bytes.size() < start + size_t{bytesPerLine} * height || bytesPerLine < width * pixelBytes) {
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
        const auto* p =
            reinterpret_cast<const unsigned char*>(bytes.data()) + start + size_t{y} * bytesPerLine + x * pixelBytes;
        uint32_t value = 0;
        for (uint32_t i = 0; i < pixelBytes; ++i) {
          value |= uint32_t{p[i]} << (8 * (byteOrder == 0 ? i : pixelBytes - 1 - i));
        }
        pixels[size_t{y} * width + x] = {channel(value, redMask), channel(value, greenMask), channel(value, blueMask)};
      }
    }
    return true;
  }
  TRgb At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
  // The dump as a PNG file, to look at after the run.
  void WritePng(const std::string& path) const {
    std::vector<uint8_t> bgra(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      bgra[i * 4] = pixels[i].b;
      bgra[i * 4 + 1] = pixels[i].g;
      bgra[i * 4 + 2] = pixels[i].r;
      bgra[i * 4 + 3] = 0xFF;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    GfxWriteImageFile(path.c_str(), GfxImageFileFormat::Png, bgra.data(), width, height, width * 4, false);
  }
};

struct TUIRect {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

// Pixels of the rectangle whose colours differ clearly between two screens.
inline size_t Differing(const TXwdImage& a, const TXwdImage& b, const TUIRect& r) {
  size_t count = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const TRgb p = a.At(uint32_t(x), uint32_t(y)), q = b.At(uint32_t(x), uint32_t(y));
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48) ++count;
    }
  }
  return count;
}

// The objects of a UI file with a place and a size: "[Name]" chunks with X, Y, WIDTH, HEIGHT.
inline std::map<std::string, TUIRect> ReadUIRects(const std::string& path) {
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

inline size_t FileCount(const std::string& folder) {
  std::error_code ignored;
  size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator();
       ++it) {
    ++count;
  }
  return count;
}

// A program the test started that may be left waiting for clicks: it ends with the test,
// however the test ends.
class CProgramEnd {
 public:
  explicit CProgramEnd(pid_t pid) : mPid(pid) {}
  CProgramEnd(const CProgramEnd&) = delete;
  CProgramEnd& operator=(const CProgramEnd&) = delete;
  ~CProgramEnd() {
    if (mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }

 private:
  pid_t mPid;
};

// How many frames the program has put on the screen, as it keeps them in the file named by
// SALIENT_FRAMES_FILE; 0 before the first.
inline unsigned long long FramesShown(const std::string& framesFile) {
  return std::strtoull(testsupport::ReadFileBytes(framesFile).c_str(), nullptr, 10);
}

// The environment entry that has the program count its frames into `framesFile`.
inline std::string FramesFileEntry(const std::string& framesFile) { return "SALIENT_FRAMES_FILE=" + framesFile; }

// The program started in an X window on the display for a player who has seen the tutorial's
// popups before, with its own scratch and user folders; `arguments` come first, then, for a battle, its
// digest file in the scratch folder.
struct TWindowPlayer {
  std::string scratch;
  std::string userFolder;
  std::string digest;
  std::string frames;  // the count of frames shown (FramesShown)
  pid_t pid = -1;
};

// The same in another data folder, the player's USER.TXT holding `userSettings`; without
// `digest` the program writes none (a camera held by --camera allows none).
inline TWindowPlayer StartWindowPlayerIn(const std::string& display, const std::string& name, int width, int height,
                                         std::vector<std::string> arguments, const std::string& dataFolder,
                                         const std::string& userSettings, bool digest = true) {
  TWindowPlayer player;
  player.scratch = testsupport::MakeTempDir(name);
  const std::string documents = player.scratch + "/Documents";
  player.userFolder = documents + "/My Games/Salient";
  player.digest = player.scratch + "/digest.txt";
  player.frames = player.scratch + "/frames.txt";
  std::filesystem::create_directories(player.userFolder);
  std::ofstream(player.userFolder + "/OPTIONS.TXT")
      << "RezX " << width << "\nRezY " << height << "\nFullscreen 0\nFirstRun 1\n";
  std::ofstream(player.userFolder + "/TUT.INF", std::ios::binary) << std::string(64, '\1');
  if (!userSettings.empty()) std::ofstream(player.userFolder + "/USER.TXT") << userSettings;
  // The digest is a battle's: a program started at its main menu takes none, nor one whose
  // test asks for none.
  if (digest && std::find(arguments.begin(), arguments.end(), "--battle") != arguments.end())
    arguments.insert(arguments.end(), {"--digest", player.digest});
  player.pid = testsupport::StartProgram(
      dataFolder, documents, player.scratch, arguments,
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
       FramesFileEntry(player.frames)});
  return player;
}

inline TWindowPlayer StartWindowPlayer(const std::string& display, const std::string& name, int width, int height,
                                       std::vector<std::string> arguments) {
  return StartWindowPlayerIn(display, name, width, height, std::move(arguments), testsupport::DataFolder(), "");
}

// Whether the program still runs. An ended one is left unreaped, so that whoever waits for it
// next still reads its exit status.
inline bool StillRunning(pid_t program) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits until the file holds `text`, at most `seconds`; false when it did not, or the program
// ended first (a program that already ended and wrote it counts).
inline bool WaitForText(const std::string& path, const std::string& text, pid_t program, int seconds = kPatience) {
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);;) {
    if (testsupport::ReadFileBytes(path).find(text) != std::string::npos) return true;
    if (!StillRunning(program) || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Waits for the program to end, at most `seconds`; kills it after that (the status then says so).
inline testsupport::TProgramRun FinishWithin(pid_t pid, const std::string& scratch, int seconds) {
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

// xdotool on the display with these arguments; its exit status.
inline int XDoTool(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), {"env", "DISPLAY=" + display, "xdotool"});
  int status = -1;
  RunTool(args, &status);
  return status;
}

// The pointer to (x, y) of the display, then a click of the button there; false when xdotool
// failed. The program finds what a button press hits at the press's own point, so the move
// and the click may reach it in one frame: a caller waits for what the click shows, never a
// time.
inline bool XClickAt(const std::string& display, int x, int y, const char* button = "1") {
  const bool moved = XDoTool(display, {"mousemove", std::to_string(x), std::to_string(y)}) == 0;
  const bool clicked = XDoTool(display, {"click", button}) == 0;
  return moved && clicked;
}

// Where an X window stands and its size, as xdotool tells them; -1 and 0 when it could not.
struct TXWindowGeometry {
  int x = -1, y = -1, width = 0, height = 0;
};
inline TXWindowGeometry XWindowGeometry(const std::string& display, const std::string& window) {
  TXWindowGeometry geometry;
  std::istringstream shell(RunTool({"env", "DISPLAY=" + display, "xdotool", "getwindowgeometry", "--shell", window}));
  for (std::string line; std::getline(shell, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") geometry.x = value;
    if (key == "Y") geometry.y = value;
    if (key == "WIDTH") geometry.width = value;
    if (key == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

// The whole X screen as xwd dumps it; false with `error` when it could not be read.
inline bool XScreen(const std::string& display, TXwdImage& image, std::string& error) {
  return image.Read(RunTool({"env", "DISPLAY=" + display, "xwd", "-root", "-silent"}), error);
}

// A window of WINDOW.TGA is up over `r`: its light frame line stands out from what lies just
// outside it and from the window's dark inside.
inline bool WindowFrameShown(const TXwdImage& image, const TUIRect& r) {
  const uint32_t y = static_cast<uint32_t>(r.CentreY());
  const TRgb line = image.At(static_cast<uint32_t>(r.x + 3), y);
  return RgbDistance(line, image.At(static_cast<uint32_t>(r.x - 8), y)) > 90 &&
         RgbDistance(line, image.At(static_cast<uint32_t>(r.x + 14), y)) > 90;
}

// The program a window test started on a display: its screen read back, whether it still
// runs, and a wait for the screen to show something. With the file the program counts its
// frames in, it also waits for frames: for what was just typed or clicked to be handled and
// drawn, and for a picture that stands still.
class CXProgramWatch {
 public:
  CXProgramWatch(std::string display, pid_t program, std::string framesFile = "")
      : mDisplay(std::move(display)), mProgram(program), mFramesFile(std::move(framesFile)) {}
  // The size of a whole picture of a server other than 1024 x 768.
  void SetScreenSize(uint32_t width, uint32_t height) {
    mWidth = width;
    mHeight = height;
  }

  TXwdImage Screen() const {
    TXwdImage image;
    std::string error;
    EXPECT_TRUE(XScreen(mDisplay, image, error)) << error;
    return image;
  }
  bool Alive() const { return StillRunning(mProgram); }
  // Polls the screen until `shows` holds for a whole picture, for about `seconds`.
  template <class Shows>
  bool WaitFor(Shows shows, int seconds = kPatience) const {
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < until && Alive();) {
      const TXwdImage image = Screen();
      if (image.width == mWidth && image.height == mHeight && shows(image)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Waits until `count` more frames than now have been shown, so that input given before is
  // handled and drawn (the second frame is wholly on the screen whichever frame was under way).
  // False when the program ended or the count never came.
  bool WaitForFrames(unsigned long long count = 2, int seconds = kPatience) const {
    EXPECT_FALSE(mFramesFile.empty()) << "the program was started without a frames file";
    const unsigned long long target = FramesShown(mFramesFile) + count;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < until && Alive();) {
      if (FramesShown(mFramesFile) >= target) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Polls `holds` until it holds, for at most `frames` frames shown from now (or the hang
  // guard): for a gesture the program may have taken too early, and is made again.
  template <class Holds>
  bool HoldsWithinFrames(Holds holds, unsigned long long frames) const {
    const unsigned long long last = FramesShown(mFramesFile) + frames;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
         std::chrono::steady_clock::now() < until && Alive();) {
      if (holds()) return true;
      if (FramesShown(mFramesFile) > last) return holds();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The same of the screen.
  template <class Shows>
  bool WaitForWithinFrames(Shows shows, unsigned long long frames) const {
    return HoldsWithinFrames(
        [&] {
          const TXwdImage image = Screen();
          return image.width == mWidth && image.height == mHeight && shows(image);
        },
        frames);
  }
  // The screen once its box stands still: at most `tolerance` pixels differ between two
  // looks with `frames` frames shown between them (a camera on its way or a screen fading in
  // changes it however slowly the frames come). A picture that never settles fails the test.
  TXwdImage Settled(const TUIRect& box, size_t tolerance = 200, unsigned long long frames = 3) const {
    TXwdImage last = Screen();
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kPatience);
         std::chrono::steady_clock::now() < until && WaitForFrames(frames);) {
      TXwdImage now = Screen();
      if (now.width == last.width && now.height == last.height && Differing(last, now, box) <= tolerance) return now;
      last = std::move(now);
    }
    ADD_FAILURE() << "the picture never stood still";
    return last;
  }

 private:
  std::string mDisplay;
  pid_t mProgram;
  std::string mFramesFile;
  uint32_t mWidth = 1024, mHeight = 768;
};

// How a test reaches a battle's map through its window: where a UI file's rectangle (1024 x
// 768 units) stands on the X screen, whether a window of WINDOW.TGA is shown over one, a click
// in the middle of one, and the pointer put where it covers nothing.
struct TBattleWay {
  std::function<TUIRect(const TUIRect&)> place = [](const TUIRect& r) { return r; };
  std::function<bool(const TXwdImage&, const TUIRect&)> shown = [](const TXwdImage& image, const TUIRect& r) {
    return WindowFrameShown(image, r);
  };
  std::function<void(const TUIRect&)> click;
  std::function<void()> away;
  // What the player does on the force screen before Done; nothing when empty.
  std::function<void()> choose;
};

// From the briefing to the map as a player goes: the briefing's OK, the force screen's Done
// and, when points are still to spend, the question's OK. Each step waits for the frames that
// handle the click and for what they show. "" once the map replaces the force screen,
// otherwise the step that failed.
inline std::string EnterBattle(const std::string& dataFolder, const CXProgramWatch& watch, const TBattleWay& way) {
  const auto briefing = ReadUIRects(dataFolder + "/CORE/UI/BRIEFING.TXT");
  const auto force = ReadUIRects(dataFolder + "/DATA/UI/FORCE.TXT");
  const auto confirm = ReadUIRects(dataFolder + "/CORE/UI/CONFIRM.TXT");
  way.away();
  if (!watch.WaitFor([&](const TXwdImage& image) { return way.shown(image, briefing.at("Briefing")); }))
    return "the briefing shows";
  way.click(briefing.at("BriefingOK"));
  way.away();
  if (!watch.WaitFor([&](const TXwdImage& image) { return !way.shown(image, briefing.at("Briefing")); }))
    return "the briefing's OK closes it";
  // The force screen's middle as it stands once the briefing has gone from over it.
  const TUIRect middle = way.place({512, 384, 0, 0});
  const auto centre = [&](const TXwdImage& image) {
    return image.At(static_cast<uint32_t>(middle.x), static_cast<uint32_t>(middle.y));
  };
  const TRgb forceCentre = centre(watch.Settled({middle.x - 16, middle.y - 16, 32, 32}, 8));
  if (way.choose) way.choose();
  way.click(force.at("ForceDone"));
  way.away();
  // The question, if any, comes in the frames that handle Done; it is read once its frame's
  // edge stands still.
  if (!watch.WaitForFrames()) return "the program goes on after Done";
  const TUIRect edge = way.place(confirm.at("Confirm"));
  if (way.shown(watch.Settled({edge.x - 16, edge.CentreY() - 16, 40, 32}, 8), confirm.at("Confirm"))) {
    way.click(confirm.at("ConfirmOK"));
    way.away();
  }
  if (!watch.WaitFor([&](const TXwdImage& image) { return RgbDistance(centre(image), forceCentre) > 30; }))
    return "the map replaces the force screen";
  return "";
}

// Polls the X screen until `shows` holds of it, for about `seconds`; the program ending
// meanwhile fails the test. Whether it held, and the last screen seen.
template <class Shows>
std::pair<bool, TXwdImage> WaitForScreen(const std::string& display, pid_t program, const std::string& scratch,
                                         Shows shows, int seconds = kPatience) {
  const CXProgramWatch watch(display, program);
  TXwdImage image;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
       std::chrono::steady_clock::now() < until;) {
    if (!watch.Alive()) {
      ADD_FAILURE() << "the program ended early\n" << testsupport::ReadFileBytes(scratch + "/stderr.txt");
      break;
    }
    image = watch.Screen();
    if (image.width == 1024 && image.height == 768 && shows(image)) return std::make_pair(true, image);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::make_pair(false, image);
}

}  // namespace xwindow
