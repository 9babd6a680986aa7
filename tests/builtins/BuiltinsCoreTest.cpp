/*
 * Checks the built-ins that need no battle: arithmetic, the shared random generator, the four work
 * arrays of 256 entries, sorting and the reading of numbers from text. Some tests call a built-in
 * directly; others compile a script against the same handler and run its functions, so both ways
 * reach the same work arrays. Reading Warnings also empties it, and its lines come in the order of
 * the calls, which lets one list check a whole table of cases.
 */
#include "BuiltinsTestSupport.h"

#include "builtins/BuiltinText.h"
#include "kernel/maths/KernelRandom.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using builtinstest::BuiltinsTest;
using builtinstest::Lines;

// Fills work array 0 with i * N and array 3 with i + N.
const std::string kFillArrays = R"(
FUNCTION Fill(N)
{
  INT i
  FOR (i = 0; i < 256; i++)
  {
    SetArray(i, i * N)
    SetArray(i, i + N, 3)
  }
  RETURN 0
}
)";

// Finds the function's index by name and calls it with the arguments in order. The index is not
// checked here, so the name must be one the script defines.
int32_t RunFunction(CScriptInstance& script, const char* name, std::vector<int32_t> args) {
  int32_t params = 0;
  const int32_t index = script.FindFunction(name, params);
  return script.CallFunction(index, args.data(), static_cast<int32_t>(args.size()));
}

