/*
 * Pins HashRandom and TickRandom to fixed results, so a change to either formula shows at once.
 */
#include "world/combat/HashRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(HashRandom, KnownValuesAndStateless) {
  struct Case { uint32_t x, y, n, expected; };
  const Case cases[] = {{0, 0, 1000, 256}, {1, 0, 1000, 439}, {5, 7, 1000, 317}, {5, 7, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(HashRandom(c.x, c.y, c.n), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(HashRandom(c.x, c.y, c.n), c.expected) << "second call";
  }
  // Large coordinates wrap in 32 bits and stay in range.
  EXPECT_LT(HashRandom(0xFFFFFFFFu, 0xFFFFFFFFu, 7), 7u);
}

TEST(HashRandom, TickRandomIsOneGeneratorStepOfTheTick) {
  EXPECT_EQ(TickRandom(0), 38u);
  // 2531011 is the seed one step after 0, so this is the second draw of that sequence.
  EXPECT_EQ(TickRandom(2531011u), 7719u);
}

}  // namespace
