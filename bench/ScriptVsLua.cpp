// The interpreter against Lua 5.4, case by case on the same programs, each written as a script
// writes it and as Lua writes it at its best for that shape:
//   - Fib: recursive Fibonacci of 25;
//   - CountedLoop: FOR (i = 0; i < N; i++) with an assignment-only body, whose step and test the
//     interpreter runs as one operation, against Lua's numeric for;
//   - StepLoop: the same loop stepped with i += 1, against Lua's while;
//   - CallLoop: a loop whose body calls a script FUNCTION;
//   - WorkArray: work-array reads and writes through built-ins, against a Lua table;
//   - NestedIf: IF tests nested in ELSE blocks;
//   - StepIfElse: a loop stepped with i = i + 1 whose body branches with IF and ELSE;
//   - WhileLoop: a loop shaped as a WHILE: a flag in the FOR header, the step and the exit test
//     in the body (a script cannot leave a loop but by RETURN or its test), against Lua's
//     while true with break;
//   - StringBuild: a work string built through string handles, against Lua's concatenation;
//   - ArraySort: the work array filled with pseudo-random numbers and bubble-sorted, as a scenario
//     script sorts it by hand, against the same sort over a Lua table;
//   - ArraySearch: every key of a range looked for by binary search in the sorted work array,
//     against the same search over a Lua table;
//   - ModderSort: ArraySort's bubble sort as a modder writes it, with expressions for indexes and
//     calls as the arguments of calls (GetArray(j + 1), SetArray(j, GetArray(j + 1)));
//   - NestedCalls: a sum over calls nested three deep in one another's arguments, with
//     arithmetic in each, against the same over a Lua table.
// Each case's answer is checked on both sides before timing; the ratios (our time over Lua's)
// are printed at the end:
//   build/bench/bench_script --benchmark_min_time=1
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "script/ScriptStrings.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char* const kScript = R"(
FUNCTION Fib(N)
{
  IF (N < 2)
  {
    RETURN N
  }
  RETURN Fib(N - 1) + Fib(N - 2)
}

FUNCTION CountedLoop(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total += 1
  }
  RETURN total
}

FUNCTION StepLoop(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i += 1)
  {
    total += 1
  }
  RETURN total
}

FUNCTION Add(A, B)
{
  RETURN A + B
}

FUNCTION CallLoop(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i += 1)
  {
    total = Add(total, i)
  }
  RETURN total
}

FUNCTION WorkArray(N)
{
  INT i
  INT j
  INT total
  ClearArray(0)
  FOR (i = 0; i < N; i += 1)
  {
    j = i & 255
    SetArray(j, GetArray(j) + i)
  }
  FOR (i = 0; i < 256; i += 1)
  {
    total += GetArray(i)
  }
  RETURN total
}

FUNCTION NestedIf(N)
{
  INT i
  INT j
  INT a
  INT b
  INT c
  FOR (i = 0; i < N; i += 1)
  {
    j = i % 3
    IF (j == 0)
    {
      a += 1
    }
    ELSE
    {
      j = i % 5
      IF (j == 0)
      {
        b += 1
      }
      ELSE
      {
        c += i
      }
    }
  }
  RETURN (a * 1000000) + (b * 1000) + c
}

FUNCTION StepIfElse(N)
{
  INT i
  INT r
  INT odd
  INT even
  FOR (i = 0; i < N; i = i + 1)
  {
    r = i & 1
    IF (r == 1)
    {
      odd += i
    }
    ELSE
    {
      even += 1
    }
  }
  RETURN odd - even
}

FUNCTION WhileLoop(N)
{
  INT i
  INT total
  INT more
  FOR (more = 1; more > 0; more += 0)
  {
    total += i
    i = i + 1
    IF (i >= N)
    {
      more = 0
    }
  }
  RETURN total
}

FUNCTION StringBuild(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i += 1)
  {
    StartWorkString()
    PrintWorkStringLiteral("Squad ")
    PrintWorkStringInt(i)
    PrintWorkStringLiteral(" ready")
    total += GetStringLength(GetWorkString())
  }
  RETURN total
}

