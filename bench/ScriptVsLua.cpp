// The interpreter against Lua 5.4 on the same two programs: a recursive Fibonacci (fib 25) and a
// counting loop of 10 million steps. Run side by side:
//   build/bench/bench_script --benchmark_min_time=1
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>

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

FUNCTION Count(N)
{
  INT i
  INT total
  FOR (i = 0; i < N; i++)
  {
    total += 1
  }
  RETURN total
}
)";

// Lua at its fastest: local functions, a numeric for.
const char* const kLua = R"(
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
Fib = fib

function Count(n)
  local total = 0
  for i = 0, n - 1 do
    total = total + 1
  end
  return total
end

function CountWhile(n)
  local total = 0
  local i = 0
  while i < n do
    total = total + 1
    i = i + 1
  end
  return total
end
)";

// Scripts need a system handler to compile calls; these programs call none of its built-ins.
class CNoBuiltins : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t, const int32_t*, int32_t, CScriptInstance*) override { return 0; }
  int32_t FindFunction(const char*, int32_t&, int32_t&) override { return -1; }
};

struct TScriptProgram {
  CNoBuiltins builtins;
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

  lua_Integer Call(const char* name, lua_Integer n) {
    lua_getglobal(L, name);
    lua_pushinteger(L, n);
    lua_call(L, 1, 1);
    lua_Integer result = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return result;
  }
};

void BM_Fib25_Script(benchmark::State& state) {
  TScriptProgram program;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call("Fib", 25));
  if (program.Call("Fib", 25) != 75025) state.SkipWithError("wrong result");
}
BENCHMARK(BM_Fib25_Script)->Unit(benchmark::kMillisecond);

void BM_Fib25_Lua(benchmark::State& state) {
  TLuaProgram program;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call("Fib", 25));
  if (program.Call("Fib", 25) != 75025) state.SkipWithError("wrong result");
}
BENCHMARK(BM_Fib25_Lua)->Unit(benchmark::kMillisecond);

void BM_Count10M_Script(benchmark::State& state) {
  TScriptProgram program;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call("Count", 10000000));
  if (program.Call("Count", 10000000) != 10000000) state.SkipWithError("wrong result");
}
BENCHMARK(BM_Count10M_Script)->Unit(benchmark::kMillisecond);

void BM_Count10M_Lua(benchmark::State& state) {
  TLuaProgram program;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call("Count", 10000000));
  if (program.Call("Count", 10000000) != 10000000) state.SkipWithError("wrong result");
}
BENCHMARK(BM_Count10M_Lua)->Unit(benchmark::kMillisecond);

// The same loop written as the script writes it (test and step as their own statements).
void BM_Count10M_LuaWhile(benchmark::State& state) {
  TLuaProgram program;
  for (auto _ : state) benchmark::DoNotOptimize(program.Call("CountWhile", 10000000));
  if (program.Call("CountWhile", 10000000) != 10000000) state.SkipWithError("wrong result");
}
BENCHMARK(BM_Count10M_LuaWhile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
