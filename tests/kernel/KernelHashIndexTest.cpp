/*
 * Builds indexes over blocks of fixed-size records and checks that looking up a name gives the
 * position of its record, or -1. Build and Find each take the block and its stride, so every test
 * hands both calls the same table. Expected positions are simply the order in which the names were
 * put in. Names chosen to share a hash make the comparison of text, not the hash, decide the
 * outcome.
 */
#include "kernel/containers/KernelHashIndex.h"

#include "kernel/hash/KernelHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The name must stay the first member: Build and Find get a block and a stride but no offset of
// the name within a record.
struct TNamed {
  char name[20];
  int value;
};

std::vector<TNamed> Table(std::initializer_list<const char*> names) {
  std::vector<TNamed> t;
  for (const char* n : names) {
    TNamed r{};
    std::snprintf(r.name, sizeof r.name, "%s", n);
    t.push_back(r);
  }
  return t;
}

// 'A'*101 + 'x' = 'B'*101 + 0x13 = 'C'*101 + (signed char)0xAE: one hash, three names.
const char* const kTwinA = "Ax";
// The sums are 65*101 + 120, 66*101 + 19 and 67*101 - 82, each 6685. The last holds only while
// bytes from 0x80 up count as negative.
const char* const kTwinB = "B\x13";
const char* const kTwinC = "C\xAE";

TEST(KernelHashIndexTest, NamesSharingAHashAreAllFound) {
  ASSERT_EQ(KernelStringHash(kTwinA), KernelStringHash(kTwinB));
  ASSERT_EQ(KernelStringHash(kTwinA), KernelStringHash(kTwinC));
  std::vector<TNamed> t = Table({"Rifle", kTwinA, "Mortar", kTwinC, "Tank", kTwinB});
  CKHashIndex index;
  index.Build(t.data(), sizeof(TNamed), static_cast<std::uint32_t>(t.size()));
  // The twins sit at 1, 3 and 5. A lookup that stopped at the first equal hash would give the same
  // position for all three.
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(index.Find(t[i].name, t.data(), sizeof(TNamed)), int(i)) << i;
  EXPECT_EQ(index.Find("rifle", t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(index.Find("Ay", t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(index.Find("", t.data(), sizeof(TNamed)), -1);
}

TEST(KernelHashIndexTest, SameHashDifferentTextIsNotFound) {
  std::vector<TNamed> t = Table({"Zebra", kTwinA});
  CKHashIndex index;
  index.Build(t.data(), sizeof(TNamed), 2);
  // Twin A has put this hash into the index, so only comparing the text can give -1.
  EXPECT_EQ(index.Find(kTwinB, t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(index.Find(kTwinA, t.data(), sizeof(TNamed)), 1);
}

TEST(KernelHashIndexTest, DuplicateNamesGiveTheFirstRecord) {
  std::vector<TNamed> t = Table({"Dup", "Other", "Dup"});
  CKHashIndex index;
  index.Build(t.data(), sizeof(TNamed), 3);
  EXPECT_EQ(index.Find("Dup", t.data(), sizeof(TNamed)), 0);
}

TEST(KernelHashIndexTest, UnbuiltClearedAndRebuilt) {
  std::vector<TNamed> t = Table({"One", "Two"});
  CKHashIndex index;
  EXPECT_EQ(index.Find("One", t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(index.Find(nullptr, t.data(), sizeof(TNamed)), -1);
  index.Build(t.data(), sizeof(TNamed), 2);
  // The copy needs positions of its own, as it must still answer once the original is cleared.
  CKHashIndex copy(index);
  index.Clear();
  EXPECT_EQ(index.Find("One", t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(copy.Find("Two", t.data(), sizeof(TNamed)), 1);
  // Rebuilding over fewer records forgets the others.
  copy.Build(t.data(), sizeof(TNamed), 1);
  EXPECT_EQ(copy.Find("Two", t.data(), sizeof(TNamed)), -1);
  EXPECT_EQ(copy.Find("One", t.data(), sizeof(TNamed)), 0);
  CKHashIndex moved(std::move(copy));
  EXPECT_EQ(moved.Find("One", t.data(), sizeof(TNamed)), 0);
  EXPECT_EQ(copy.Find("One", t.data(), sizeof(TNamed)), -1);
}

TEST(KernelHashIndexTest, EveryNameOfALargeTableIsFound) {
  // Names packed at a stride of 12 bytes, as in tables of short fixed names.
  const std::uint32_t n = 5000, stride = 12;
  std::vector<char> block(n * stride, '\0');
  // The longest name is N39587081, from 4999 * 7919: nine characters and a terminator, which fit
  // the stride of 12.
  for (std::uint32_t i = 0; i < n; ++i) std::snprintf(&block[i * stride], stride, "N%u", i * 7919u);
  CKHashIndex index;
  index.Build(block.data(), stride, n);
  for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(index.Find(&block[i * stride], block.data(), stride), int(i));
  EXPECT_EQ(index.Find("N1", block.data(), stride), -1);
}

}  // namespace