FUNCTION ArraySort(N)
{
  INT round
  INT i
  INT j
  INT a
  INT b
  INT seed
  INT last
  INT total
  seed = 1
  FOR (round = 0; round < N; round++)
  {
    FOR (i = 0; i < 256; i++)
    {
      seed = ((seed * 75) + 74) % 65537
      SetArray(i, seed)
    }
    FOR (last = 255; last > 0; last--)
    {
      FOR (i = 0; i < last; i++)
      {
        j = i + 1
        a = GetArray(i)
        b = GetArray(j)
        IF (a > b)
        {
          SetArray(i, b)
          SetArray(j, a)
        }
      }
    }
    FOR (i = 0; i < 256; i++)
    {
      total = total + (GetArray(i) * (i + 1))
    }
  }
  RETURN total
}

FUNCTION ArraySearch(N)
{
  INT i
  INT key
  INT low
  INT high
  INT middle
  INT found
  INT value
  FOR (i = 0; i < 256; i++)
  {
    SetArray(i, i * 3)
  }
  FOR (key = 0; key < N; key++)
  {
    low = 0
    high = 255
    FOR (value = key % 800; low <= high; middle += 0)
    {
      middle = (low + high) / 2
      IF (GetArray(middle) < value)
      {
        low = middle + 1
      }
      ELSE
      {
        high = middle - 1
      }
    }
    IF (low < 256)
    {
      IF (GetArray(low) == value)
      {
        found += 1
      }
    }
  }
  RETURN found
}

FUNCTION ModderSort(N)
{
  INT round
  INT i
  INT j
  INT last
  INT keep
  INT seed
  INT total
  seed = 1
  FOR (round = 0; round < N; round++)
  {
    FOR (i = 0; i < 256; i++)
    {
      seed = ((seed * 75) + 74) % 65537
      SetArray(i, seed)
    }
    FOR (last = 255; last > 0; last--)
    {
      FOR (j = 0; j < last; j++)
      {
        IF (GetArray(j) > GetArray(j + 1))
        {
          keep = GetArray(j)
          SetArray(j, GetArray(j + 1))
          SetArray(j + 1, keep)
        }
      }
    }
    FOR (i = 0; i < 256; i++)
    {
      total = total + (GetArray(i) * (i + 1))
    }
  }
  RETURN total
}

FUNCTION NestedCalls(N)
{
  INT i
  INT total
  FOR (i = 0; i < 256; i++)
  {
    SetArray(i, (i * 7) % 256)
  }
  FOR (i = 0; i < N; i++)
  {
    total = total + GetArray(GetArray(GetArray(i % 256) + 1 - 1) % 256) * 2
  }
  RETURN total
}
)";

// Lua at its best for each shape: local functions, locals, integer arithmetic.
const char* const kLua = R"(
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
Fib = fib

function CountedLoop(n)
  local total = 0
  for i = 0, n - 1 do
    total = total + 1
  end
  return total
end

function StepLoop(n)
  local total = 0
  local i = 0
  while i < n do
    total = total + 1
    i = i + 1
  end
  return total
end

local function add(a, b)
  return a + b
end

function CallLoop(n)
  local total = 0
  local i = 0
  while i < n do
    total = add(total, i)
    i = i + 1
  end
  return total
end

function WorkArray(n)
  local t = {}
  for k = 1, 256 do t[k] = 0 end
  local i = 0
  while i < n do
    local j = (i & 255) + 1
    t[j] = t[j] + i
    i = i + 1
  end
  local total = 0
  for k = 1, 256 do total = total + t[k] end
  return total
end

function NestedIf(n)
  local a, b, c = 0, 0, 0
  local i = 0
  while i < n do
    if i % 3 == 0 then
      a = a + 1
    elseif i % 5 == 0 then
      b = b + 1
    else
      c = c + i
    end
    i = i + 1
  end
  return a * 1000000 + b * 1000 + c
end

function StepIfElse(n)
  local odd, even = 0, 0
  local i = 0
  while i < n do
    if i & 1 == 1 then
      odd = odd + i
    else
      even = even + 1
    end
    i = i + 1
  end
  return odd - even
end

function WhileLoop(n)
  local total = 0
  local i = 0
  while true do
    total = total + i
    i = i + 1
    if i >= n then break end
  end
  return total
