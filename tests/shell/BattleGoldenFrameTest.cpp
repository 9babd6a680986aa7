// The real program's picture of the Duel (computer on both sides, a fixed seed), shrunk to
// 256 x 192 and compared with the picture kept in tests/shell/golden with a tolerant diff: a
// change of the battle's drawing shows here. After a deliberate change, scripts/regen-golden
// writes the picture again (SALIENT_REGENERATE_GOLDEN=1); look at it before committing it.
#include "GoldenFrame.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BattleGoldenFrameTest, TheDuelLooksAsTheKeptPicture) {
  const std::string scratch = testsupport::MakeTempDir("program-golden-frame");
  const std::string shotPath = scratch + "/duel.tga";
  const auto run = testsupport::RunDuelShot(scratch, shotPath);
  ASSERT_TRUE(run.Exited(0)) << run.status << "\n" << run.err;
  testsupport::ExpectLikeGolden(shotPath, "duel", scratch);
}

}  // namespace
