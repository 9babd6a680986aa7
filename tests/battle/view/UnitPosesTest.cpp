#include "battle/view/UnitPoses.h"

#include "kernel/diagnostics/KernelReport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The warning lines written to the log since the last look.
class WarningCapture {
 public:
  WarningCapture() : mSeen(testsupport::ReadFileBytes(KernelGetLogPath()).size()) {}
  std::vector<std::string> Take() {
    std::string all = testsupport::ReadFileBytes(KernelGetLogPath());
    std::vector<std::string> out;
    for (std::size_t at = mSeen; at < all.size();) {
      std::size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(at, end - at);
      if (line.rfind("WARNING: ", 0) == 0) out.push_back(line.substr(9));
      at = end + 1;
    }
    mSeen = all.size();
    return out;
  }

 private:
  std::size_t mSeen;
};

constexpr float kDegree = 3.14159265f / 180.0f;

TEST(UnitPosesTest, TurretsFollowTheirTargetOnlyWhenTheMaskSaysSo) {
  WarningCapture log;
  TTurretPoses poses;
  poses.headings[3] = 40;
  float rotation = 0.0f;
  // Bit 3 clear: the kept heading, relative to the unit's.
  ASSERT_TRUE(SetupTurret("TURRET__03", 0, 10, 200, poses, rotation));
  EXPECT_NEAR(rotation, 30 * kDegree, 1e-5f);
  // Bit 3 set: the target heading, which the turret then keeps.
  ASSERT_TRUE(SetupTurret("TURRET__03_GUN", 1u << 3, 10, 200, poses, rotation));
  EXPECT_NEAR(rotation, 190 * kDegree, 1e-5f);
  EXPECT_EQ(poses.headings[3], 200);
  ASSERT_TRUE(SetupTurret("TURRET__03", 0, 250, 0, poses, rotation));
  EXPECT_NEAR(rotation, -50 * kDegree, 1e-5f);
  EXPECT_TRUE(log.Take().empty());

  // Frames that are no turret; only a bad index warns.
  struct Case {
    const char* name;
    bool warns;
  } cases[] = {{"HULL", false}, {"TURRET__1", false}, {"TURRET__16", true}, {"TURRET__x1", true}};
  std::vector<std::string> warnings;
  for (const Case& c : cases) {
    EXPECT_FALSE(SetupTurret(c.name, ~0u, 0, 0, poses, rotation)) << c.name;
    std::vector<std::string> seen = log.Take();
    EXPECT_EQ(seen.size(), c.warns ? 1u : 0u) << c.name;
    warnings.insert(warnings.end(), seen.begin(), seen.end());
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"Invalid turret index in name: 16", "Invalid turret index in name: -1"}));

  // Sixteen turret transforms a frame, then a warning.
  TTurretPoses full;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(SetupTurret("TURRET__00", 0, 0, 0, full, rotation));
  log.Take();
  EXPECT_FALSE(SetupTurret("TURRET__00", 0, 0, 0, full, rotation));
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Attempting to set too many turrets - max is 16"}));
}

TEST(UnitPosesTest, MenMarkersTurnWithTheHeadingAndScale) {
  TManMarker slots[MAX_VISUAL_MEN];
  slots[0] = {1, {10.0f, 0.0f}, {}, {}, 0.0f};
  slots[1] = {1 | 4, {10.0f, 0.0f}, {0.0f, 4.0f}, {}, 0.0f};
  slots[2] = {0, {10.0f, 0.0f}, {}, {5.0f, 5.0f}, 0.0f};
  PlaceMenMarkers(slots, 180.0f, 90.0f, 2.0f);
  // Heading 180 turns by 90 degrees: (10, 0) becomes (0, 10), twice as far.
  EXPECT_NEAR(slots[0].position[0], 0.0f, 0.05f);
  EXPECT_NEAR(slots[0].position[1], 20.0f, 0.05f);
  EXPECT_NEAR(slots[0].rotation, 180 * kDegree, 1e-5f);
  // Pitched: the second offset turned by pitch - 90 = 0.
  EXPECT_NEAR(slots[1].position[0], 0.0f, 0.05f);
  EXPECT_NEAR(slots[1].position[1], 8.0f, 0.05f);
  // Not in use: at the centre.
  EXPECT_EQ(slots[2].position[0], 0.0f);
  EXPECT_EQ(slots[2].position[1], 0.0f);
}

TEST(UnitPosesTest, TheDialHasOneSquareAnEntryRaisedAboveTheGround) {
  TOverlayVertex vertices[REACTION_CHANCE_ENTRIES * REACTION_CHANCE_TRIANGLES * 3];
  const int32_t values[REACTION_CHANCE_ENTRIES] = {100, 37, -4, 250};
  ASSERT_EQ(BuildReactionChanceDial(100.0f, -200.0f, 7.0f, values, vertices), 48u);
  for (const TOverlayVertex& v : vertices) {
    EXPECT_EQ(v.y, 12.0f);
    // Every corner lies half a diagonal of a 24-unit square from the centre.
    float dx = v.x - 100.0f, dz = v.z + 200.0f;
    float r2 = dx * dx + dz * dz;
    EXPECT_TRUE(r2 < 0.01f || (r2 > 287.0f && r2 < 289.0f)) << r2;
  }
  // Entry 0's first fan: the centre, then its corners at 135 and 45 degrees.
  EXPECT_EQ(vertices[0].u, 0.5f);
  EXPECT_NEAR(vertices[1].x, 112.0f, 0.05f);
  EXPECT_NEAR(vertices[1].z, -212.0f, 0.05f);
  EXPECT_NEAR(vertices[2].x, 112.0f, 0.05f);
  EXPECT_NEAR(vertices[2].z, -188.0f, 0.05f);
  // Value 37 is cell (4, 3) of the 11 x 11 number grid; values are held to 0..100.
  const float cell = 1.0f / 11.0f;
  EXPECT_NEAR(vertices[12 + 2].u, 5 * cell, 1e-6f);
  EXPECT_NEAR(vertices[12 + 2].v, 3 * cell, 1e-6f);
  EXPECT_NEAR(vertices[24 + 2].u, 1 * cell, 1e-6f);
  EXPECT_NEAR(vertices[24 + 2].v, 0.0f, 1e-6f);
  EXPECT_NEAR(vertices[36 + 2].u, 2 * cell, 1e-6f);
  EXPECT_NEAR(vertices[36 + 2].v, 9 * cell, 1e-6f);
}

}  // namespace