end

function StringBuild(n)
  local total = 0
  local i = 0
  while i < n do
    local s = "Squad " .. i .. " ready"
    total = total + #s
    i = i + 1
  end
  return total
end

function ArraySort(n)
  local t = {}
  local seed = 1
  local total = 0
  for round = 1, n do
    for i = 1, 256 do
      seed = (seed * 75 + 74) % 65537
      t[i] = seed
    end
    for last = 255, 1, -1 do
      for i = 1, last do
        local a, b = t[i], t[i + 1]
        if a > b then
          t[i] = b
          t[i + 1] = a
        end
      end
    end
    for i = 1, 256 do total = total + t[i] * i end
  end
  return total
end

function ArraySearch(n)
  local t = {}
  for i = 1, 256 do t[i] = (i - 1) * 3 end
  local found = 0
  for key = 0, n - 1 do
    local value = key % 800
    local low, high = 0, 255
    while low <= high do
      local middle = (low + high) // 2
      if t[middle + 1] < value then
        low = middle + 1
      else
        high = middle - 1
      end
    end
    if low < 256 and t[low + 1] == value then found = found + 1 end
  end
  return found
end

function ModderSort(n)
  local t = {}
  local seed = 1
  local total = 0
  for round = 1, n do
    for i = 1, 256 do
      seed = (seed * 75 + 74) % 65537
      t[i] = seed
    end
    for last = 256, 2, -1 do
      for j = 1, last - 1 do
        if t[j] > t[j + 1] then
          local keep = t[j]
          t[j] = t[j + 1]
          t[j + 1] = keep
        end
      end
    end
    for i = 1, 256 do total = total + t[i] * i end
  end
  return total
end

function NestedCalls(n)
  local t = {}
  for i = 0, 255 do t[i + 1] = (i * 7) % 256 end
  local total = 0
  for i = 0, n - 1 do
    total = total + t[t[t[i % 256 + 1] + 1] % 256 + 1] * 2
  end
  return total
end
)";

// The few built-ins these programs call, as the battle's handler has them: one function per
// built-in, bound by index; the argument count checked once, when a script's call is resolved;
// work array 0 and work string 0, strings passed as handles.
class CBenchBuiltins : public CScriptFunctionHandler {
 public:
  CBenchBuiltins() : mWorkStringHandle(ScriptStringRegisterFixed(mWorkString)) {}
  ~CBenchBuiltins() override { ScriptStringRelease(mWorkStringHandle); }
  CBenchBuiltins(const CBenchBuiltins&) = delete;
  CBenchBuiltins& operator=(const CBenchBuiltins&) = delete;

