// The ground's shadows and the water's surface as a player sees them in a real X window
// (Xvfb): the Crossing played by the computer from one seed, the camera held over the stream,
// the village and the men deploying below it, the 60th frame written by the program. Shadows
// (ShadowType 2) darken the ground beside the men and the houses and brighten nothing against
// the same frame without them (ShadowType 0); the stream's surface differs from its flat
// atlas picture (NoWater 1) where the stream runs, and nowhere else.
#include "XWindow.h"

#include "support/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace xwindow;

struct TShot {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
};

// The Crossing's 60th frame in a window of the display, with the player's options and settings.
TShot Play(const std::string& display, const std::string& name, int shadowType, int noWater) {
  const std::string scratch = testsupport::MakeTempDir(name);
  const std::string documents = scratch + "/Documents";
  const std::string user = documents + "/My Games/Salient";
  std::filesystem::create_directories(user);
  std::ofstream(user + "/OPTIONS.TXT") << "RezX 1024\nRezY 768\nFullscreen 0\nFirstRun 1\nShadowType " << shadowType
                                       << "\n";
  std::ofstream(user + "/USER.TXT") << "NoWater " << noWater << "\n";
  const std::string shot = scratch + "/frame.tga";
  const pid_t pid = testsupport::StartProgram(
      testsupport::DataFolder(), documents, scratch,
      {"--battle", "ASTERVALLEY/CROSSING", "--ai-sides", "3", "--seed", "1", "--camera", "28,36,500",
       "--screenshot-after-frames", "60", shot, "--quit-after-frames", "61"},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"});
  const testsupport::TProgramRun run = FinishWithin(pid, scratch, 240);
  EXPECT_TRUE(run.Exited(0)) << name << ": " << run.status << "\n" << run.err;
  TShot out;
  out.pixels = testsupport::DecodeImageFile(shot, out.width, out.height);
  // Kept for a look after the run.
  const std::filesystem::path artefacts = std::filesystem::path(SALIENT_ARTEFACT_DIR) / "battle";
  std::filesystem::create_directories(artefacts);
  std::filesystem::copy_file(shot, artefacts / (name + ".tga"), std::filesystem::copy_options::overwrite_existing);
  return out;
}

int Brightness(std::uint32_t pixel) { return static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)); }

// Pixels clearly darker and clearly brighter in `now` than in `before`, inside the map's part
// of the window (the interface's bars and the clock left out).
struct TChange {
  std::size_t darker = 0, brighter = 0;
};
TChange Compare(const TShot& before, const TShot& now) {
  TChange change;
  for (int y = 80; y < before.height - 160; ++y)
    for (int x = 0; x < before.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * before.width + x;
      const int d = Brightness(now.pixels[i]) - Brightness(before.pixels[i]);
      change.darker += d < -30 ? 1 : 0;
      change.brighter += d > 30 ? 1 : 0;
    }
  return change;
}

TEST(XWindowGroundSurfacesTest, ShadowsDarkenTheGroundBesideTheMenAndTheStreamHasItsOwnSurface) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  CXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";

  const TShot plain = Play(server.Display(), "surfaces-plain", 0, 1);
  const TShot shadows = Play(server.Display(), "surfaces-shadows", 2, 1);
  const TShot water = Play(server.Display(), "surfaces-water", 0, 0);
  ASSERT_EQ(plain.width, 1024);
  ASSERT_EQ(plain.height, 768);
  for (const TShot* shot : {&shadows, &water}) {
    ASSERT_EQ(shot->width, plain.width);
    ASSERT_EQ(shot->height, plain.height);
  }

  // The same frame: shadows only take light away.
  const TChange shaded = Compare(plain, shadows);
  EXPECT_GT(shaded.darker, 2000u);
  EXPECT_LT(shaded.brighter * 20, shaded.darker) << shaded.brighter << " brighter";

  // The stream's tiles look otherwise; the rest of the frame stays as it was.
  const TChange surface = Compare(plain, water);
  const std::size_t changed = surface.darker + surface.brighter;
  EXPECT_GT(changed, 1000u);
  EXPECT_LT(changed, plain.pixels.size() / 4);
}

}  // namespace
