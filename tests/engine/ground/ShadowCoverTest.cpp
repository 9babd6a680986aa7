// Which tiles the receiver pass may leave out: a shape is left out only when no texel its
// lookups read (one texel past its own box, for the linear filter) can hold a caster.
#include "engine/ground/ShadowCover.h"

#include "engine/maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kTexel = 1.0f / 1024.0f;
constexpr float kCell = 1.0f / CMShadowCover::CELLS;

// The identity takes a point (u, v, 0) to texture coordinates (u, v) with q = 1.
std::vector<float> Box(float u0, float v0, float u1, float v1) {
  return {u0, v0, 0.0f, u1, v0, 0.0f, u1, v1, 0.0f, u0, v1, 0.0f};
}

bool Touches(const CMShadowCover& cover, const std::vector<float>& points) {
  return cover.Touches(CMMatrix(), points.data(), 3 * sizeof(float), points.size() / 3);
}

void Mark(CMShadowCover& cover, const std::vector<float>& points) {
  cover.Mark(CMMatrix(), points.data(), 3 * sizeof(float), points.size() / 3);
}

TEST(ShadowCover, AShapeIsLeftOutOnlyBeyondTheMarginOfEveryCaster) {
  CMShadowCover cover;
  cover.SetMargin(2.0f * kTexel);
  EXPECT_TRUE(cover.Empty());
  EXPECT_FALSE(Touches(cover, Box(0.0f, 0.0f, 1.0f, 1.0f))) << "nothing marked";

  // A caster over 0.30..0.40, and one against the right edge.
  Mark(cover, Box(0.30f, 0.30f, 0.40f, 0.40f));
  Mark(cover, Box(0.995f, 0.70f, 1.0f, 0.72f));
  EXPECT_FALSE(cover.Empty());
  const float right = 0.40f + 2.0f * kTexel;  // the first caster's box grown by the margin
  const float nextCell = std::ceil(right / kCell) * kCell;                 // the first cell past it
  const float leftCell = std::floor((0.30f - 2.0f * kTexel) / kCell) * kCell;  // its first cell
  struct Case {
    const char* what;
    std::vector<float> shape;
    bool touches;
  } cases[] = {
      {"over the caster", Box(0.35f, 0.35f, 0.36f, 0.36f), true},
      {"around it", Box(0.2f, 0.2f, 0.5f, 0.5f), true},
      {"one texel past its edge: the filter reads it", Box(0.40f + kTexel, 0.35f, 0.45f, 0.36f), true},
      {"past the margin, in the margin's cell", Box(right + kTexel, 0.35f, nextCell - kTexel, 0.36f), true},
      {"in the next cell", Box(nextCell + kTexel, 0.35f, 0.45f, 0.36f), false},
      {"a cell below it", Box(0.35f, nextCell + kTexel, 0.36f, 0.45f), false},
      {"left of it, in the margin's cell", Box(0.20f, 0.35f, leftCell + kTexel, 0.36f), true},
      {"left of it, past the margin's cell", Box(0.20f, 0.35f, leftCell - kTexel, 0.36f), false},
      {"beyond the right edge: the clamp reads the edge's texels", Box(1.1f, 0.705f, 1.2f, 0.71f), true},
      {"beyond the left edge", Box(-0.2f, 0.705f, -0.1f, 0.71f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Touches(cover, c.shape), c.touches) << c.what;

  // A point behind the eye may look up anywhere.
  std::vector<float> behind = Box(0.8f, 0.1f, 0.9f, 0.2f);
  behind.insert(behind.end(), {0.85f, 0.15f, 0.0f});
  CMMatrix toTexture;  // q = 1 - y: the last point (y = 2) lies behind the eye
  toTexture.m[1][3] = -1.0f;
  behind[behind.size() - 2] = 2.0f;
  EXPECT_TRUE(cover.Touches(toTexture, behind.data(), 3 * sizeof(float), behind.size() / 3));

  cover.MarkAll();
  EXPECT_TRUE(Touches(cover, Box(0.8f, 0.1f, 0.9f, 0.2f))) << "everything marked";
}

TEST(ShadowCover, WithoutATextureSizeACasterKeepsACellOfMargin) {
  CMShadowCover cover;
  Mark(cover, Box(0.30f, 0.30f, 0.40f, 0.40f));
  const float lastCell = std::floor((0.40f + kCell) / kCell) * kCell;
  EXPECT_TRUE(Touches(cover, Box(lastCell + kTexel, 0.35f, 0.45f, 0.36f)));
  EXPECT_FALSE(Touches(cover, Box(lastCell + kCell + kTexel, 0.35f, 0.45f, 0.36f)));
}

// A caster's own cells, as the partial redraw of the texture takes them: what Mark marks,
// grown together, met or not by another box, and counted.
TEST(ShadowCover, ACastersCellsAreTheBoxItMarks) {
  CMShadowCover cover;
  const std::vector<float> points = Box(0.30f, 0.30f, 0.40f, 0.40f);
  const CMShadowCover::TCellBox box = cover.Mark(CMMatrix(), points.data(), 3 * sizeof(float), 4);
  EXPECT_FALSE(box.Empty());
  EXPECT_EQ(cover.Count(), static_cast<std::uint32_t>((box.u1 - box.u0 + 1) * (box.v1 - box.v0 + 1)));
  CMShadowCover again;
  again.Mark(box);
  EXPECT_EQ(again.Count(), cover.Count());

  const auto cells = [](std::int32_t u0, std::int32_t v0, std::int32_t u1, std::int32_t v1) {
    CMShadowCover::TCellBox b;
    b.u0 = u0, b.v0 = v0, b.u1 = u1, b.v1 = v1;
    return b;
  };
  CMShadowCover::TCellBox all;
  all.all = true;
  const CMShadowCover::TCellBox none;
  const struct {
    const char* what;
    CMShadowCover::TCellBox a, b;
    bool meet;
  } cases[] = {
      {"overlapping", cells(0, 0, 4, 4), cells(4, 4, 6, 6), true},
      {"side by side", cells(0, 0, 4, 4), cells(5, 0, 6, 4), false},
      {"one above the other", cells(0, 0, 4, 4), cells(0, 5, 4, 6), false},
      {"the whole texture", all, cells(9, 9, 9, 9), true},
      {"nothing", none, all, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Meets(c.b), c.meet) << c.what;
    EXPECT_EQ(c.b.Meets(c.a), c.meet) << c.what;
  }

  CMShadowCover::TCellBox grown = none;
  grown.Add(cells(2, 3, 4, 5));
  grown.Add(none);
  grown.Add(cells(6, 1, 7, 2));
  EXPECT_EQ(grown.u0, 2);
  EXPECT_EQ(grown.v0, 1);
  EXPECT_EQ(grown.u1, 7);
  EXPECT_EQ(grown.v1, 5);
  grown.Add(all);
  EXPECT_TRUE(grown.all);
  EXPECT_TRUE(CMShadowCover::TCellBox(all).Meets(grown));

  CMShadowCover whole;
  whole.Mark(all);
  EXPECT_EQ(whole.Count(), CMShadowCover::CELLS * CMShadowCover::CELLS);
}

}  // namespace
