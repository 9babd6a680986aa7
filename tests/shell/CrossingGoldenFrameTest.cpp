// The real program's picture of the Crossing (computer on both sides, a fixed seed): its map
// objects and units over the ground, shrunk to 256 x 192 and compared with the picture kept in
// tests/shell/golden (scripts/regen-golden writes it again). The battle's camera starts on
// Valdora's men with the village far out of view, so the camera is held farther out over the
// fields between them: the deploying men below, the village, the chapel and the stream above.
// The whole 1024 x 768 frame is kept under artefacts/battle/ of the build for a look after
// the run.
#include "GoldenFrame.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(CrossingGoldenFrameTest, TheCrossingLooksAsTheKeptPictureAndItsWholeFrameIsKept) {
  const std::string scratch = testsupport::MakeTempDir("program-crossing-frame");
  const std::string shotPath = scratch + "/crossing.tga";
  const auto run = testsupport::RunBattleShot(scratch, "ASTERVALLEY/CROSSING", shotPath, {"--camera", "28,36,500"});
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;

  int width = 0, height = 0;
  const std::vector<std::uint32_t> shot = testsupport::DecodeImageFile(shotPath, width, height);
  ASSERT_EQ(width, 1024) << "no screenshot at " << shotPath;
  ASSERT_EQ(height, 768);
  const std::filesystem::path artefacts = std::filesystem::path(SALIENT_ARTEFACT_DIR) / "battle";
  std::filesystem::create_directories(artefacts);
  const std::string kept = (artefacts / "crossing.png").string();
  EXPECT_TRUE(GfxWriteImageFile(kept.c_str(), GfxImageFileFormat::Png, reinterpret_cast<const std::uint8_t*>(shot.data()),
                                width, height, width * 4, false))
      << kept;

  testsupport::ExpectLikeGolden(shotPath, "crossing", scratch);
}

}  // namespace