  int32_t CallFunction(int32_t index, const int32_t* v, int32_t count, CScriptInstance* context) override {
    if (index < 0 || index >= kCount || count < kTable[index].min || count > kTable[index].max) return 0;
    return CallRow(this, index, v, count, context);
  }

  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    for (int32_t i = 0; i < kCount; ++i) {
      if (std::strcmp(kTable[i].name, name) == 0) {
        minParams = kTable[i].min;
        maxParams = kTable[i].max;
        return i;
      }
    }
    return -1;
  }

  ScriptCallEntry ResolveCall(int32_t index, int32_t count) override {
    if (index < 0 || index >= kCount || count < kTable[index].min || count > kTable[index].max)
      return CScriptFunctionHandler::ResolveCall(index, count);
    return &CallRow;
  }

  // As the battle's handler: GetArray and SetArray in range are the interpreter's own reads and
  // writes of work array 0.
  TScriptArrayCall ResolveArrayCall(int32_t index, int32_t count) override {
    if (index < 0 || index >= kCount || count < kTable[index].min || count > kTable[index].max) return {};
    if (kTable[index].function == &GetArray) return {mArray, 256, 1, -1, -1};
    if (kTable[index].function == &SetArray) return {mArray, 256, 1, -1, 1};
    return {};
  }

 private:
  using Builtin = int32_t (*)(CBenchBuiltins& self, const int32_t* v);
  struct TRow {
    const char* name;
    int32_t min, max;
    Builtin function;
  };
  static const TRow kTable[];
  static const int32_t kCount;

  static int32_t CallRow(CScriptFunctionHandler* handler, int32_t index, const int32_t* v, int32_t,
                         CScriptInstance*) {
    CBenchBuiltins& self = *static_cast<CBenchBuiltins*>(handler);
    self.mCurrent = index;
    return kTable[index].function(self, v);
  }

  static int32_t ClearArray(CBenchBuiltins& self, const int32_t* v) {
    for (int32_t& entry : self.mArray) entry = v[0];
    return 0;
  }
  static int32_t GetArray(CBenchBuiltins& self, const int32_t* v) {
    return v[0] >= 0 && v[0] < 256 ? self.mArray[v[0]] : 0;
  }
  static int32_t SetArray(CBenchBuiltins& self, const int32_t* v) {
    if (v[0] >= 0 && v[0] < 256) self.mArray[v[0]] = v[1];
    return 0;
  }
  static int32_t StartWorkString(CBenchBuiltins& self, const int32_t*) {
    self.mWorkString[0] = 0;
    self.mLength = 0;
    return 0;
  }
  static int32_t PrintWorkStringLiteral(CBenchBuiltins& self, const int32_t* v) {
    self.Append(ScriptStringText(static_cast<uint32_t>(v[0])));
    return 0;
  }
  static int32_t PrintWorkStringInt(CBenchBuiltins& self, const int32_t* v) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", v[0]);
    self.Append(number);
    return 0;
  }
  static int32_t GetWorkString(CBenchBuiltins& self, const int32_t*) {
    return static_cast<int32_t>(self.mWorkStringHandle);
  }
  static int32_t GetStringLength(CBenchBuiltins&, const int32_t* v) {
    return static_cast<int32_t>(std::strlen(ScriptStringText(static_cast<uint32_t>(v[0]))));
  }

  void Append(const char* text) {
    std::size_t length = std::strlen(text);
    if (length > sizeof mWorkString - 1 - mLength) length = sizeof mWorkString - 1 - mLength;
    std::memcpy(mWorkString + mLength, text, length);
    mLength += length;
    mWorkString[mLength] = 0;
  }

  int32_t mArray[256] = {};
  char mWorkString[1024] = {};
  std::size_t mLength = 0;
  uint32_t mWorkStringHandle;
  int32_t mCurrent = -1;  // the built-in entered last, as the battle's handler keeps it for warnings
};

const CBenchBuiltins::TRow CBenchBuiltins::kTable[] = {
    {"ClearArray", 1, 2, ClearArray},
    {"GetArray", 1, 2, GetArray},
    {"SetArray", 2, 3, SetArray},
    {"StartWorkString", 0, 1, StartWorkString},
    {"PrintWorkStringLiteral", 1, 2, PrintWorkStringLiteral},
    {"PrintWorkStringInt", 1, 2, PrintWorkStringInt},
    {"GetWorkString", 0, 1, GetWorkString},
    {"GetStringLength", 1, 1, GetStringLength},
};
const int32_t CBenchBuiltins::kCount = static_cast<int32_t>(sizeof kTable / sizeof kTable[0]);

struct TScriptProgram {
  CBenchBuiltins builtins;
  std::unique_ptr<CCScript> script = std::make_unique<CCScript>("BENCH.BSF", kScript, &builtins, nullptr);
  CScriptInstance instance{script.get(), 1};

  int32_t Call(const char* name, int32_t n) {
    int32_t count = 0;
    int32_t index = instance.FindFunction(name, count);
    return instance.CallFunction(index, &n, 1);
  }
};

struct TLuaProgram {
  lua_State* L = luaL_newstate();
  TLuaProgram() {
    luaL_openlibs(L);
    luaL_dostring(L, kLua);
  }
  ~TLuaProgram() { lua_close(L); }
  TLuaProgram(const TLuaProgram&) = delete;
  TLuaProgram& operator=(const TLuaProgram&) = delete;

  // The result wrapped to 32 bits, as the script's arithmetic wraps.
  int32_t Call(const char* name, int32_t n) {
    lua_getglobal(L, name);
    lua_pushinteger(L, n);
    lua_call(L, 1, 1);
    auto result = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lua_tointeger(L, -1))));
    lua_pop(L, 1);
    return result;
  }
};