TEST_F(BuiltinsTest, ArithmeticWorksOnAll32Bits) {
  // Not flips all the bits, so 0 becomes -1. The SinScale results fit a quarter sine wave from 0
  // to 100 with the fraction dropped: 50 is sin 45 degrees, 70.7, giving 70. A value out of range
  // warns and comes back unchanged.
  struct Case {
    const char* name;
    std::initializer_list<int32_t> args;
    int32_t result;
  } cases[] = {
      {"Min", {-1, 1}, -1},          {"Min", {INT_MIN, INT_MAX}, INT_MIN}, {"Max", {-1, 1}, 1},
      {"Max", {INT_MIN, INT_MAX}, INT_MAX}, {"Not", {0}, -1},              {"Not", {-1}, 0},
      {"Not", {INT_MIN}, INT_MAX},   {"SinScale", {0}, 0},                {"SinScale", {1}, 1},
      {"SinScale", {50}, 70},        {"SinScale", {100}, 100},            {"SinScale", {-1}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
  EXPECT_EQ(Warnings(), Lines{"SinScale Invalid value: -1 (must be [0,100])"});
}

TEST_F(BuiltinsTest, FXRandUsesTheSharedGeneratorOverAnyRange) {
  SetRandomSeed(12345);
  // A private copy of the seed is stepped alongside the shared one, so equal seeds prove how many
  // draws the built-in made.
  uint32_t seed = 12345;
  int32_t draw = static_cast<int32_t>(RandomStep(seed));
  // Both ends belong to the range: 10 to 19 is ten values, hence the remainder by 10.
  EXPECT_EQ(Call("FXRand", {10, 19}), 10 + draw % 10);
  EXPECT_EQ(RandomSeed(), seed);
  // An empty or reversed range gives its minimum and still draws once.
  EXPECT_EQ(Call("FXRand", {5, 5}), 5);
  EXPECT_EQ(Call("FXRand", {7, 3}), 7);
  // One step for each of the two calls above, which draw even though their result is fixed.
  RandomStep(seed);
  RandomStep(seed);
  EXPECT_EQ(RandomSeed(), seed);
  // The widest ranges wrap in 32 bits rather than overflowing; negative bounds work.
  for (int i = 0; i < 50; ++i) {
    int32_t wide = Call("FXRand", {INT_MIN, INT_MAX});
    EXPECT_GE(wide, INT_MIN);
    // The bound leaves room for a draw of 0 to 32767 on top of the minimum.
    EXPECT_LT(wide, INT_MIN + 32768);
    int32_t negative = Call("FXRand", {-20, -10});
    EXPECT_GE(negative, -20);
    EXPECT_LE(negative, -10);
  }
}

TEST_F(BuiltinsTest, WorkArraysCheckTheArrayThenTheIndex) {
  // The array number comes last and is 0 when left out, so this fills array 0 with 7 and the next
  // call fills array 3 with -3.
  Call("ClearArray", {7});
  Call("ClearArray", {-3, 3});
  EXPECT_EQ(Call("GetArray", {255}), 7);
  EXPECT_EQ(Call("GetArray", {0, 3}), -3);
  EXPECT_EQ(Call("SetArray", {10, 99, 2}), 0);
  EXPECT_EQ(Call("GetArray", {10, 2}), 99);
  EXPECT_EQ(Call("GetArray", {10}), 7);
  EXPECT_TRUE(Warnings().empty());

  EXPECT_EQ(Call("GetArray", {256}), 0);
  EXPECT_EQ(Call("GetArray", {0, 4}), 0);
  // Array and index are both bad here, but only the array is warned about, which shows that it is
  // checked first.
  EXPECT_EQ(Call("GetArray", {-1, -1}), 0);
  Call("SetArray", {-1, 5});
  Call("ClearArray", {1, 4});
  EXPECT_EQ(Warnings(), (Lines{"GetArray Invalid array index: 256", "GetArray Invalid array: 4", "GetArray Invalid array: -1",
                               "SetArray Invalid array index: -1", "ClearArray Invalid array: 4"}));
  // The refused SetArray and ClearArray calls must leave array 0 as it was.
  EXPECT_EQ(Call("GetArray", {0}), 7);
}

// A script reads and writes entries in range itself, without the call; the same calls out of
// range still reach the built-in, which warns and gives 0, in every place a call can stand.
TEST_F(BuiltinsTest, ScriptArrayAccessMatchesTheBuiltInsInAndOutOfRange) {
  // The functions put the array calls in different places: returned, assigned, compared, nested,
  // used in a sum and standing alone with the result dropped. Some name the array by a parameter,
  // others by a constant.
  const std::string text = kFillArrays + R"(
FUNCTION Read(I, A)
{
  RETURN GetArray(I, A)
}
FUNCTION ReadFirst(I)
{
  INT v
  v = GetArray(I)
  RETURN v
}
FUNCTION Write(I, V, A)
{
  INT r
  r = SetArray(I, V, A)
  RETURN r
}
FUNCTION Below(I, V)
{
  IF (GetArray(I) < V)
  {
    RETURN 1
  }
  RETURN 0
}
FUNCTION Nested(I)
{
  RETURN GetArray(GetArray(I) % 256, 3) + GetArray(I + 1) * 2
}
FUNCTION ReadNamed(I)
{
  INT v
  INT w
  v = GetArray(I, 3)
  w = GetArray(I, 4)
  GetArray(I)
  RETURN v + w
}
FUNCTION WriteNamed(I, V)
{
  SetArray(I, V, 2)
  SetArray(I, V, 4)
  RETURN GetArray(I, 2) + (GetArray(I) * 0)
}
)";
  CCScript compiled("ARRAYS.BSF", text.c_str(), &Handler(), nullptr);
  CScriptInstance script(&compiled, 1);
  auto run = [&](const char* name, std::vector<int32_t> args) { return RunFunction(script, name, std::move(args)); };
  run("Fill", {2});
  // Looks straight into the handler's storage, so these checks do not depend on GetArray.
  int32_t(&a)[4][256] = handler_->mWorkArrays;
  EXPECT_EQ(a[0][255], 510);
  EXPECT_EQ(a[3][255], 257);
  EXPECT_EQ(a[1][7], 0);
  // The rows run in order and build on each other: Write puts -9 into array 1 before Read fetches
  // it. Nested(3) reads 6 from array 0, takes entry 6 of array 3, which is 8, and adds twice entry
  // 4, 16, to give 24. Nested(255) takes 510 % 256 = 254, finds 256 there and adds 0 for the
  // refused index 256.
  struct Case {
    const char* name;
    std::vector<int32_t> args;
    int32_t result;
  } cases[] = {
      {"Read", {10, 0}, 20},      {"Read", {10, 3}, 12},       {"ReadFirst", {255}, 510}, {"Write", {5, -9, 1}, 0},
      {"Read", {5, 1}, -9},       {"Below", {4, 9}, 1},        {"Below", {4, 8}, 0},      {"Nested", {3}, 24},
      {"Read", {256, 0}, 0},      {"Read", {0, 4}, 0},         {"Read", {-1, 0}, 0},      {"ReadFirst", {-5}, 0},
      {"Write", {256, 1, 0}, 0},  {"Write", {0, 1, -1}, 0},    {"Below", {300, 1}, 1},    {"Nested", {255}, 256},
      {"ReadNamed", {9}, 11},     {"WriteNamed", {6, 44}, 44}, {"ReadNamed", {-2}, 0},    {"WriteNamed", {256, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.name, c.args), c.result) << c.name << " " << c.args[0];
  EXPECT_EQ(Warnings(), (Lines{"GetArray Invalid array index: 256", "GetArray Invalid array: 4",
                               "GetArray Invalid array index: -1", "GetArray Invalid array index: -5",
                               "SetArray Invalid array index: 256", "SetArray Invalid array: -1",
                               "GetArray Invalid array index: 300", "GetArray Invalid array index: 256",
                               // An array named by a constant is checked as any other.
                               "GetArray Invalid array: 4", "SetArray Invalid array: 4", "GetArray Invalid array index: -2",
                               "GetArray Invalid array: 4", "GetArray Invalid array index: -2", "SetArray Invalid array index: 256",
                               "SetArray Invalid array: 4", "GetArray Invalid array index: 256",
                               "GetArray Invalid array index: 256"}));
  EXPECT_EQ(a[2][6], 44);
  // The refused writes to index 256 and to array -1 must not land on entry 0, which Fill left at
  // 0.
  EXPECT_EQ(a[0][0], 0);
}

// Indexes and values worked out in the call (GetArray(I + 1), SetArray(I, GetArray(I + 1))) are
// read and written in place as plain ones are; out of range the built-in gets them as they
// came out, and an index with a call in it is worked out once either way.
TEST_F(BuiltinsTest, ArrayIndexesWorkedOutInTheCallAreEvaluatedOnceInAndOutOfRange) {
  // Count uses entry 200 of array 1, which Fill does not touch, to count its own runs. Swap
  // exchanges two neighbours if the first is smaller, then writes to array 3 at an index worked
  // out by a call.
  const std::string text = kFillArrays + R"(
FUNCTION Count(I)
{
  SetArray(200, GetArray(200, 1) + 1, 1)
  RETURN I
}
FUNCTION Shifted(I)
{
  RETURN GetArray(I + 1) - GetArray(I - 1, 3)
}
FUNCTION Once(I)
{
  RETURN GetArray(Count(I))
}
FUNCTION Swap(I)
{
  INT keep
  keep = GetArray(I)
  IF (GetArray(I) < GetArray(I + 1))
  {
    SetArray(I, GetArray(I + 1))
    SetArray(I + 1, keep)
  }
  SetArray(Count(I) + 2, keep * 2, 3)
  RETURN GetArray(I)
}
)";
  CCScript compiled("INDEXES.BSF", text.c_str(), &Handler(), nullptr);
  CScriptInstance script(&compiled, 1);
  auto run = [&](const char* name, std::vector<int32_t> args) { return RunFunction(script, name, std::move(args)); };
  run("Fill", {2});
  int32_t(&a)[4][256] = handler_->mWorkArrays;
  // Shifted(10) is 22 - 11 = 11. Shifted(255) reads 0 past the end and subtracts 256. Swap(20)
  // finds 40 before 42 and exchanges them, so it returns 42; Swap(255) compares 510 with 0,
  // exchanges nothing and has its write to 257 refused.
  const struct {
    const char* name;
    int32_t arg;
    int32_t result;
  } cases[] = {
      {"Shifted", 10, 11}, {"Shifted", 255, -256}, {"Shifted", 0, 2}, {"Once", 7, 14},
      {"Once", 300, 0},    {"Swap", 20, 42},       {"Swap", 255, 510},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, {c.arg}), c.result) << c.name << " " << c.arg;
  // Two runs of Once and two of Swap make 4, the calls with a refused index included.
  EXPECT_EQ(a[1][200], 4);  // Count ran once a call
  EXPECT_EQ(a[0][21], 40);
  EXPECT_EQ(a[3][22], 80);
  EXPECT_EQ(Warnings(), (Lines{"GetArray Invalid array index: 256", "GetArray Invalid array index: -1",
                               "GetArray Invalid array index: 300", "GetArray Invalid array index: 256",
                               "SetArray Invalid array index: 257"}));
}

