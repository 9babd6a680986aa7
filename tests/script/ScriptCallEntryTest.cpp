// How a compiled script's calls reach its system handler: each call is resolved once, when the
// script is laid out, to the entry the handler hands out for it; a call the handler gives no
// entry of its own goes through its CallFunction.
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Get(i) and Set(i, v) over a small array, Sum(v...) of up to 12 values. Its own entry takes
// Get and Set with their fewest arguments only; anything else goes through CallFunction.
class CEntryHandler : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) override {
    ++through;
    return Run(index, values, count, context);
  }

  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    static const struct {
      const char* name;
      int32_t min, max;
    } kNames[] = {{"Get", 1, 2}, {"Set", 2, 3}, {"Sum", 0, 12}};
    for (int32_t i = 0; i < 3; ++i) {
      if (std::strcmp(kNames[i].name, name) != 0) continue;
      minParams = kNames[i].min;
      maxParams = kNames[i].max;
      return i;
    }
    return -1;
  }

  ScriptCallEntry ResolveCall(int32_t index, int32_t count) override {
    resolved.emplace_back(index, count);
    if ((index == 0 && count == 1) || (index == 1 && count == 2)) return &Direct;
    return CScriptFunctionHandler::ResolveCall(index, count);
  }

  int32_t Run(int32_t index, const int32_t* values, int32_t count, CScriptInstance* context) {
    lastContext = context;
    switch (index) {
      case 0: return array[values[0] & 7];
      case 1: array[values[0] & 7] = values[1]; return 0;
      default: {
        int32_t sum = 0;
        for (int32_t i = 0; i < count; ++i) sum += values[i];
        return sum;
      }
    }
  }

  static int32_t Direct(CScriptFunctionHandler* self, int32_t index, const int32_t* values, int32_t count,
                        CScriptInstance* context) {
    CEntryHandler& handler = *static_cast<CEntryHandler*>(self);
    ++handler.direct;
    return handler.Run(index, values, count, context);
  }

  int32_t array[8] = {};
  std::vector<std::pair<int32_t, int32_t>> resolved;
  int direct = 0;
  int through = 0;
  CScriptInstance* lastContext = nullptr;
};

TEST(ScriptCallEntryTest, CallsGoThroughTheEntryResolvedOnceForEachCall) {
  CEntryHandler handler;
  CCScript script("ENTRY.BSF",
                  "FUNCTION Fill(N)\n{\n  INT i\n  INT j\n  FOR (i = 0; i < N; i++)\n  {\n    j = i & 7\n"
                  "    Set(j, Get(j) + i)\n  }\n  RETURN Get(3, 0) + Sum(Get(1), Get(2), 4) + Sum()\n}\n",
                  &handler, nullptr);
  // Once for each call in the source, with its index and count.
  std::vector<std::pair<int32_t, int32_t>> calls = handler.resolved;
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 0}, {2, 3}}));

  CScriptInstance instance(&script, 1);
  int32_t count = 0;
  int32_t fill = instance.FindFunction("Fill", count);
  // Over 20 steps: each cell k gets k + (k + 8) [+ (k + 16)].
  int32_t expected[8];
  for (int32_t k = 0; k < 8; ++k) expected[k] = k + (k + 8) + (k + 16 < 20 ? k + 16 : 0);
  const int32_t n = 20;
  EXPECT_EQ(instance.CallFunction(fill, &n, 1), expected[3] + expected[1] + expected[2] + 4);
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(handler.array[k], expected[k]) << k;
  EXPECT_EQ(handler.resolved.size(), calls.size());  // nothing resolved again when the script runs
  EXPECT_EQ(handler.direct, 2 * n + 2);
  EXPECT_EQ(handler.through, 1 + 2);  // Get with two arguments, the two Sums
  EXPECT_EQ(handler.lastContext, &instance);
}

// Sum's quicker way for a result only tested for being below 0: -1 or 0.
class CBelowZeroHandler : public CEntryHandler {
 public:
  ScriptCallEntry ResolveBelowZeroCall(int32_t index, int32_t) override { return index == 2 ? &Below : nullptr; }
  void ProgramCallEnded() override { ++ended; }

  static int32_t Below(CScriptFunctionHandler* self, int32_t index, const int32_t* values, int32_t count,
                       CScriptInstance* context) {
    CBelowZeroHandler& handler = *static_cast<CBelowZeroHandler*>(self);
    ++handler.below;
    return handler.Run(index, values, count, context) < 0 ? -1 : 0;
  }

  int below = 0;
  int ended = 0;
};

// Only a call whose result is tested for being below 0, and read nowhere else, takes the
// handler's entry for that; the test comes out as it would. The handler hears of the end of
// every call the program makes into the script.
TEST(ScriptCallEntryTest, OnlyACallTestedBelowZeroTakesTheBelowZeroEntry) {
  struct Case {
    const char* test;
    int below;  // calls through the below-zero entry, over the two runs
  } cases[] = {
      {"Sum(A, 1) < 0", 2}, {"(Sum(A) < 0) && (Sum(A, -9) < 0)", 3}, {"Sum(A) <= 0", 0}, {"Sum(A) < 1", 0},
      {"Sum(A) < Sum(0)", 0},
  };
  for (const Case& c : cases) {
    CBelowZeroHandler handler;
    const std::string text =
        std::string("FUNCTION F(A)\n{\n  IF (") + c.test + ")\n  {\n    RETURN 1\n  }\n  RETURN 0\n}\n";
    CCScript script("BELOW.BSF", text.c_str(), &handler, nullptr);
    CScriptInstance instance(&script, 1);
    int32_t count = 0;
    const int32_t f = instance.FindFunction("F", count);
    const int32_t negative = -5, positive = 5;
    EXPECT_EQ(instance.CallFunction(f, &negative, 1), 1) << c.test;
    EXPECT_EQ(instance.CallFunction(f, &positive, 1), 0) << c.test;
    EXPECT_EQ(handler.below, c.below) << c.test;
    EXPECT_EQ(handler.ended, 2) << c.test;
  }
}

}  // namespace