// The answers, worked out here with 32-bit wrapping arithmetic.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t FibAnswer(int32_t n) { return n < 2 ? n : FibAnswer(n - 1) + FibAnswer(n - 2); }
int32_t CallLoopAnswer(int32_t n) { return Wrap(int64_t{n} * (n - 1) / 2); }
int32_t WorkArrayAnswer(int32_t n) { return CallLoopAnswer(n); }
int32_t NestedIfAnswer(int32_t n) {
  int64_t a = 0, b = 0, c = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i % 3 == 0) ++a;
    else if (i % 5 == 0) ++b;
    else c += i;
  }
  return Wrap(a * 1000000 + b * 1000 + c);
}
int32_t StepIfElseAnswer(int32_t n) {
  int64_t odd = 0, even = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i & 1) odd += i;
    else ++even;
  }
  return Wrap(odd - even);
}
int32_t ArraySortAnswer(int32_t n) {
  int64_t total = 0, seed = 1;
  int32_t t[256];
  for (int32_t round = 0; round < n; ++round) {
    for (int32_t& entry : t) entry = static_cast<int32_t>(seed = (seed * 75 + 74) % 65537);
    std::sort(t, t + 256);
    for (int32_t i = 0; i < 256; ++i) total += int64_t{t[i]} * (i + 1);
  }
  return Wrap(total);
}
int32_t ArraySearchAnswer(int32_t n) {
  int32_t found = 0;
  for (int32_t key = 0; key < n; ++key) found += (key % 800) % 3 == 0 && key % 800 < 768 ? 1 : 0;
  return found;
}
int32_t NestedCallsAnswer(int32_t n) {
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) total += int64_t{(((i % 256) * 7 % 256) * 7 % 256) * 7 % 256} * 2;
  return Wrap(total);
}
int32_t StringBuildAnswer(int32_t n) {
  int64_t total = 0;
  char text[64];
  for (int32_t i = 0; i < n; ++i) total += std::snprintf(text, sizeof text, "Squad %d ready", i);
  return Wrap(total);
}

template <typename TProgram>
void RunCase(benchmark::State& state, const char* name, int32_t n, int32_t answer) {
  TProgram program;
  if (!BenchCheck(state, program.Call(name, n) == answer, name)) return;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call(name, n));
}

constexpr int32_t kLoopSteps = 10000000;
constexpr int32_t kSteps = 1000000;

#define BENCH_CASE(Case, n, answer)                                                                    \
  void BM_Script_##Case(benchmark::State& state) { RunCase<TScriptProgram>(state, #Case, n, answer); } \
  BENCHMARK(BM_Script_##Case)->Unit(benchmark::kMillisecond);                                        \
  void BM_Lua_##Case(benchmark::State& state) { RunCase<TLuaProgram>(state, #Case, n, answer); }       \
  BENCHMARK(BM_Lua_##Case)->Unit(benchmark::kMillisecond);                                           \
  BENCH_RATIO(#Case, "BM_Script_" #Case, "BM_Lua_" #Case)

BENCH_CASE(Fib, 25, FibAnswer(25));
BENCH_CASE(CountedLoop, kLoopSteps, kLoopSteps);
BENCH_CASE(StepLoop, kLoopSteps, kLoopSteps);
BENCH_CASE(CallLoop, kSteps, CallLoopAnswer(kSteps));
BENCH_CASE(WorkArray, kSteps, WorkArrayAnswer(kSteps));
BENCH_CASE(NestedIf, kSteps, NestedIfAnswer(kSteps));
BENCH_CASE(StepIfElse, kLoopSteps, StepIfElseAnswer(kLoopSteps));
BENCH_CASE(WhileLoop, kLoopSteps, CallLoopAnswer(kLoopSteps));
BENCH_CASE(StringBuild, kSteps, StringBuildAnswer(kSteps));
BENCH_CASE(ArraySort, 30, ArraySortAnswer(30));
BENCH_CASE(ArraySearch, 200000, ArraySearchAnswer(200000));
BENCH_CASE(ModderSort, 30, ArraySortAnswer(30));
BENCH_CASE(NestedCalls, kSteps, NestedCallsAnswer(kSteps));

}  // namespace