TEST_F(BuiltinsTest, SortArrayIsStableAndMovesTheOtherArraysAlong) {
  int32_t(&a)[4][256] = handler_->mWorkArrays;
  auto set = [&](int array, std::initializer_list<int32_t> values) {
    int i = 0;
    for (int32_t v : values) a[array][i++] = v;
  };
  set(1, {5, 1, 5, 99});
  set(2, {10, 20, 30, 40});
  // The arguments are the count, the key array and then the arrays that follow it. Only three
  // entries are sorted, so 99 and 40 stay put, and the two keys of 5 keep 10 ahead of 30.
  Call("SortArray", {3, 1, 2});
  EXPECT_EQ((std::vector<int32_t>(a[1], a[1] + 4)), (std::vector<int32_t>{1, 5, 5, 99}));
  EXPECT_EQ((std::vector<int32_t>(a[2], a[2] + 4)), (std::vector<int32_t>{20, 10, 30, 40}));

  // Up to three arrays follow the key; a bad one is warned about and left alone.
  set(0, {3, -2, 3, -2, 0});
  set(1, {1, 2, 3, 4, 5});
  set(2, {6, 7, 8, 9, 10});
  set(3, {11, 12, 13, 14, 15});
  // The old positions end up in the order 1, 3, 4, 0, 2, and arrays 1 and 3 are rearranged to
  // match. The bad array 7 does not stop array 3 after it from following, and array 2 is not
  // named, so it keeps its order.
  Call("SortArray", {5, 0, 1, 7, 3});
  EXPECT_EQ((std::vector<int32_t>(a[0], a[0] + 5)), (std::vector<int32_t>{-2, -2, 0, 3, 3}));
  EXPECT_EQ((std::vector<int32_t>(a[1], a[1] + 5)), (std::vector<int32_t>{2, 4, 5, 1, 3}));
  EXPECT_EQ((std::vector<int32_t>(a[2], a[2] + 5)), (std::vector<int32_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ((std::vector<int32_t>(a[3], a[3] + 5)), (std::vector<int32_t>{12, 14, 15, 11, 13}));
  EXPECT_EQ(Warnings(), Lines{"SortArray Invalid array used: 7"});

  // A full reverse order needs every pass; entries from count on stay as they were.
  for (int i = 0; i < 256; ++i) a[0][i] = 1000 - i;
  Call("SortArray", {255, 0});
  for (int i = 0; i < 255; ++i) EXPECT_EQ(a[0][i], 746 + i);
  // 745 is smaller than all the sorted values and would have moved to the front had the sort
  // reached it.
  EXPECT_EQ(a[0][255], 745);

  // 256 is refused; 0 sorts nothing.
  a[0][0] = 9;
  a[0][1] = 8;
  // 255 is the largest count accepted, although an array holds 256 entries. With 9 ahead of 8, a
  // sort that ran anyway would show in entry 0.
  Call("SortArray", {256, 0});
  Call("SortArray", {0, 0});
  Call("SortArray", {-1, 0});
  EXPECT_EQ(a[0][0], 9);
  EXPECT_EQ(Warnings(), (Lines{"SortArray Invalid count value: 256", "SortArray Invalid count value: -1"}));
}

TEST(BuiltinTextTest, NumbersWrapTo32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  } decimals[] = {
      {"42", 42},          {"  -17xyz", -17},   {"\t+8", 8},        {"abc", 0},
      {"", 0},             {"- 5", 0},          {"2147483647", INT_MAX}, {"2147483648", INT_MIN},
      {"4294967297", 1},   {"-2147483648", INT_MIN}, {"99999999999", 1215752191},
  };
  // Leading blanks and one sign are accepted and reading stops at the first character that is no
  // digit, so a blank after the sign gives 0. Larger numbers keep their low 32 bits: 4294967297 is
  // 2^32 + 1 and gives 1.
  for (const Case& c : decimals) EXPECT_EQ(BuiltinStringToInt(c.text), c.value) << c.text;

  struct HexCase {
    const char* text;
    bool found;
    uint32_t value;
  } hexes[] = {
      {"FF00FF00", true, 0xFF00FF00u}, {" 0xff ", true, 0xFFu},         {"7fffFFFF", true, 0x7FFFFFFFu},
      {"123456789", true, 0x23456789u}, {"-1", true, 0xFFFFFFFFu},      {"0x", true, 0u},
      {"xyz", false, 77u},              {"", false, 77u},                {"  g1", false, 77u},
  };
  for (const HexCase& c : hexes) {
    // 77 marks the value as untouched: text without a hex number must leave it alone. Too many
    // digits keep the last eight, so 123456789 gives 23456789, while a bare 0x counts as found
    // with 0.
    uint32_t value = 77;
    EXPECT_EQ(BuiltinReadHex(c.text, value), c.found) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // Text that is no hex number gives colour 0, with no sign of the failure.
  EXPECT_EQ(BuiltinColour("zz"), 0u);
  EXPECT_EQ(BuiltinColour("80FF0000"), 0x80FF0000u);
}

}  // namespace
