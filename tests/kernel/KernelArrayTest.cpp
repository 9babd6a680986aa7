/*
 * Checks the growable array the kernel code uses: how its block grows, how elements leave it, and
 * what copying and moving do. The tests read the count, capacity and block pointer directly, so
 * the exact allocation sizes are part of what is fixed here. Misuse is expected to raise a fatal
 * report whose text is the failed condition.
 */
#include "kernel/containers/KernelArray.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies through begin() and end(), which stop at the count and not at the capacity, so a
// comparison also shows that no spare slot leaks into a walk.
template <typename T>
std::vector<T> Items(const CKArray<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

TEST(KernelArrayTest, GrowsLinearlyByStep) {
  CKArray<int> a;
  EXPECT_EQ(a.mArray, nullptr);
  EXPECT_EQ(a.mArrayCapacity, 0u);
  EXPECT_EQ(a.stepSize, 32u);
  EXPECT_EQ(a.add(7), 0u);
  EXPECT_EQ(a.mArrayCapacity, 32u);

  // The first argument reserves 10 slots at once and the second is the step. The eleventh add
  // finds the block full and grows it by 5, to 15, not to double.
  CKArray<int> b(10, 5);
  ASSERT_NE(b.mArray, nullptr);
  for (int i = 0; i < 10; ++i) b.add(i);
  EXPECT_EQ(b.mArrayCapacity, 10u);
  EXPECT_EQ(b.add(10), 10u);
  EXPECT_EQ(b.mArrayCapacity, 15u);
  EXPECT_EQ(b.mArrayCount, 11u);
  EXPECT_EQ(Items(b), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(KernelArrayTest, ZeroStepIsFatal) {
  EXPECT_FATAL(CKArray<int>(0, 0), "stepSize>0");
}

TEST(KernelArrayTest, RemoveKeepsOrderAndChecksIndex) {
  CKArray<int> none;
  // Nothing has been allocated yet, and the report names the block, so the null check has to come
  // before the index check.
  EXPECT_FATAL(none.remove(0), "mArray");

  CKArray<int> a(0, 4);
  for (int v : {1, 2, 3, 4, 5}) a.add(v);
  a.remove(1);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4, 5}));
  // Index 3 is the last of four elements, so nothing has to move down. The capacity below stays at
  // 8, two steps of 4, since removal gives no memory back.
  a.remove(3);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(a.mArrayCapacity, 8u);
  try {
    a.remove(3);
    ADD_FAILURE() << "no fatal report";
  } catch (const KernelFatalException& e) {
    EXPECT_STREQ(e.what(), "index < mArrayCount");
    EXPECT_EQ(e.sourceFile, "kernelarray");
    // The reported file name and line number are compared exactly, so a change to what remove()
    // reports must be matched here.
    EXPECT_EQ(e.sourceLine, 215);
  }
  EXPECT_EQ(a.mArrayCount, 3u);
}

TEST(KernelArrayTest, RemoveValueTakesFirstMatchOnly) {
  CKArray<int> a;
  for (int v : {4, 9, 4, 2}) a.add(v);
  // A value that is not present leaves the array as it was and raises no report.
  a.removeValue(7);
  EXPECT_EQ(Items(a), (std::vector<int>{4, 9, 4, 2}));
  a.removeValue(4);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 4, 2}));
}

// Adding an element of the array itself when the array is full: the block moves, so the
// element must be copied first (the sanitizer build catches a read of the freed block).
TEST(KernelArrayTest, AddOfOwnElementWhileGrowing) {
  CKArray<int> plain(2, 1);
  plain.add(11);
  plain.add(22);
  EXPECT_EQ(plain.add(plain.mArray[0]), 2u);
  EXPECT_EQ(Items(plain), (std::vector<int>{11, 22, 11}));

  CKArray<std::string> text(1, 1);
  text.add(std::string(40, 'q'));
  text.add(text.mArray[0]);
  // With a step of 1 the block is full again at this third add, so the moved overload also has to
  // take its element before the old block goes.
  text.add(std::move(text.mArray[1]));
  ASSERT_EQ(text.mArrayCount, 3u);
  EXPECT_EQ(text.mArray[0], std::string(40, 'q'));
  EXPECT_EQ(text.mArray[2], std::string(40, 'q'));
}

TEST(KernelArrayTest, ClassElementsSurviveGrowthAndRemoval) {
  CKArray<std::string> a(0, 2);
  for (const char* s : {"alpha", "bravo", "charlie", "delta", "echo"}) a.add(s);
  a.remove(0);
  EXPECT_EQ(Items(a), (std::vector<std::string>{"bravo", "charlie", "delta", "echo"}));
  // Slots past the count hold constructed elements.
  EXPECT_EQ(a.mArrayCapacity, 6u);
  EXPECT_TRUE(a.mArray[5].empty());
}

TEST(KernelArrayTest, AddEmptyAndReset) {
  CKArray<int> a(0, 3);
  std::uint32_t i = a.addEmpty();
  a.mArray[i] = 5;
  EXPECT_EQ(i, 0u);
  EXPECT_EQ(a.mArrayCount, 1u);
  EXPECT_EQ(a.mArrayCapacity, 3u);
  // reset() drops the elements and allocates exactly the size asked for, here 7, which need not be
  // a multiple of the step. A size of 0 leaves no block, yet the next add starts again at index 0.
  a.reset(7);
  EXPECT_EQ(a.mArrayCount, 0u);
  EXPECT_EQ(a.mArrayCapacity, 7u);
  a.reset(0);
  EXPECT_EQ(a.mArray, nullptr);
  EXPECT_EQ(a.add(1), 0u);
}

TEST(KernelArrayTest, CopiesAreDeepAndMovesEmptyTheSource) {
  CKArray<std::string> a(0, 4);
  a.add("one");
  a.add("two");
  CKArray<std::string> b(a);
  // Only the copy is changed, so the original still reading "one" shows that the two share no
  // block.
  b.mArray[0] = "changed";
  EXPECT_EQ(a.mArray[0], "one");
  a = b;
  EXPECT_EQ(Items(a), (std::vector<std::string>{"changed", "two"}));
  CKArray<std::string> c(std::move(a));
  EXPECT_EQ(a.mArrayCount, 0u);
  EXPECT_EQ(a.mArray, nullptr);
  EXPECT_EQ(c.mArrayCount, 2u);
}

TEST(KernelArrayTest, OversizedBlockIsRefused) {
  // 5000 elements of 1 MiB come to 5,242,880,000 bytes, more than a 32-bit size can hold.
  struct TBig { char bytes[1 << 20]; };
  EXPECT_FATAL(CKArray<TBig>(5000, 1), "Array too large");
}

#if defined(SALIENT_CHECKED)
TEST(KernelArrayTest, CheckedBuildsCatchIndexPastCount) {
  CKArray<int> a(4, 4);
  // One element is stored in four slots: index 1 is inside the block but past the count, and that
  // must already be fatal.
  a.add(1);
  EXPECT_EQ(a[0], 1);
  EXPECT_FATAL(a[1], "index < mArrayCount");
}
#endif

}  // namespace
