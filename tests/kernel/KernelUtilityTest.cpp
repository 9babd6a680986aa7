// The small shared services: rectangles, the shared random generator, gamepad controls, SHA-1,
// the language code.
#include "kernel/GamepadState.h"
#include "kernel/text/KernelLanguage.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/maths/KernelRect.h"
#include "kernel/hash/KernelSha1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(KernelRectTest, UnionTreatsFlatRectanglesAsEmpty) {
  struct Case { KernelRect a, b, out; };
  // A rectangle without width or height adds nothing to the union, and two such give all zeros.
  // Otherwise the lower left/top and higher right/bottom win: {1,2,3,4} with {-5,3,2,10} gives
  // {-5,2,3,10}.
  const std::vector<Case> cases = {
      {{0, 0, 0, 5}, {3, 3, 3, 9}, {0, 0, 0, 0}},
      {{0, 0, 0, 5}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {7, 7, 9, 7}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {-5, 3, 2, 10}, {-5, 2, 3, 10}},
  };
  for (const Case& c : cases) {
    // Filled with 99 so that an output left unwritten shows up.
    KernelRect out{99, 99, 99, 99};
    KernelUnionRect(out, c.a, c.b);
    EXPECT_EQ(out, c.out);
  }
  // What two share; nothing shared is empty at the corner the overlap would start from.
  const std::vector<Case> overlaps = {
      {{0, 0, 10, 10}, {5, -5, 20, 6}, {5, 0, 10, 6}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {10, 2, 20, 4}, {10, 2, 10, 2}},
      {{0, 0, 10, 10}, {2, 20, 4, 30}, {2, 20, 2, 20}},
  };
  // For {10,2,20,4} the overlap would start at x 10 and also end at 10, so it collapses to the
  // corner {10,2,10,2}.
  for (const Case& c : overlaps) EXPECT_EQ(KernelIntersectRect(c.a, c.b), c.out);
  KernelRect ordered;
  // Each axis is sorted by itself: x 5 and -3 become -3 and 5, while y is already in order.
  OrderRect(5, -1, -3, 7, ordered);
  EXPECT_EQ(ordered, (KernelRect{-3, -1, 5, 7}));
}

TEST(KernelRandomTest, SequenceFromSeedZero) {
  SetRandomSeed(0);
  // The seed moves first and the number is then taken from its upper bits: 2531011 shifted right
  // by 16 is 38.
  EXPECT_EQ(RandomNumber(), 38);
  EXPECT_EQ(RandomSeed(), 2531011u);
  std::vector<int32_t> next;
  for (int i = 0; i < 4; ++i) next.push_back(RandomNumber());
  EXPECT_EQ(next, (std::vector<int32_t>{7719, 21238, 2437, 8855}));
  SetRandomSeed(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = RandomNumber();
    ASSERT_TRUE(v >= 0 && v <= 32767);
  }
}

TEST(GamepadStateTest, ControlNamesAndActivePads) {
  // Case is ignored but the whole name must match, so "ButtonAX" gives -1 although it begins with
  // a known name.
  EXPECT_EQ(GamepadControlFromName("buttona"), 10);
  EXPECT_EQ(GamepadControlFromName("DPadUp"), 0);
  EXPECT_EQ(GamepadControlFromName("RIGHTTHUMBDOWNBUTTON"), 23);
  EXPECT_EQ(GamepadControlFromName("Select"), -1);
  EXPECT_EQ(GamepadControlFromName("ButtonAX"), -1);

  CGamepadState state;
  EXPECT_FALSE(state.AnyPadActive());
  state.mPads[3].active = true;
  EXPECT_TRUE(state.AnyPadActive());
  EXPECT_FALSE(gGamepadState.AnyPadActive());
}

std::string Sha1Hex(const std::string& bytes) {
  uint8_t digest[KERNEL_SHA1_SIZE];
  KernelSHA1(bytes.data(), static_cast<uint32_t>(bytes.size()), digest);
  std::string hex;
  // Two digits and the terminator. The %02x keeps a leading zero; without it a byte of 0x0A would
  // shorten the text.
  char two[3];
  for (uint8_t b : digest) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

TEST(KernelSha1Test, StandardVectors) {
  EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // 56 bytes: the length no longer fits in the last block.
  EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million bytes is exactly 15625 blocks of 64, so the padding needs a block of its own.
  EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

const char* German() { return "GER"; }
const char* Nothing() { return nullptr; }

TEST(KernelLanguageTest, CodeComesFromTheInstalledProvider) {
  // The provider is global state. This holds only while none is installed, which is why the test
  // ends by setting it back to null. A provider that returns null reads as the empty code.
  EXPECT_STREQ(GetLanguageCode(), "");
  KernelSetLanguageCodeProvider(&German);
  EXPECT_STREQ(GetLanguageCode(), "GER");
  KernelSetLanguageCodeProvider(&Nothing);
  EXPECT_STREQ(GetLanguageCode(), "");
  KernelSetLanguageCodeProvider(nullptr);
  EXPECT_STREQ(GetLanguageCode(), "");
}

}  // namespace
