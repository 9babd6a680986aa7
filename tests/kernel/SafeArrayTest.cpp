/*
 * Tests CSafeArray with an element type that counts its live instances, so a missed or doubled
 * construction or destruction shows as a wrong count. The fixture zeroes the counter before each
 * test and expects zero after it, once the arrays local to the test are gone.
 */
#include "kernel/containers/SafeArray.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts live instances so that every construction is matched by one destruction.
struct TTracked {
  static int live;
  std::string name;
  TTracked() : name("new") { ++live; }
  TTracked(const char* n) : name(n) { ++live; }
  TTracked(const TTracked& o) : name(o.name) { ++live; }
  // A moved-from object is still destroyed later, so a move has to count as a construction too.
  TTracked(TTracked&& o) noexcept : name(std::move(o.name)) { ++live; }
  // Assignment creates no instance, so the counter stays as it is.
  TTracked& operator=(const TTracked&) = default;
  ~TTracked() { --live; }
};
int TTracked::live = 0;

std::vector<std::string> Names(const CSafeArray<TTracked>& a) {
  std::vector<std::string> out;
  for (const TTracked& t : a) out.push_back(t.name);
  return out;
}

class SafeArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { TTracked::live = 0; }
  void TearDown() override { EXPECT_EQ(TTracked::live, 0); }
};

TEST_F(SafeArrayTest, OnlyElementsInsideTheCountAreConstructed) {
  // Capacity 4, step 2: the fifth add grows the block to 6, and addNew fills the last place, index
  // 5.
  CSafeArray<TTracked> a(4, 2);
  EXPECT_EQ(TTracked::live, 0);
  EXPECT_EQ(a.mArrayCapacity, 4u);
  for (const char* n : {"a", "b", "c", "d", "e"}) a.add(n);
  EXPECT_EQ(a.mArrayCapacity, 6u);
  EXPECT_EQ(a.addNew(), 5u);
  EXPECT_EQ(TTracked::live, 6);
  EXPECT_EQ(Names(a), (std::vector<std::string>{"a", "b", "c", "d", "e", "new"}));
  a.clear();
  EXPECT_EQ(TTracked::live, 0);
  // Clearing destroys the elements but keeps the block for reuse.
  EXPECT_EQ(a.mArrayCapacity, 6u);
}

TEST_F(SafeArrayTest, ZeroStepIsFatal) {
  EXPECT_FATAL(CSafeArray<TTracked>(0, 0), "stepSize>0");
}

TEST_F(SafeArrayTest, AddOfOwnElementWhileGrowing) {
  // With room for one, the second add must grow while its argument still lies in the old block;
  // releasing that block before the copy would read freed memory.
  CSafeArray<TTracked> a(1, 1);
  a.add("a long enough name to live on the heap");
  a.add(a.mArray[0]);
  ASSERT_EQ(a.mArrayCount, 2u);
  EXPECT_EQ(a.mArray[1].name, a.mArray[0].name);
}

TEST_F(SafeArrayTest, AssignShrinksAndGrowsTheCount) {
  CSafeArray<TTracked> three, five;
  for (const char* n : {"x", "y", "z"}) three.add(n);
  for (const char* n : {"1", "2", "3", "4", "5"}) five.add(n);

  CSafeArray<TTracked> target(five);
  EXPECT_EQ(target.mArrayCapacity, 5u);
  target = three;
  EXPECT_EQ(Names(target), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(TTracked::live, 3 + 5 + 3);

  CSafeArray<TTracked> small(4, 32);
  for (const char* n : {"p", "q", "r"}) small.add(n);
  small = five;
  // Assignment sizes the block to the source's count, 5, rather than adding the step of 32 to the
  // old 4.
  EXPECT_EQ(small.mArrayCapacity, 5u);
  EXPECT_EQ(Names(small), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  // Assigned to itself (through a reference, which compilers do not warn of), it keeps its items.
  const CSafeArray<TTracked>& same = small;
  small = same;
  EXPECT_EQ(small.mArrayCount, 5u);
}

TEST_F(SafeArrayTest, ReserveKeepsBlockOfSameSize) {
  CSafeArray<TTracked> a(3, 1);
  a.add("k");
  TTracked* block = a.mArray;
  a.reserve(3);
  EXPECT_EQ(a.mArray, block);
  // Reserving empties the array even when the block is kept, so it is no way to grow with
  // contents.
  EXPECT_EQ(a.mArrayCount, 0u);
  a.reserve(8);
  EXPECT_EQ(a.mArrayCapacity, 8u);
}

}  // namespace
